#include "OutputArea.h"

#include "Cp1251Text.h"

#include <QScrollBar>
#include <QTextBlock>

OutputArea::OutputArea(QWidget* parent) : ViewerTextArea(parent) {
    // A long run appends hundreds of thousands of lines; nobody undoes output.
    document()->setUndoRedoEnabled(false);
    // The mouse only clicks: a press that selects text costs Qt a pass over every line
    // (to look for list markers), some milliseconds at 100 000 lines. The keyboard still
    // moves the caret, selects and copies.
    setTextInteractionFlags(Qt::TextSelectableByKeyboard);
}

bool OutputArea::follow(const zuro::RunOutput& output) {
    const zuro::RunOutput::Change change = output.since(shown_);
    const std::size_t count = output.lines().size();
    shown_ = output.mark();
    if (change.rewritten) {
        showAnew(output);
        return true;
    }
    if (change.dropped == 0 && change.firstNew == count)
        return false;
    QScrollBar* bar = verticalScrollBar();
    const bool followingEnd = bar->value() == bar->maximum();
    if (change.dropped != 0)
        dropOldestLines(static_cast<int>(change.dropped));
    if (change.firstNew < count) {
        // One insertion for all of them: Qt lays out the text of one edit once.
        QString text;
        for (std::size_t i = change.firstNew; i < count; ++i) {
            if (hasLines_ || i > change.firstNew)
                text += u'\n';
            text += decodeCp1251(output.lines()[i]);
        }
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(text);
        hasLines_ = true;
    }
    if (followingEnd)
        bar->setValue(bar->maximum());
    return true;
}

void OutputArea::dropOldestLines(int count) {
    QScrollBar* bar = verticalScrollBar();
    const int shownFrom = bar->value();
    // Found by number, not stepped to: stepping the cursor over the blocks costs more than
    // removing them.
    QTextCursor cursor(document());
    cursor.setPosition(document()->findBlockByNumber(count).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The view stays on the lines it showed.
    bar->setValue(qMax(0, shownFrom - count));
}

void OutputArea::showAnew(const zuro::RunOutput& output) {
    if (output.lines().empty()) {
        clear();
        hasLines_ = false;
        return;
    }
    QStringList decoded;
    decoded.reserve(static_cast<qsizetype>(output.lines().size()));
    for (const std::string& line : output.lines())
        decoded.append(decodeCp1251(line));
    setPlainText(decoded.join(u'\n'));
    hasLines_ = true;
    // The caret and the view at the end, as after the appends it stands for.
    moveCursor(QTextCursor::End);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

QStringList OutputArea::lines() const {
    QStringList result;
    if (!hasLines_)
        return result;
    result.reserve(document()->blockCount());
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        result.append(block.text());
    return result;
}

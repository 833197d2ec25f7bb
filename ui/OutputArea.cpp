#include "OutputArea.h"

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

void OutputArea::appendLine(const QString& line) {
    if (hasLines_ && document()->isEmpty()) {
        // The only line so far is empty: appendPlainText() would write over it.
        QTextCursor cursor(document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(line);
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    } else {
        appendPlainText(line);
    }
    hasLines_ = true;
    if (document()->blockCount() >= kKeptLines + kDroppedAtOnce)
        dropOldestLines();
}

void OutputArea::dropOldestLines() {
    QScrollBar* bar = verticalScrollBar();
    const bool followingEnd = bar->value() == bar->maximum();
    const int dropped = document()->blockCount() - kKeptLines;
    const int shownFrom = bar->value();
    // Found by number, not stepped to: stepping the cursor over the blocks costs more than
    // removing them.
    QTextCursor cursor(document());
    cursor.setPosition(document()->findBlockByNumber(dropped).position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // The view stays on the lines it showed, or on the end it followed.
    bar->setValue(followingEnd ? bar->maximum() : qMax(0, shownFrom - dropped));
}

void OutputArea::clearLines() {
    clear();
    hasLines_ = false;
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

void OutputArea::removeLastLine() {
    if (!hasLines_)
        return;
    if (document()->blockCount() == 1) {
        clearLines();
        return;
    }
    // The last block with the break before it.
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    cursor.movePosition(QTextCursor::StartOfBlock, QTextCursor::KeepAnchor);
    cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    moveCursor(QTextCursor::End);
}

void OutputArea::setLines(const QStringList& lines) {
    if (lines.isEmpty()) {
        clearLines();
        return;
    }
    setPlainText(lines.join(u'\n'));
    hasLines_ = true;
    // The caret and the view at the end, as after the appends it stands for.
    moveCursor(QTextCursor::End);
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

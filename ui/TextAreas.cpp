#include "TextAreas.h"

#include "Cp1251Text.h"
#include "Fonts.h"
#include "ViewerTexts.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QWheelEvent>

#include <optional>

namespace {

bool representable(const QString& text) {
    return cp1251Representable(text) == text;
}

// A line or paragraph separator would show as a break inside one line of the program:
// entered, it becomes the break between two lines.
QString withLineBreaks(QString text) {
    text.replace(QChar::LineSeparator, u'\n');
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

// How a reading key without Shift scrolls the viewer, as it scrolls a page: Up and Down by
// a line, PageUp and PageDown by a page, Home and End (with Ctrl or without) to either end.
std::optional<QAbstractSlider::SliderAction> readingScroll(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const bool control = modifiers == Qt::ControlModifier;
    if (modifiers != Qt::NoModifier && !control)
        return std::nullopt;
    switch (event.key()) {
    case Qt::Key_Up:
        return control ? std::nullopt : std::optional(QAbstractSlider::SliderSingleStepSub);
    case Qt::Key_Down:
        return control ? std::nullopt : std::optional(QAbstractSlider::SliderSingleStepAdd);
    case Qt::Key_PageUp:
        return QAbstractSlider::SliderPageStepSub;
    case Qt::Key_PageDown:
        return QAbstractSlider::SliderPageStepAdd;
    case Qt::Key_Home:
        return QAbstractSlider::SliderToMinimum;
    case Qt::Key_End:
        return QAbstractSlider::SliderToMaximum;
    default:
        return std::nullopt;
    }
}

// The number being typed shows in the upper right corner, clear of the scroll bar.
constexpr QPoint kNumberNoteCorner{473 - 24, 4};
constexpr int kFindFieldHeight = 28;

} // namespace

EditorTextArea::EditorTextArea(QWidget* parent) : QPlainTextEdit(parent) {}

QString EditorTextArea::text() const {
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

void EditorTextArea::keyPressEvent(QKeyEvent* event) {
    // Tab moves the focus; with nowhere else to go it does nothing rather than enter a tab
    // character (Ctrl+Tab still enters one).
    const bool focusKey = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
    if (focusKey && tabChangesFocus() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        event->ignore();
        return;
    }
    if (event->matches(QKeySequence::InsertLineSeparator)) {
        // Shift+Enter breaks the line as Enter does.
        QKeyEvent enter(event->type(), Qt::Key_Return, Qt::NoModifier, event->nativeScanCode(),
                        event->nativeVirtualKey(), 0, QStringLiteral("\r"), event->isAutoRepeat(),
                        static_cast<quint16>(event->count()), event->device());
        QPlainTextEdit::keyPressEvent(&enter);
        event->setAccepted(enter.isAccepted());
        return;
    }
    if (representable(event->text())) {
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    QKeyEvent replaced(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                       event->nativeVirtualKey(), event->nativeModifiers(),
                       cp1251Representable(event->text()), event->isAutoRepeat(),
                       static_cast<quint16>(event->count()), event->device());
    QPlainTextEdit::keyPressEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

void EditorTextArea::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = withLineBreaks(event->commitString());
    if (commit == event->commitString() && representable(commit)) {
        QPlainTextEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent replaced(event->preeditString(), event->attributes());
    replaced.setCommitString(cp1251Representable(commit), event->replacementStart(),
                             event->replacementLength());
    QPlainTextEdit::inputMethodEvent(&replaced);
    event->setAccepted(replaced.isAccepted());
}

void EditorTextArea::insertFromMimeData(const QMimeData* source) {
    // The area takes plain text only, so the text is all of the data it would insert.
    if (!source->hasText())
        return;
    QMimeData plain;
    plain.setText(cp1251Representable(withLineBreaks(source->text())));
    QPlainTextEdit::insertFromMimeData(&plain);
}

ViewerTextArea::ViewerTextArea(QWidget* parent)
    : QPlainTextEdit(parent), numberNote_(new CornerNote(this, kNumberNoteCorner)),
      findField_(new QLineEdit(this)) {
    setReadOnly(true);
    // The keys select, since a click would hide the viewer before a selection could be
    // copied.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    numberNote_->setObjectName(QStringLiteral("ViewerNumber"));
    findField_->setObjectName(QStringLiteral("ViewerFind"));
    findField_->setFont(arialFont(15));
    findField_->setPlaceholderText(QStringLiteral("НАЙТИ"));
    findField_->hide();
    findField_->installEventFilter(this);
}

int ViewerTextArea::sectionShown() const {
    return manualSectionAt(toPlainText(), cursorForPosition(QPoint(0, 0)).position());
}

bool ViewerTextArea::findingKey(const QKeyEvent& event) {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    if (event.key() == Qt::Key_F3 && (modifiers & ~Qt::ShiftModifier) == Qt::NoModifier) {
        findNext(modifiers == Qt::ShiftModifier);
        return true;
    }
    if (event.key() == Qt::Key_F && modifiers == Qt::ControlModifier) {
        openFindField();
        return true;
    }
    if (modifiers != Qt::NoModifier)
        return false;
    const QString text = event.text();
    if (text.size() == 1 && text[0].isDigit()) {
        typeNumber(typedNumber_ + text);
        return true;
    }
    // The keypad's separator is a comma on a Russian layout.
    if ((text == u"." || text == u",") && !typedNumber_.isEmpty() && !typedNumber_.contains(u'.')) {
        typeNumber(typedNumber_ + u'.');
        return true;
    }
    if (typedNumber_.isEmpty())
        return false;
    switch (event.key()) {
    case Qt::Key_Backspace:
        typeNumber(typedNumber_.chopped(1));
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        goToNumber();
        return true;
    default:
        return false;
    }
}

void ViewerTextArea::typeNumber(const QString& number) {
    typedNumber_ = number;
    numberNote_->setNote(number.isEmpty() ? QString() : QStringLiteral("РАЗДЕЛ ") + number);
}

void ViewerTextArea::goToNumber() {
    const qsizetype place = manualPlace(toPlainText(), typedNumber_);
    const QString number = typedNumber_;
    typeNumber({});
    if (place < 0) {
        numberNote_->setNote(QStringLiteral("НЕТ РАЗДЕЛА ") + number);
        return;
    }
    // From the end, so that the place comes to the top of what shows.
    moveCursor(QTextCursor::End);
    QTextCursor cursor = textCursor();
    cursor.setPosition(static_cast<int>(place));
    setTextCursor(cursor);
}

void ViewerTextArea::openFindField() {
    typeNumber({});
    // The field has a strip of its own below the text, so that it covers no match.
    setViewportMargins(0, 0, 0, kFindFieldHeight);
    findField_->show();
    findField_->raise();
    findField_->selectAll();
    findField_->setFocus();
}

// The text takes the field's strip back; what was sought stays for F3.
void ViewerTextArea::closeFindField() {
    findField_->hide();
    setViewportMargins(0, 0, 0, 0);
}

void ViewerTextArea::findNext(bool backwards) {
    const QString wanted = findField_->text();
    if (wanted.isEmpty()) {
        openFindField();
        return;
    }
    const QTextDocument::FindFlags flags =
        backwards ? QTextDocument::FindBackward : QTextDocument::FindFlags();
    if (find(wanted, flags))
        return;
    // Round from the other end.
    const QTextCursor before = textCursor();
    moveCursor(backwards ? QTextCursor::End : QTextCursor::Start);
    if (find(wanted, flags))
        return;
    setTextCursor(before);
    numberNote_->setNote(QStringLiteral("НЕ НАЙДЕНО"));
}

bool ViewerTextArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched != findField_ ||
        (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride))
        return QPlainTextEdit::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool shifted = key->modifiers() & Qt::ShiftModifier;
    const bool findKey =
        key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter || key->key() == Qt::Key_F3;
    if (key->key() != Qt::Key_Escape && !findKey)
        return false;
    // The field's keys before the window's: Escape closes the field, not the viewer.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (findKey) {
        findNext(key->key() == Qt::Key_F3 && shifted);
    } else {
        closeFindField();
        setFocus();
    }
    return true;
}

void ViewerTextArea::hideEvent(QHideEvent* event) {
    QPlainTextEdit::hideEvent(event);
    // Each showing starts with nothing typed and the find field closed.
    typeNumber({});
    closeFindField();
}

void ViewerTextArea::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect text = viewport()->geometry();
    findField_->setGeometry(text.left(), height() - kFindFieldHeight, text.width(),
                            kFindFieldHeight);
}

void ViewerTextArea::showEvent(QShowEvent* event) {
    QPlainTextEdit::showEvent(event);
    // Keys typed while it is shown belong to it, not to the program hidden behind it.
    setFocus();
}

void ViewerTextArea::keyPressEvent(QKeyEvent* event) {
    if (findingKey(*event)) {
        event->accept();
        return;
    }
    const std::optional<QAbstractSlider::SliderAction> scroll = readingScroll(*event);
    if (!scroll) {
        QPlainTextEdit::keyPressEvent(event);
        // What the viewer does not use goes nowhere else.
        event->accept();
        return;
    }
    verticalScrollBar()->triggerAction(*scroll);
    // The caret follows to the top of what shows, so Shift and the arrows select from there.
    setTextCursor(cursorForPosition(QPoint(0, 0)));
    event->accept();
}

void ViewerTextArea::mousePressEvent(QMouseEvent* event) {
    clickRule_.press(*event);
    QPlainTextEdit::mousePressEvent(event);
}

void ViewerTextArea::mouseDoubleClickEvent(QMouseEvent* event) {
    clickRule_.doubleClick(*event);
    QPlainTextEdit::mouseDoubleClickEvent(event);
}

void ViewerTextArea::mouseReleaseEvent(QMouseEvent* event) {
    QPlainTextEdit::mouseReleaseEvent(event);
    if (clickRule_.release(*event, viewport()->rect()))
        emit clicked();
}

void ViewerTextArea::wheelEvent(QWheelEvent* event) {
    // The wheel only scrolls; a read-only QPlainTextEdit would zoom with Ctrl held.
    QAbstractScrollArea::wheelEvent(event);
}

// A borderless text area in the given colours and font, wrapping at the widget's width
// with a vertical scroll bar that is always there, so its lines keep one width. Its text
// is drawn without kerning, as a Windows-1251 text area draws it; each line is then as wide
// as its characters' advances together, which lets the lines that fit be found without
// laying them out.
void styleTextArea(QPlainTextEdit* area, const QColor& background, const QColor& text,
                   int fontPixels, const QRect& geometry) {
    area->setFrameShape(QFrame::NoFrame);
    QFont font = arialFont(fontPixels);
    font.setKerning(false);
    area->setFont(font);
    QPalette palette = area->palette();
    palette.setColor(QPalette::Base, background);
    palette.setColor(QPalette::Text, text);
    area->setPalette(palette);
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    area->setTabChangesFocus(true);
    area->setGeometry(geometry);
}

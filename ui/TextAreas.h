#pragma once

#include "ClickRule.h"
#include "CornerNote.h"

#include <QPlainTextEdit>

class QLineEdit;

// The editor's text area. It holds only characters that Windows-1251 has: a typed, pasted
// or dropped character without a Windows-1251 form becomes "?" as it enters, so the text
// that is saved and run is the text that is shown. Every break it shows between two lines
// is a line break: Shift+Enter acts as Enter, and an entered line or paragraph separator
// (U+2028, U+2029) becomes a line break.
class EditorTextArea : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit EditorTextArea(QWidget* parent);

    // The text with "\n" between lines, every character as the area holds it (the
    // document's plain text would turn no-break spaces into blanks).
    QString text() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;
};

// The viewer's text area: read-only, and a click on its text (not on its scroll bar) is a
// command. It reacts when the left button, pressed on the text, is released over it; the
// second click of a double click does not count. It takes the keyboard focus when shown;
// Up, Down, PageUp, PageDown, Home and End (also with Ctrl) scroll it, Shift with them
// selects and Ctrl+C copies the selection. A section's number typed (digits, a dot and an
// exercise's number: "5", "5.3") and Enter go to that section or exercise of the manual,
// the number showing in the corner meanwhile. Ctrl+F opens the find field at its foot:
// Enter or F3 finds the next match, going round at the end, Shift+F3 the one before, and
// Escape closes the field; F3 and Shift+F3 also work with the field closed.
class ViewerTextArea : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit ViewerTextArea(QWidget* parent);

    // The number of the manual's section that the top of what shows lies in; 0 before the
    // first section.
    int sectionShown() const;

signals:
    void clicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The keys that find a section or a text; false for any other key.
    bool findingKey(const QKeyEvent& event);
    void typeNumber(const QString& number);
    void goToNumber();
    void openFindField();
    void closeFindField();
    void findNext(bool backwards);

    ClickRule clickRule_;
    QString typedNumber_;
    CornerNote* numberNote_;
    QLineEdit* findField_;
};

// A borderless text area of the windows in the given colours and Arial size, wrapping at
// its width with a vertical scroll bar that is always there; Tab moves the focus on.
void styleTextArea(QPlainTextEdit* area, const QColor& background, const QColor& text,
                   int fontPixels, const QRect& geometry);

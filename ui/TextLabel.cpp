#include "TextLabel.h"

#include <QMouseEvent>

TextLabel::TextLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(false);
    setMargin(0);
    setIndent(0);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TextLabel::place(int left, int top, const QFont& font, const QColor& colour) {
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
    move(left, top);
    adjustSize();
}

void TextLabel::mousePressEvent(QMouseEvent* event) {
    clickRule_.press(*event);
}

void TextLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    clickRule_.doubleClick(*event);
}

void TextLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (clickRule_.release(*event, rect()))
        emit clicked();
}

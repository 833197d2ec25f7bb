/*
 * Draws a caption squeezed to its rectangle when needed and turns mouse events into clicked(),
 * with the click rule deciding which releases count.
 */
#include "TextLabel.h"

#include <QMouseEvent>
#include <QPainter>

TextLabel::TextLabel(const QString& caption, QWidget* parent) : QLabel(caption, parent) {
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAutoFillBackground(false);
    setMargin(0);
    setIndent(0);
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

void TextLabel::place(const QRect& geometry, const QFont& font, const QColor& colour) {
    setFont(font);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, colour);
    setPalette(palette);
    setGeometry(geometry);
}

void TextLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetricsF metrics(font());
    // A caption 100 wide in a label 80 wide is scaled by 0.8 across only; its height and left edge
    // stay.
    const qreal natural = metrics.horizontalAdvance(text());
    if (natural > width())
        painter.scale(width() / natural, 1.0);
    // drawText takes the baseline, so the ascent puts the top of the font at the label's top.
    painter.drawText(QPointF(0, metrics.ascent()), text());
}

void TextLabel::mousePressEvent(QMouseEvent* event) {
    clickRule_.press(*event);
}

// Qt sends this in place of the second press, so the rule must be told here.
void TextLabel::mouseDoubleClickEvent(QMouseEvent* event) {
    clickRule_.doubleClick(*event);
}

void TextLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (clickRule_.release(*event, rect()))
        emit clicked();
}

/*
 * Sets up a strip of one colour at a fixed place and fills its whole area at each paint.
 */
#include "FrameShape.h"

#include <QPainter>

FrameShape::FrameShape(const QRect& geometry, const QColor& colour, QWidget* parent)
    : QWidget(parent), colour_(colour) {
    setGeometry(geometry);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

void FrameShape::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), colour_);
}

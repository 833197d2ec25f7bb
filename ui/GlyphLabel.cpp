/*
 * Draws an arrow or a check mark as a shape inside a label that holds no text. paintEvent() moves
 * the origin to the centre of glyphBox(), so both shapes are laid out around (0, 0). One polygon
 * pointing right serves all four arrows, turned by rotationOf().
 */
#include "GlyphLabel.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// The glyphs' sizes in pixels, as the 96 px arrows and the 64 px check mark of the symbol
// fonts draw them.
constexpr qreal kArrowLength = 72;
constexpr qreal kArrowWidth = 53;
constexpr qreal kCheckSize = 48;

// A solid arrow pointing right, centred on the origin.
QPolygonF rightArrow() {
    const qreal half = kArrowLength / 2;
    // The head is 0.55 * 53 = 29.15 long, so it starts at x = 36 - 29.15 = 6.85.
    const qreal headStart = half - kArrowWidth * 0.55;
    const qreal shaft = kArrowWidth * 0.2;
    const qreal head = kArrowWidth / 2;
    return QPolygonF({{-half, -shaft},
                      {headStart, -shaft},
                      {headStart, -head},
                      {half, 0},
                      {headStart, head},
                      {headStart, shaft},
                      {-half, shaft}});
}

// Degrees clockwise, as y grows downwards: -90 turns the right arrow up.
qreal rotationOf(GlyphLabel::Glyph glyph) {
    switch (glyph) {
    case GlyphLabel::Glyph::ArrowUp:
        return -90;
    case GlyphLabel::Glyph::ArrowLeft:
        return 180;
    case GlyphLabel::Glyph::ArrowDown:
        return 90;
    default:
        return 0;
    }
}

} // namespace

GlyphLabel::GlyphLabel(Glyph glyph, const QRect& geometry, const QColor& colour, QWidget* parent)
    : TextLabel(QString(), parent), glyph_(glyph), colour_(colour) {
    setGeometry(geometry);
}

QRectF GlyphLabel::glyphBox() const {
    QRect shown = rect();
    // For a label 80 wide at x = 100 in a parent 150 wide, the parent spans -100 to 49 here, which
    // leaves 50 pixels shown.
    if (parentWidget())
        shown &= QRect(mapFromParent(QPoint(0, 0)), parentWidget()->size());
    const qreal size = glyph_ == Glyph::CheckMark ? kCheckSize : kArrowLength;
    QRectF box(0, 0, size, size);
    // Through QRectF, because QRect::center() rounds to whole pixels.
    box.moveCenter(QRectF(shown).center());
    return box;
}

void GlyphLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = glyphBox();
    painter.translate(box.center());
    if (glyph_ == Glyph::CheckMark) {
        const qreal unit = kCheckSize / 2;
        // The round caps add half the pen's 9.6, so the stroke's left end reaches from -19.2 to
        // -24, the box's edge.
        QPen pen(colour_, kCheckSize * 0.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        painter.drawPolyline(QPolygonF(
            {{-0.8 * unit, 0.0 * unit}, {-0.25 * unit, 0.6 * unit}, {0.8 * unit, -0.7 * unit}}));
        return;
    }
    painter.rotate(rotationOf(glyph_));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour_);
    painter.drawPolygon(rightArrow());
}

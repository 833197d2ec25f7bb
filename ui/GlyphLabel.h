#pragma once

#include "TextLabel.h"

#include <QColor>

// A label of the move panel that shows an arrow or the check mark. The symbol fonts the
// layout names are not on this system, so the glyph is drawn; the label's rectangle, which
// is its click area, stays that of the glyph's caption in those fonts.
class GlyphLabel : public TextLabel {
    Q_OBJECT

public:
    enum class Glyph { ArrowUp, ArrowRight, ArrowLeft, ArrowDown, CheckMark };

    GlyphLabel(Glyph glyph, const QRect& geometry, const QColor& colour, QWidget* parent);

    // The square the glyph is drawn in, in the label's coordinates: centred on the part of
    // the label its parent shows, since the long arrow captions reach past the panel.
    QRectF glyphBox() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Glyph glyph_;
    QColor colour_;
};

#pragma once

#include "ClickRule.h"

#include <QLabel>

// A text label used as a button. It reacts when the left button, pressed on it, is
// released inside its rectangle; the second click of a double click does not count. It has
// no hover effect, no keyboard access and paints nothing behind its text, so the parent's
// colour shows through.
class TextLabel : public QLabel {
    Q_OBJECT

public:
    TextLabel(const QString& caption, QWidget* parent);

    // Places the label at its layout rectangle, which is also its click area, in the given
    // font and colour. The rectangle is the caption's in Arial; a stand-in font that draws
    // it wider has the caption condensed to fit, so it still shows whole.
    void place(const QRect& geometry, const QFont& font, const QColor& colour);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ClickRule clickRule_;
};

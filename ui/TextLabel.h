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

    // Places the label at its layout position in the given font and colour; its rectangle,
    // which is also its click area, fits the caption as the font draws it.
    void place(int left, int top, const QFont& font, const QColor& colour);

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    ClickRule clickRule_;
};

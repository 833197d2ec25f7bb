#pragma once

#include <QColor>
#include <QWidget>

// A filled rectangle of the window frame. It only paints: clicks on it reach the window.
class FrameShape : public QWidget {
public:
    FrameShape(const QRect& geometry, const QColor& colour, QWidget* parent);

    QColor colour() const { return colour_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor colour_;
};

#pragma once

#include <QRect>

class QMouseEvent;

// When a press and release of the left button make a command: the press on the control,
// the release inside its rectangle, and not the second click of a double click (which
// arrives as press, release, double-click, release: the last release does not count).
class ClickRule {
public:
    void press(const QMouseEvent& event);
    void doubleClick(const QMouseEvent& event);

    // True when this release completes a click inside `area`.
    bool release(const QMouseEvent& event, const QRect& area);

private:
    bool pressed_ = false;
    bool secondClickOfDouble_ = false;
};

// Makes every window find the control under a press, and each control its click area, by
// the device pixel pressed. On a scaled screen the toolkit rounds a pointer position to its
// own pixels, and half a pixel (15.5 at scale 2) goes up: the row and column of device
// pixels along a control's right and bottom edges would belong to what lies beyond, and
// those just before its left and top edges to the control. Taken down instead, each device
// pixel belongs to the control drawn over it. Once for the application; the windows ask.
void hitTestByDevicePixels();

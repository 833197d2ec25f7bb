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

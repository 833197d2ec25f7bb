/*
 * Follows the left button through press, double-click and release events and tells at each release
 * whether it completes a click.
 */
#include "ClickRule.h"

#include <QMouseEvent>

void ClickRule::press(const QMouseEvent& event) {
    if (event.button() == Qt::LeftButton) {
        pressed_ = true;
        secondClickOfDouble_ = false;
    }
}

void ClickRule::doubleClick(const QMouseEvent& event) {
    if (event.button() == Qt::LeftButton) {
        pressed_ = true;
        secondClickOfDouble_ = true;
    }
}

bool ClickRule::release(const QMouseEvent& event, const QRect& area) {
    if (event.button() != Qt::LeftButton || !pressed_)
        return false;
    // Cleared even when the release falls outside, so one press gives at most one click.
    pressed_ = false;
    const bool counts = !secondClickOfDouble_ && area.contains(event.position().toPoint());
    secondClickOfDouble_ = false;
    return counts;
}

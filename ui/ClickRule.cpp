/*
 * Decides which left-button releases count as clicks, and takes fractional mouse positions down to
 * whole pixels before a widget is chosen for them. A control passes its mouse events to press(),
 * doubleClick() and release(), whose two flags last until the release. The filter works for the
 * whole application and replaces a fractional event by a whole one.
 */
#include "ClickRule.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QtMath>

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
    pressed_ = false;
    // At 99.5 in an area 100 wide the pixel is 99, inside; rounding would give 100, outside.
    const bool counts =
        !secondClickOfDouble_ &&
        area.contains(QPoint(qFloor(event.position().x()), qFloor(event.position().y())));
    secondClickOfDouble_ = false;
    return counts;
}

namespace {

// Sends each mouse event that reaches a window between two of the toolkit's pixels on again
// with its position taken down to the pixel it lies in.
class DevicePixelHitTest : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
            break;
        default:
            return false;
        }
        // Qt picks the widget from the window's event, so the position has to be whole before
        // that.
        if (!watched->isWindowType())
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        const auto down = [](QPointF point) {
            return QPointF(qFloor(point.x()), qFloor(point.y()));
        };
        const QPointF position = down(mouse->position());
        // This also ends the recursion: the event sent below passes this filter again, already
        // whole.
        if (position == mouse->position())
            return false;
        QMouseEvent inPixel(mouse->type(), position, down(mouse->scenePosition()),
                            mouse->globalPosition(), mouse->button(), mouse->buttons(),
                            mouse->modifiers(), mouse->pointingDevice());
        inPixel.setTimestamp(mouse->timestamp());
        QCoreApplication::sendEvent(watched, &inPixel);
        event->setAccepted(inPixel.isAccepted());
        return true;
    }
};

} // namespace

// The static installs one filter however often this is called; the application object has to exist
// by then.
void hitTestByDevicePixels() {
    static DevicePixelHitTest* const hitTest = [] {
        auto* filter = new DevicePixelHitTest(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(filter);
        return filter;
    }();
    Q_UNUSED(hitTest);
}

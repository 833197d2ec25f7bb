/*
 * Places companion windows beside their owner and restores them when they are minimised without
 * it. placeBeside() chooses one of four spaces around the owner, then sizes and moves the window
 * within it. undoMinimiseWithoutOwner() waits for the event loop before it calls
 * bringBackFromMinimised(). The companion needs a parent widget, which is used unchecked.
 */
#include "CompanionWindows.h"

#include <QApplication>
#include <QEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace {

bool ownerMinimised(const QWidget& companion) {
    for (const QWidget* owner = companion.parentWidget(); owner; owner = owner->parentWidget())
        if (owner->isMinimized())
            return true;
    return false;
}

} // namespace

void bringBackFromMinimised(QWidget& companion) {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (window->isVisible() && window->isMinimized())
            window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    companion.parentWidget()->activateWindow();
}

void placeBeside(QWidget& companion, QSize size) {
    const QWidget* owner = companion.parentWidget();
    const QRect beside = owner->frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(beside.center());
    const QRect room = (screen ? screen : owner->screen())->availableGeometry();
    // What the window manager's frame adds to the window.
    const QSize frame = companion.frameGeometry().size() - companion.size();
    const QSize wanted = size + frame;
    constexpr int kGap = 8;

    // The values index spaces[] and give the order of preference.
    enum Side { Right, Left, Below, Above };
    // The room between the run window and the monitor's edges, in the order tried.
    const QRect spaces[] = {
        QRect(QPoint(beside.right() + 1 + kGap, room.top()), room.bottomRight()),
        QRect(room.topLeft(), QPoint(beside.left() - 1 - kGap, room.bottom())),
        QRect(QPoint(room.left(), beside.bottom() + 1 + kGap), room.bottomRight()),
        QRect(room.topLeft(), QPoint(room.right(), beside.top() - 1 - kGap)),
    };
    // Without the zero floor, two negative sides would multiply to a positive area.
    const auto area = [](const QRect& space) {
        return qMax(space.width(), 0) * qMax(space.height(), 0);
    };
    int side = Right;
    // Runs backwards so that the earliest side that fits is the last one written.
    for (int tried = Above; tried >= Right; --tried)
        if (spaces[tried].width() >= wanted.width() && spaces[tried].height() >= wanted.height())
            side = tried;
    // True only when no side fits; on equal areas the earlier side stays.
    if (spaces[side].width() < wanted.width() || spaces[side].height() < wanted.height())
        for (int tried = Right; tried <= Above; ++tried)
            if (area(spaces[tried]) > area(spaces[side]))
                side = tried;
    const QRect space = spaces[side];
    // Cut to the space, but never below one pixel inside the frame.
    const QSize placed = wanted.boundedTo(space.size()).expandedTo(frame + QSize(1, 1));
    companion.resize(placed - frame);

    // Level with the run window where the side allows, inside the room.
    QPoint at(side == Left ? space.right() + 1 - placed.width() : space.left(),
              side == Above ? space.bottom() + 1 - placed.height() : space.top());
    if (side == Right || side == Left)
        at.setY(beside.top());
    else
        at.setX(beside.left());
    // Keeps the window in the space: with rows 0 to 999, a height of 400 and the owner's top at
    // 800, y becomes 600. The inner qMax keeps the bounds in order when the window is larger than
    // the space.
    at.setX(qBound(space.left(), at.x(), qMax(space.left(), space.right() + 1 - placed.width())));
    at.setY(qBound(space.top(), at.y(), qMax(space.top(), space.bottom() + 1 - placed.height())));
    companion.move(at);
}

void undoMinimiseWithoutOwner(QWidget& companion, const QEvent& event) {
    if (event.type() == QEvent::WindowStateChange && companion.isMinimized())
        QTimer::singleShot(0, &companion, [&companion] {
            // Checked again because either window's state may have changed since the event.
            if (companion.isMinimized() && !ownerMinimised(companion))
                bringBackFromMinimised(companion);
        });
}

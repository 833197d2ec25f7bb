/*
 * Converts and sets window positions and passes the keyboard on, talking to the X server over the
 * toolkit's own connection where there is one. Without it, positions fall back to the toolkit's
 * scaled pixels, while the window type and the direct focus request are skipped. Screen pixels and
 * toolkit pixels differ by the window's device pixel ratio, so a value must not pass from one kind
 * to the other unconverted. Requests that wait for no reply are followed by a flush, because xcb
 * buffers them.
 */
#include "WindowPlaces.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace {

// Null on a platform other than X11, which callers must check. The connection belongs to the
// toolkit and must not be closed here.
xcb_connection_t* x11Connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// How long a window manager has to answer a request for the keyboard.
constexpr int kKeyboardAnswerWait = 200;

} // namespace

QPoint screenPlace(const QWidget& window) {
    if (xcb_connection_t* connection = x11Connection(); connection && window.isVisible()) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        // Translates the window's own corner (0, 0) to the root window, which gives the right
        // place even when a window manager has put the window inside a frame. The call waits for
        // the server, and the reply is the caller's to free.
        const std::unique_ptr<xcb_translate_coordinates_reply_t, decltype(&std::free)> reply(
            xcb_translate_coordinates_reply(
                connection,
                xcb_translate_coordinates(connection, static_cast<xcb_window_t>(window.winId()),
                                          screen->root, 0, 0),
                nullptr),
            &std::free);
        if (reply)
            return {reply->dst_x, reply->dst_y};
    }
    const qreal ratio = window.devicePixelRatioF();
    return {qRound(window.x() * ratio), qRound(window.y() * ratio)};
}

QPoint toToolkitPixels(const QWidget& window, QPoint screenPlace) {
    // At a ratio of 1.25, place 127 gives 101.6 and so 102, which scales back to 127.5 and rounds
    // to 128: some screen pixels cannot be reached this way.
    const qreal ratio = window.devicePixelRatioF();
    return {qRound(screenPlace.x() / ratio), qRound(screenPlace.y() / ratio)};
}

void moveToScreenPlace(QWidget& window, QPoint place) {
    xcb_connection_t* connection = x11Connection();
    if (!connection || !window.isVisible()) {
        window.move(toToolkitPixels(window, place));
        return;
    }
    // The values must stand in the order of the mask's bits, x before y. A negative coordinate
    // keeps its bit pattern through the cast, and the server reads it as signed.
    const uint32_t values[] = {static_cast<uint32_t>(place.x()), static_cast<uint32_t>(place.y())};
    xcb_configure_window(connection, static_cast<xcb_window_t>(window.winId()),
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, values);
    xcb_flush(connection);
}

QPoint runWindowScreenPlace(const QWidget& editor) {
    return screenPlace(editor) + QPoint(zuro::kRunWindowOffset.right, zuro::kRunWindowOffset.down);
}

QPoint editorFirstPlace(QSize editor, const QRect& monitor) {
    // A window larger than its monitor shows its upper left part, where the labels are.
    const auto nearest = [](int design, int least, int most) {
        // The lower bound is applied last, so it wins when the window does not fit: 1200 wide on a
        // monitor of 1024 from 0, `most` is -176 and the result 0.
        return qMax(least, qMin(design, most));
    };
    // QRect's right() and bottom() name the last pixel inside, hence the 1 added.
    return {nearest(kEditorDesignPlace.x(), monitor.left(), monitor.right() + 1 - editor.width()),
            nearest(kEditorDesignPlace.y(), monitor.top(), monitor.bottom() + 1 - editor.height())};
}

void markAsUtilityWindow(QWidget& window) {
    xcb_connection_t* connection = x11Connection();
    // Not winId(), which would make every control of the window a native window of its own.
    if (!connection || !window.internalWinId())
        return;
    // The 0 asks the server to create the name if it does not exist yet; each call waits for a
    // reply.
    const auto atom = [connection](const char* name) {
        const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(
                connection,
                xcb_intern_atom(connection, 0, static_cast<uint16_t>(qstrlen(name)), name),
                nullptr),
            &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t utility = atom("_NET_WM_WINDOW_TYPE_UTILITY");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE,
                        static_cast<xcb_window_t>(window.internalWinId()),
                        atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &utility);
    xcb_flush(connection);
}

void giveKeyboardTo(QWidget& window) {
    window.activateWindow();
    // With the window as the timer's context, the callback is dropped if the window is destroyed
    // first, so the captured reference stays valid.
    QTimer::singleShot(kKeyboardAnswerWait, &window, [&window] {
        xcb_connection_t* connection = x11Connection();
        const QWidget* active = QApplication::activeWindow();
        if (!connection || !window.isVisible() || window.isMinimized() ||
            (active && active != &window &&
             !active->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus)))
            return;
        // The toolkit may count the window active while the X server gives the keys to none
        // (sway, with the keyboard's place on a window that takes none).
        const auto id = static_cast<xcb_window_t>(window.winId());
        const std::unique_ptr<xcb_get_input_focus_reply_t, decltype(&std::free)> focus(
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr),
            &std::free);
        // A missing reply counts as not having the keyboard, and the request below is still sent.
        if (focus && focus->focus == id)
            return;
        xcb_set_input_focus(connection, XCB_INPUT_FOCUS_PARENT, id, XCB_CURRENT_TIME);
        xcb_flush(connection);
    });
}

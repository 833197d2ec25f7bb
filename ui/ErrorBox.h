#pragma once

#include <QString>
#include <Qt>

#include <exception>

class QWidget;

// The application's one way of telling the user about a failure. The application has one
// box, which both windows report to; tests put a recording box in its place.
class ErrorBox {
public:
    virtual ~ErrorBox() = default;

    // Shows a failure's message with the final full stop rule applied, and returns once the
    // user has closed the box.
    void report(const std::exception& failure);

protected:
    // Shows the text and returns once the user has closed the box.
    virtual void show(const QString& text) = 0;
};

// The box the user sees: the stop icon, the title "ЗУРО" and one OK button, modal for both
// windows. It belongs to the window that opened it (see dialogOwner(): the editor, or the
// run window during a run), so the window manager keeps it above that window.
class MessageErrorBox : public ErrorBox {
protected:
    void show(const QString& text) override;
};

// The window flags of a box or dialog that one of the windows opens: a title and a close
// button, and nothing to minimise or maximise it with. A minimised modal box would leave
// the windows behind it blocked with nothing on the screen to bring it back.
inline constexpr Qt::WindowFlags kOwnedDialogFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Brings a box or dialog of the windows and its owner straight back when the window
// manager minimises it anyway (openbox, for one, offers minimising every dialog whatever
// the flags ask): a modal box that is not on the screen blocks the windows for good.
void keepOnScreen(QWidget* dialog);

// The window a box or dialog opened now belongs to: the application's modal window, else
// its active window, else its visible main window; nullptr when none is shown.
QWidget* dialogOwner();

// Closes the pop-ups that a closed dialog left open. A name field's completion list that
// outlives its dialog keeps the mouse, and the user's next click would only close it.
void closeLeftoverPopups();

// Runs an event handler; a failure escaping it ends the handler there and is reported.
template <typename Handler> void reportingFailures(ErrorBox& box, Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        box.report(failure);
    }
}

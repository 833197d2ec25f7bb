#pragma once

#include <QString>

#include <exception>

// The application's one way of telling the user about a failure: a box with the stop icon,
// the title "ЗУРО" and one OK button, modal for both windows.
class ErrorBox {
public:
    virtual ~ErrorBox() = default;

    // Shows the text and returns once the user has closed the box.
    virtual void show(const QString& text) = 0;
};

// Replaces the box, so tests can record failures instead of blocking on a dialog; nullptr
// brings back the real message box.
void setErrorBox(ErrorBox* box);

// Shows a failure's message with the final full stop rule applied. While the box is open,
// errorBoxOpen() is true and the run window performs no ticks: a box opened by another
// handler, such as a rejected answer with the timer already on, would otherwise have the
// run go on stepping, and failing, behind it.
void reportFailure(const std::exception& failure);
bool errorBoxOpen();

// Runs an event handler; a failure escaping it ends the handler there and is reported.
template <typename Handler> void reportingFailures(Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        reportFailure(failure);
    }
}

#pragma once

#include <QString>

#include <exception>

// The application's one way of telling the user about a failure. The application has one
// box, which both windows report to; tests put a recording box in its place.
class ErrorBox {
public:
    virtual ~ErrorBox() = default;

    // Shows a failure's message with the final full stop rule applied, and returns once the
    // user has closed the box. While it is open, isOpen() is true and the run window
    // performs no ticks: a box opened by another handler, such as a rejected answer with
    // the timer already on, would otherwise have the run go on stepping, and failing,
    // behind it.
    void report(const std::exception& failure);
    bool isOpen() const { return open_; }

protected:
    // Shows the text and returns once the user has closed the box.
    virtual void show(const QString& text) = 0;

private:
    bool open_ = false;
};

// The box the user sees: the stop icon, the title "ЗУРО" and one OK button, modal for both
// windows.
class MessageErrorBox : public ErrorBox {
protected:
    void show(const QString& text) override;
};

// Runs an event handler; a failure escaping it ends the handler there and is reported.
template <typename Handler> void reportingFailures(ErrorBox& box, Handler&& handler) {
    try {
        handler();
    } catch (const std::exception& failure) {
        box.report(failure);
    }
}

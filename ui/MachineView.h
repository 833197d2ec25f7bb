#pragma once

#include "run_watch.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class RowList;

// The window "МАШИНА — ЗУРО" beside the run window: the line counter and the line it
// designates, the accumulator, the steps so far, the pace, and lists of the cells the run
// wrote (the latest first) and of the lines performed (how often). It holds no
// language: it shows what its reader gives it, read from the interpreter's watch.
class MachineView : public QWidget {
    Q_OBJECT

public:
    struct Contents {
        zuro::RunWatch::Snapshot machine;
        QString pace;
        bool paused = false;
    };
    using Reader = std::function<Contents()>;

    // How long after it shows the view looks whether the keyboard was lost.
    static constexpr int kKeyboardCheckMilliseconds = 300;

    // A window of the run window: it hides with it and never takes the focus from it.
    MachineView(QWidget* runWindow, Reader reader);

    // Shows the view beside the run window, or hides it; a view the window manager holds
    // minimised comes back.
    void toggle();

    // The run changed: the view follows at its next refresh.
    void markChanged() { changed_ = true; }
    // Follows at once (a pause, a step, a step back).
    void refreshNow();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    Reader reader_;
    bool changed_ = true;
    QTimer refreshTimer_;
    QLabel* counter_;
    QLabel* accumulator_;
    QLabel* steps_;
    QLabel* pace_;
    RowList* cells_;
    RowList* lines_;
};

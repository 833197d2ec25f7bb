#pragma once

#include "MachineView.h"

#include "learner_session.h"
#include "run_pace.h"

#include <QElapsedTimer>
#include <QPoint>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class CornerNote;
class ErrorBox;
class FrameShape;
class InputPanel;
class OutputArea;
class QEventLoop;
class QLineEdit;
class QTimer;
class TextLabel;

namespace zuro {
struct Machine;
}

// The run window: the program's output, the input panel and the timer that drives the run.
// It holds no language, no behaviour and no output of a run: it shows the output of its
// learner session's run, once each time the session says the run changed, and passes its
// timer, keys, clicks and what is typed into the answer field on. Each control carries the object
// name the window's layout gives it ("Memo1", "Panel1", ...).
//
// Keys, while the answer field does not hold the focus: "+" (also "=") and "-" choose the
// pace, Space pauses and resumes, and while paused Right performs one tick and Left takes
// the latest one back. F2 shows or hides the machine view, and Escape closes the window,
// also from the answer field.
class RunWindowWidget : public QWidget, public zuro::LearnerView {
    Q_OBJECT

public:
    // A dialog of the owner (the editor), beside which it opens; failures of its events
    // go to the box.
    RunWindowWidget(QWidget& owner, zuro::Machine& machine, ErrorBox& errorBox);

    // Shows the window modally, runs the lines (Windows-1251, as the editor displays them;
    // `lineCount` tells how many there are in all when the editor gave only what the store
    // takes), as a checked case ran when a replay is given, and returns once the window has
    // been closed.
    void showModal(std::vector<std::string> lines, zuro::LineCount lineCount = {},
                   std::optional<zuro::RunReplay> replay = std::nullopt);

    zuro::RunState runState() const { return session_.state(); }
    bool ticksDue() const { return zuro::ticksDue(session_.state()); }

    // The pace of the ticks, kept from run to run; a run starts unpaused.
    void setPace(zuro::Pace pace) { session_.setPace(pace); }
    zuro::Pace pace() const { return session_.pace(); }
    bool paused() const { return session_.paused(); }
    // The steps of this run so far, less those stepped back.
    uint64_t steps() const { return session_.steps(); }

    // The run's output the window shows.
    const zuro::RunOutput& runOutput() const { return session_.output(); }
    zuro::RunOutput& runOutput() { return session_.output(); }

    // What the session asks of the window; notes are UTF-8.
    int64_t nowNanoseconds() const override { return clock_.nsecsElapsed(); }
    void runClock(bool running) override;
    void showNote(std::string_view text) override;
    void reportFailure(const std::exception& failure) override;
    void runChanged(bool atOnce) override;
    void closeWindow() override { close(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void activated();

private:
    // The run's own keys; false for a key that is not one of them, or typed in the field.
    bool runKey(const QKeyEvent& event);
    MachineView::Contents machineContents() const;
    // Minimises the window and the machine view with the editor, or restores them.
    void followOwnersMinimising(bool minimised);
    // Brings the output area, the input panel and the answer field up to date with the run.
    void showOutput();

    ErrorBox& errorBox_;
    QElapsedTimer clock_; // the session's time; started before the session reads it
    zuro::LearnerSession session_;
    std::vector<std::string> linesToRun_;
    std::optional<zuro::RunReplay> replay_;
    zuro::LineCount lineCount_;
    QPoint place_;                     // in screen pixels
    QEventLoop* modalLoop_ = nullptr;  // the loop showModal() runs while the window is shown
    bool activationPending_ = false;   // shown, and the run of this showing not started yet
    bool closedWhileActive_ = false;   // the user closed it, so the owner becomes active
    bool outputChanged_ = false;       // since the machine view's latest refresh
    bool ticking_ = false;             // within the timer's event
    uint64_t shownInput_ = UINT64_MAX; // the run's inputChanges() the panel shows

    FrameShape* frameTop_;
    FrameShape* frameRight_;
    FrameShape* frameBottom_;
    FrameShape* frameLeft_;
    OutputArea* outputArea_;
    InputPanel* inputPanel_;
    QLineEdit* answerField_;
    TextLabel* yesLabel_; // ДА
    QTimer* stepTimer_;
    CornerNote* cornerNote_; // the pace, the keys, why no step back; "ПАУЗА" while paused
    MachineView* machineView_;
};

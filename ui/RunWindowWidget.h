#pragma once

#include "MachineView.h"

#include "run_cycle.h"
#include "run_history.h"
#include "run_pace.h"
#include "run_watch.h"
#include "run_window.h"

#include <QElapsedTimer>
#include <QWidget>

class CornerNote;
class EditorWindow;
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
// It holds no language: its events call the run cycle on the machine it is given, and the
// machine and the cycle reach the window through the RunWindow operations. Each control
// carries the object name the window's layout gives it ("Memo1", "Panel1", ...).
//
// Keys, while the answer field does not hold the focus: "+" (also "=") and "-" choose the
// pace, Space pauses and resumes, and while paused Right performs one tick and Left takes
// the latest one back. F2 shows or hides the machine view.
class RunWindowWidget : public QWidget, public zuro::RestorableWindow {
    Q_OBJECT

public:
    // A dialog of the editor, whose lines it runs and beside which it opens; failures of
    // its events go to the box, and its ticks pause while that box is open.
    RunWindowWidget(EditorWindow& editor, zuro::Machine& machine, ErrorBox& errorBox);

    // Shows the window modally and returns once it has been closed.
    void showModal();

    zuro::RunState runState() const { return cycle_.state(); }
    bool ticksDue() const { return cycle_.ticksDue(); }

    // The pace of the ticks, kept from run to run; a run starts unpaused.
    void setPace(zuro::Pace pace);
    zuro::Pace pace() const { return pace_; }
    bool paused() const { return paused_; }
    // The steps of this run so far, less those stepped back.
    uint64_t steps() const { return cycle_.steps(); }

    // What the machine and the run cycle do to the window; texts are Windows-1251.
    void appendLine(std::string_view line) override;
    void clearOutput() override;
    void showInput(std::string_view prompt) override;
    void hideInput() override;
    std::string entryText() const override;
    void setEntryText(std::string_view text) override;
    std::vector<std::string> outputLines() const override;
    void removeLastLine() override;
    void restoreOutput(std::vector<std::string> lines) override;
    std::string inputPrompt() const override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void activated();
    void timerTicked();
    void yesClicked();
    void outputClicked();

private:
    friend struct RunControls; // the window tests' view of the controls

    // The run's own keys; false for a key that is not one of them, or typed in the field.
    bool runKey(const QKeyEvent& event);
    // A pace chosen by a key, shown in the corner for a second.
    void choosePace(zuro::Pace pace);
    void togglePause();
    void stepForward();
    void stepBack();
    // One tick through the history; false when the ticks should stop for now: the step
    // failed, or the timer went off, or the run was paused.
    bool performTick();
    // The fastest pace: ticks for a few milliseconds.
    void tickForABurst();
    void restartSchedule();
    // The timer runs exactly while the cycle's ticks are due.
    void followRunState();
    void runChanged();
    MachineView::Contents machineContents() const;

    EditorWindow& editor_;
    ErrorBox& errorBox_;
    zuro::Machine& machine_;
    zuro::RunWatch watch_;
    zuro::RunHistory history_; // goes before the cycle, which steps through its window
    zuro::RunCycle cycle_;
    zuro::Pace pace_ = zuro::Pace::standard();
    bool paused_ = false;
    zuro::TickSchedule schedule_;
    QElapsedTimer clock_;             // the schedule's time
    QEventLoop* modalLoop_ = nullptr; // the loop showModal() runs while the window is shown
    bool activationPending_ = false;  // shown, and the run of this showing not started yet
    bool closedWhileActive_ = false;  // the user closed it, so the editor becomes active

    FrameShape* frameTop_;
    FrameShape* frameRight_;
    FrameShape* frameBottom_;
    FrameShape* frameLeft_;
    OutputArea* outputArea_;
    InputPanel* inputPanel_;
    QLineEdit* answerField_;
    TextLabel* yesLabel_; // ДА
    QTimer* stepTimer_;
    CornerNote* cornerNote_; // the pace, for a second; "ПАУЗА" while paused
    MachineView* machineView_;
};

#pragma once

#include "run_cycle.h"
#include "run_window.h"

#include <QWidget>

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
class RunWindowWidget : public QWidget, public zuro::RunWindow {
    Q_OBJECT

public:
    // A dialog of the editor, whose lines it runs and beside which it opens; failures of
    // its events go to the box, and its ticks pause while that box is open.
    RunWindowWidget(EditorWindow& editor, zuro::Machine& machine, ErrorBox& errorBox);

    // Shows the window modally and returns once it has been closed.
    void showModal();

    zuro::RunState runState() const { return cycle_.state(); }

    // What the machine and the run cycle do to the window; texts are Windows-1251.
    void appendLine(std::string_view line) override;
    void clearOutput() override;
    void showInput(std::string_view prompt) override;
    void hideInput() override;
    bool inputVisible() const override;
    std::string entryText() const override;
    void setEntryText(std::string_view text) override;
    void setTimerEnabled(bool enabled) override;
    bool timerEnabled() const override;
    std::vector<std::string> editorLines() const override;
    zuro::ScreenPoint editorPosition() const override;
    void moveTo(zuro::ScreenPoint position) override;
    void close() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void activated();
    void timerTicked();
    void yesClicked();
    void outputClicked();

private:
    friend struct RunControls; // the window tests' view of the controls

    EditorWindow& editor_;
    ErrorBox& errorBox_;
    zuro::RunCycle cycle_;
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
};

#pragma once

#include "run_cycle.h"
#include "run_window.h" // TForm2 is the machine's RunWindow

#include <QWidget>

class FrameShape;
class InputPanel;
class OutputArea;
class QEventLoop;
class QLineEdit;
class QTimer;
class TForm1;
class TextLabel;

namespace zuro {
struct Machine;
}

// The run window: the program's output, the input panel and the timer that drives the run.
// It holds no language: its events call the run cycle, and the machine and the cycle reach
// the window through the RunWindow operations.
class TForm2 : public QWidget, public zuro::RunWindow {
    Q_OBJECT

public:
    explicit TForm2(TForm1* editor);

    // Shows the window modally and returns once it has been closed.
    void ShowModal();

    // The step and the sub-step of "ЕСЛ" on the machine.
    void KOMMAND();
    void KOMMANDI();

    // The one machine of the process: created zeroed, kept from run to run.
    static zuro::Machine& machine();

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

    FrameShape* Shape1;
    FrameShape* Shape2;
    FrameShape* Shape3;
    FrameShape* Shape4;
    OutputArea* Memo1;
    InputPanel* Panel1;
    QLineEdit* Edit1;
    TextLabel* Label1;
    QTimer* Timer1;

protected:
    void closeEvent(QCloseEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private slots:
    void FormActivate();
    void Timer1Timer();
    void Label1Click();
    void Memo1Click();

private:
    void FormClose();

    TForm1* editor_;
    zuro::RunCycle cycle_;
    QEventLoop* modalLoop_ = nullptr; // the loop ShowModal() runs while the window is shown
    bool activationPending_ = false;  // shown, and the run of this showing not started yet
    bool closedWhileActive_ = false;  // the user closed it, so the editor becomes active
};

extern TForm2* Form2;

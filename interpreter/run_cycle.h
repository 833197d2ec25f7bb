#pragma once

#include <cstdint>
#include <functional>

namespace zuro {

class RunWindow;
struct Machine;

// The states a run passes through, read off the timer, the input panel and whether this
// run has reached its end.
enum class RunState {
    NotRunning,        // before the first start, or stopped by closing the window
    Running,           // timer on, panel hidden
    WaitingForInput,   // timer off, panel shown with the prompt
    RunningPanelShown, // timer on, panel still shown after a rejected answer
    Ended,             // end message appended, timer off
    EndedPanelShown,   // the end reached while the panel was shown
};

// The seed of a run: the low 32 bits of the system's high-resolution clock.
uint32_t clockSeed();

// Drives a program from the run window's events: the run start on activation, one tick
// per timer message, the answer from "ДА", the stop when the window closes. Failures
// propagate to the caller, whose error box reports them; the run is not stopped by them.
class RunCycle {
public:
    RunCycle(Machine& machine, RunWindow& window, std::function<uint32_t()> seedSource = clockSeed);

    // Places the window, clears the output, loads the editor's lines, resets AKK and the
    // counter and seeds the generator.
    void runStart();

    // One timer tick: advanceCounter(), then the step when the timer is still on.
    void tick();

    // The first half of a tick: moves the counter to the next line, or, at the end, turns
    // the timer off and appends the end message. True when the tick is to perform a step.
    bool advanceCounter();

    // The second half of a tick: one step on the line the counter designates.
    void performStep();

    // The click on "ДА": the entry field's number (0 when empty) becomes AKK.
    void inputAnswer();

    // The window is closing.
    void stop();

    // A click on the output area.
    void closeRequest();

    RunState state() const;

private:
    Machine& machine_;
    RunWindow& window_;
    std::function<uint32_t()> seedSource_;
    bool started_ = false;
    bool ended_ = false;
};

} // namespace zuro

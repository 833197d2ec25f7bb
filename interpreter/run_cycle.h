#pragma once

#include <cstdint>
#include <functional>
#include <utility>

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

// What one tick did.
enum class TickResult {
    Stepped, // performed a step
    Ended,   // found the counter at the end: the end message is appended, the timer off
    Limited, // the step limit stopped the run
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

    // One timer tick, while the timer is on: moves the counter to the next line and performs
    // the step there, or, at the end, turns the timer off and appends the end message. A
    // failing step throws, and the next tick goes on with the next line.
    TickResult tick();

    // At most `limit` steps a run; the tick that would perform one more stops the run.
    void setStepLimit(uint64_t limit) { stepLimit_ = limit; }

    // Runs before each step, with the counter on the step's line (zuro-run's trace).
    void setBeforeStep(std::function<void()> beforeStep) { beforeStep_ = std::move(beforeStep); }

    // The steps of this run so far, and the line the latest one started on: the line a
    // failure is reported at, even when the step moved the counter before it failed.
    uint64_t steps() const { return steps_; }
    int32_t stepLine() const { return stepLine_; }

    // What a tick changes of the cycle itself, so that a step back can put it back.
    struct Progress {
        uint64_t steps = 0;
        int32_t stepLine = 0;
        bool ended = false;
    };
    Progress progress() const { return {steps_, stepLine_, ended_}; }
    void restore(const Progress& progress) {
        steps_ = progress.steps;
        stepLine_ = progress.stepLine;
        ended_ = progress.ended;
    }

    // The click on "ДА": the entry field's number (0 when empty) becomes AKK.
    void inputAnswer();

    // The window is closing: a click on the output area or the system's close key.
    void stop();

    RunState state() const;

private:
    Machine& machine_;
    RunWindow& window_;
    std::function<uint32_t()> seedSource_;
    std::function<void()> beforeStep_;
    uint64_t stepLimit_ = UINT64_MAX;
    uint64_t steps_ = 0;
    int32_t stepLine_ = 0;
    bool started_ = false;
    bool ended_ = false;
};

} // namespace zuro

#pragma once

#include "run_output.h"
#include "run_window.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zuro {

struct Machine;

// The states a run passes through. Ticks are due in the two running states; a view runs
// its timer exactly then, and shows the input panel in the states that name it.
enum class RunState {
    NotRunning,        // before the first start, or stopped by closing the window
    Running,           // ticks due, panel hidden
    WaitingForInput,   // no ticks, panel shown with the prompt
    RunningPanelShown, // ticks due, panel still shown after a rejected answer
    Ended,             // end message appended, no ticks
    EndedPanelShown,   // the end reached while the panel was shown
};

// Whether ticks are due in this state: the view's timer runs.
constexpr bool ticksDue(RunState state) {
    return state == RunState::Running || state == RunState::RunningPanelShown;
}

// What one tick did.
enum class TickResult {
    Stepped, // performed a step
    Ended,   // found the counter at the end: the end message is appended, no more ticks
    Limited, // the step limit stopped the run
};

// The seed of a run: the low 32 bits of the system's high-resolution clock.
uint32_t clockSeed();

// The generator's state for a seed the user gave (--seed, a task's seed): the seed mixed by
// the splitmix64 finaliser, so that neighbouring seeds start unrelated runs; taken as the
// state itself, a small seed would make the first draws nearly proportional to it.
uint32_t mixedSeed(uint32_t seed);

// How many lines the editor displays, for a text longer than the store.
using LineCount = std::function<int32_t()>;

// Drives a program from the run window's events: the run start on activation, one tick
// per timer message, the answer from "ДА", the stop when the window closes. It holds the
// run's state and its output; a view only shows them, and `listener` hears each change. Failures
// propagate to the caller, whose error box reports them; the run is not stopped by them.
class RunCycle {
public:
    RunCycle(Machine& machine, RunWindow& listener,
             std::function<uint32_t()> seedSource = clockSeed);

    // Clears the output, starts the ticks, loads the editor's lines as it displays them
    // (wrapped parts counted as lines of their own), resets AKK and the counter and seeds
    // the generator. The input panel stays as it was. An editor whose lines fill the store
    // may give only those, and how many it has in all as `lineCount`: counting a huge text
    // takes long, and only the run's end needs the number, so it is asked for once a tick
    // reaches beyond the store.
    void runStart(std::vector<std::string> lines, LineCount lineCount = {});

    // One tick, while ticks are due: moves the counter to the next line and performs the
    // step there, or, at the end, stops the ticks and appends the end message. A failing
    // step throws, and the next tick goes on with the next line.
    TickResult tick();

    // Up to `budget` ticks while ticks are due, each the same as a call of tick(); stops
    // after the tick that ends the run, asks for input or meets the step limit, and before
    // the next tick once `*interrupt` is true. Returns the ticks made. A failing step
    // throws as tick() does, with steps() and stepLine() telling where. Ticks that only
    // perform a step run in a loop of their own, unless a trace or a watcher wants to hear
    // of each step.
    uint64_t tickMany(uint64_t budget, const std::atomic<bool>* interrupt = nullptr);

    // The ticks of tickMany() whose step the batch performs itself, each told to `recorder`
    // (the run's history: see RunHistory::Recorder) before its step, with the lines the
    // step performs and the cells it writes. Stops before any other tick, at the end
    // and at the step limit too, for the caller to make it through tick(). Returns the
    // ticks made.
    template <typename Recorder> uint64_t quietTicks(uint64_t budget, Recorder& recorder);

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
        RunState state = RunState::NotRunning;
    };
    Progress progress() const { return {steps_, stepLine_, state_}; }
    void restore(const Progress& progress) {
        steps_ = progress.steps;
        stepLine_ = progress.stepLine;
        state_ = progress.state;
    }

    // The click on "ДА": the ticks start again, and the entry's number (0 when empty)
    // becomes AKK and hides the panel. A rejected entry leaves the panel shown while the
    // ticks go on.
    void inputAnswer();

    // The window is closing: a click on the output area or the system's close key.
    void stop();

    RunState state() const { return state_; }
    bool ticksDue() const { return zuro::ticksDue(state_); }
    // The input panel is shown; also after a stop, when it stays into the next run.
    bool panelShown() const { return output_.panelShown(); }

    // What the run shows. A stopped run keeps it, the panel included, into the next run.
    const RunOutput& output() const { return output_; }
    RunOutput& output() { return output_; }

private:
    // DLINA from the editor's count, once a tick reaches the end of the store.
    void countAllLines();
    // What the step works on: tells the listener, then changes the output, and turns an
    // input request into the state that waits for the answer.
    class StepWindow final : public RunWindow {
    public:
        explicit StepWindow(RunCycle& cycle) : cycle_(cycle) {}
        void appendLine(std::string_view line) override {
            cycle_.listener_.appendLine(line);
            cycle_.output_.appendLine(line);
        }
        void clearOutput() override {
            cycle_.listener_.clearOutput();
            cycle_.output_.clear();
        }
        void appendEndMessage() override {
            cycle_.listener_.appendEndMessage();
            cycle_.output_.appendLine(kEndMessage.view());
        }
        void showInput(std::string_view prompt) override;
        void hideInput() override {
            cycle_.listener_.hideInput();
            cycle_.output_.hideInput();
        }

    private:
        RunCycle& cycle_;
    };

    // The ticks of tickMany() that neither end the run nor meet the step limit; with a
    // recorder, only those whose step the batch performs itself.
    template <typename Recorder>
    uint64_t stepTicks(uint64_t budget, const std::atomic<bool>& interrupt, Recorder& recorder);
    // The whole step on the counter's line, for the ticks whose step the batch does not
    // perform itself.
    void wholeStep();

    // Ticks are due, with the panel as it is.
    void resume() {
        state_ = output_.panelShown() ? RunState::RunningPanelShown : RunState::Running;
    }

    Machine& machine_;
    RunWindow& listener_;
    RunOutput output_;
    StepWindow stepWindow_{*this};
    std::function<uint32_t()> seedSource_;
    std::function<void()> beforeStep_;
    uint64_t stepLimit_ = UINT64_MAX;
    uint64_t steps_ = 0;
    LineCount lineCount_; // until asked: DLINA stands at the store's end
    int32_t stepLine_ = 0;
    RunState state_ = RunState::NotRunning;
};

} // namespace zuro

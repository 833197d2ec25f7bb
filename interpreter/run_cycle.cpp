#include "run_cycle.h"

#include "commands.h"
#include "integer_text.h"
#include "machine.h"
#include "run_window.h"

#include <algorithm>
#include <chrono>

namespace zuro {

uint32_t clockSeed() {
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

RunCycle::RunCycle(Machine& machine, RunWindow& window, std::function<uint32_t()> seedSource)
    : machine_(machine), window_(window), seedSource_(std::move(seedSource)) {}

void RunCycle::runStart() {
    started_ = true;
    ended_ = false;
    steps_ = 0;
    const ScreenPoint editor = window_.editorPosition();
    window_.moveTo({editor.left + 50, editor.top - 50});
    window_.clearOutput();
    window_.setTimerEnabled(true);
    machine_.AKK = 0;
    machine_.lineCounter() = 0;

    // The editor's N lines and one empty line go to store lines 1 to N+1; what does not fit
    // into the store is not loaded, and reads as empty lines.
    std::vector<std::string> lines = window_.editorLines();
    const auto count = static_cast<int32_t>(
        std::min<std::size_t>(lines.size(), static_cast<std::size_t>(INT32_MAX - 1)));
    const int32_t loaded = std::min(count, kStoreLines);
    for (int32_t i = 0; i < loaded; ++i)
        machine_.PROG[i + 1] = std::move(lines[i]);
    if (loaded < kStoreLines)
        machine_.PROG[loaded + 1].clear();
    machine_.DLINA = count + 1;

    machine_.randomState = seedSource_();
}

TickResult RunCycle::tick() {
    int32_t& counter = machine_.lineCounter();
    if (counter >= machine_.DLINA - 1) {
        window_.setTimerEnabled(false);
        ended_ = true;
        window_.appendEndMessage();
        return TickResult::Ended;
    }
    ++counter;
    if (steps_ == stepLimit_) {
        stop();
        return TickResult::Limited;
    }
    ++steps_;
    stepLine_ = counter;
    if (beforeStep_)
        beforeStep_();
    KOMMAND(machine_, window_);
    return TickResult::Stepped;
}

void RunCycle::inputAnswer() {
    window_.setTimerEnabled(true);
    if (window_.entryText().empty())
        window_.setEntryText("0");
    machine_.AKK = textToInteger(window_.entryText());
    window_.setEntryText("");
    window_.hideInput();
}

void RunCycle::stop() {
    window_.setTimerEnabled(false);
    started_ = false;
}

RunState RunCycle::state() const {
    const bool panel = window_.inputVisible();
    if (window_.timerEnabled())
        return panel ? RunState::RunningPanelShown : RunState::Running;
    if (!started_)
        return RunState::NotRunning;
    if (ended_)
        return panel ? RunState::EndedPanelShown : RunState::Ended;
    return panel ? RunState::WaitingForInput : RunState::NotRunning;
}

} // namespace zuro

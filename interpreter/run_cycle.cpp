/*
 * Drives a program one step per tick. A run begins with runStart, which loads the store and sets
 * DLINA, the bound that tick compares the counter with to find the end. A step that asks for input
 * reaches showInput through stepWindow_, and the state set there holds back the ticks until
 * inputAnswer resumes them.
 */
#include "run_cycle.h"

#include "commands.h"
#include "integer_text.h"
#include "machine.h"
#include "run_window.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace zuro {

uint32_t clockSeed() {
    return static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

uint32_t mixedSeed(uint32_t seed) {
    uint64_t z = seed + 0x9E3779B97F4A7C15u;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

RunCycle::RunCycle(Machine& machine, RunWindow& listener, std::function<uint32_t()> seedSource)
    : machine_(machine), listener_(listener), seedSource_(std::move(seedSource)) {}

void RunCycle::runStart(std::vector<std::string> lines, LineCount lineCount) {
    steps_ = 0;
    stepWindow_.clearOutput();
    resume();
    machine_.AKK = 0;
    machine_.lineCounter() = 0;

    // The editor's N lines and one empty line go to store lines 1 to N+1; what does not fit
    // into the store is not loaded, and reads as empty lines.
    const auto count = static_cast<int32_t>(
        std::min<std::size_t>(lines.size(), static_cast<std::size_t>(INT32_MAX - 1)));
    const int32_t loaded = std::min(count, kStoreLines);
    for (int32_t i = 0; i < loaded; ++i)
        machine_.PROG.write(i + 1, std::move(lines[i]));
    if (loaded < kStoreLines)
        machine_.PROG.write(loaded + 1, {});
    machine_.DLINA = count + 1;
    // With fewer lines than the store holds, count is already exact, and the empty function makes
    // countAllLines return at once.
    lineCount_ = count >= kStoreLines ? std::move(lineCount) : LineCount();

    machine_.randomState = seedSource_();
}

void RunCycle::countAllLines() {
    if (!lineCount_)
        return;
    // The exchange empties lineCount_ before the call, so a run asks at most once; the cap keeps
    // the + 1 below from overflowing.
    const int32_t count = std::min(std::exchange(lineCount_, LineCount())(), INT32_MAX - 1);
    machine_.DLINA = std::max(count, kStoreLines) + 1;
}

TickResult RunCycle::tick() {
    int32_t& counter = machine_.lineCounter();
    if (counter >= machine_.DLINA - 1)
        countAllLines();
    // Tested again because countAllLines may have raised DLINA.
    if (counter >= machine_.DLINA - 1) {
        state_ = output_.panelShown() ? RunState::EndedPanelShown : RunState::Ended;
        stepWindow_.appendEndMessage();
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
    KOMMAND(machine_, stepWindow_);
    return TickResult::Stepped;
}

void RunCycle::inputAnswer() {
    resume();
    if (output_.entry().empty())
        output_.setEntry("0");
    machine_.AKK = textToInteger(output_.entry());
    output_.setEntry("");
    stepWindow_.hideInput();
    // With the panel now hidden, this second call turns RunningPanelShown into Running.
    resume();
}

void RunCycle::stop() {
    state_ = RunState::NotRunning;
}

void RunCycle::StepWindow::showInput(std::string_view prompt) {
    cycle_.listener_.showInput(prompt);
    cycle_.output_.showInput(prompt);
    cycle_.state_ = RunState::WaitingForInput;
}

} // namespace zuro

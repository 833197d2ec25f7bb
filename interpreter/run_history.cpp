#include "run_history.h"

#include "run_watch.h"

#include <utility>

namespace zuro {

RunHistory::RunHistory(Machine& machine, RunWindow& listener, RunWatch& watch)
    : machine_(machine), listener_(listener), watch_(watch) {
    machine_.watcher = this;
}

RunHistory::~RunHistory() {
    if (machine_.watcher == this)
        machine_.watcher = nullptr;
}

void RunHistory::runStart(RunCycle& cycle, std::vector<std::string> lines, LineCount lineCount) {
    forget();
    watch_.reset();
    cycle.runStart(std::move(lines), std::move(lineCount));
}

TickResult RunHistory::tick(RunCycle& cycle) {
    if (ticks_.size() == kTicksKept)
        dropOldest();
    ticks_.push_back(
        {machine_.AKK, machine_.lineCounter(), machine_.randomState, false, cycle.progress()});
    // A failing step throws out of the tick; the recording ends either way.
    struct Recording {
        RunCycle*& recorded;
        Recording(RunCycle*& slot, RunCycle& cycle) : recorded(slot) { recorded = &cycle; }
        ~Recording() { recorded = nullptr; }
    } recording(recorded_, cycle);
    return cycle.tick();
}

bool RunHistory::stepBack(RunCycle& cycle) {
    if (ticks_.empty())
        return false;
    const TickRecord tick = ticks_.back();
    ticks_.pop_back();

    RunOutput& output = cycle.output();
    for (uint32_t i = 0; i < tick.outputChanges; ++i) {
        OutputChange& change = outputChanges_.back();
        if (change.cleared)
            output.restoreLines(std::move(change.lines));
        else
            output.takeBackLine(std::move(change.lines));
        outputChanges_.pop_back();
    }
    if (tick.inputSaved) {
        InputState& input = inputs_.back();
        output.setEntry(input.entry);
        // A panel that was hidden keeps its caption for its next showing.
        output.showInput(input.prompt);
        if (!input.shown)
            output.hideInput();
        inputs_.pop_back();
    }
    for (uint32_t i = 0; i < tick.cellWrites; ++i) {
        const CellWrite& write = cellWrites_.back();
        machine_.PAMYAT[write.cell] = write.oldValue;
        watch_.unwrite(write.cell, write.previousMark);
        cellWrites_.pop_back();
    }
    for (uint32_t i = 0; i < tick.visits; ++i) {
        watch_.unvisit(visits_.back());
        visits_.pop_back();
    }

    machine_.AKK = tick.accumulator;
    machine_.lineCounter() = tick.counter;
    machine_.randomState = tick.randomState;
    cycle.restore(tick.progress);
    return true;
}

void RunHistory::forget() {
    ticks_.clear();
    cellWrites_.clear();
    visits_.clear();
    outputChanges_.clear();
    inputs_.clear();
}

void RunHistory::dropOldest() {
    // One at a time from the front: a tick holds a few entries, and a deque's ranged erase
    // costs more than those few pops.
    const TickRecord& oldest = ticks_.front();
    for (uint32_t i = 0; i < oldest.cellWrites; ++i)
        cellWrites_.pop_front();
    for (uint32_t i = 0; i < oldest.visits; ++i)
        visits_.pop_front();
    for (uint32_t i = 0; i < oldest.outputChanges; ++i)
        outputChanges_.pop_front();
    if (oldest.inputSaved)
        inputs_.pop_front();
    ticks_.pop_front();
}

void RunHistory::linePerformed(int32_t line) {
    if (!recorded_)
        return;
    watch_.visit(line);
    visits_.push_back(line);
    ++ticks_.back().visits;
}

void RunHistory::cellWriting(int32_t cell, int32_t oldValue) {
    if (!recorded_)
        return;
    cellWrites_.push_back({cell, oldValue, watch_.write(cell)});
    ++ticks_.back().cellWrites;
}

void RunHistory::noteOutput(bool cleared) {
    if (!recorded_)
        return;
    const RunOutput& output = recorded_->output();
    const auto& lines = output.lines();
    const std::size_t taken = cleared ? lines.size() : output.droppedByNextAppend();
    outputChanges_.push_back(
        {cleared, std::vector<std::string>(lines.begin(),
                                           lines.begin() + static_cast<std::ptrdiff_t>(taken))});
    ++ticks_.back().outputChanges;
}

void RunHistory::saveInput() {
    if (!recorded_ || ticks_.back().inputSaved)
        return;
    const RunOutput& output = recorded_->output();
    inputs_.push_back({output.prompt(), output.entry(), output.panelShown()});
    ticks_.back().inputSaved = true;
}

void RunHistory::Journal::appendLine(std::string_view line) {
    history_.noteOutput(false);
    history_.listener_.appendLine(line);
}

void RunHistory::Journal::appendEndMessage() {
    history_.noteOutput(false);
    history_.listener_.appendEndMessage();
}

void RunHistory::Journal::clearOutput() {
    history_.noteOutput(true);
    history_.listener_.clearOutput();
}

void RunHistory::Journal::showInput(std::string_view prompt) {
    history_.saveInput();
    history_.listener_.showInput(prompt);
}

void RunHistory::Journal::hideInput() {
    history_.saveInput();
    history_.listener_.hideInput();
}

} // namespace zuro

#include "run_history.h"

#include "run_watch.h"

#include <utility>

namespace zuro {

RunHistory::RunHistory(Machine& machine, RestorableWindow& window, RunWatch& watch)
    : machine_(machine), window_(window), watch_(watch) {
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
        bool& active;
        explicit Recording(bool& flag) : active(flag) { active = true; }
        ~Recording() { active = false; }
    } recording(recording_);
    return cycle.tick();
}

bool RunHistory::stepBack(RunCycle& cycle) {
    if (ticks_.empty())
        return false;
    const TickRecord tick = ticks_.back();
    ticks_.pop_back();

    for (uint32_t i = 0; i < tick.outputChanges; ++i) {
        OutputChange& change = outputChanges_.back();
        if (change.cleared)
            window_.restoreOutput(std::move(change.before));
        else
            window_.removeLastLine();
        outputChanges_.pop_back();
    }
    if (tick.inputSaved) {
        restoreInput(std::move(inputs_.back()), tick.progress.panelShown);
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
    if (!recording_)
        return;
    watch_.visit(line);
    visits_.push_back(line);
    ++ticks_.back().visits;
}

void RunHistory::cellWriting(int32_t cell, int32_t oldValue) {
    if (!recording_)
        return;
    cellWrites_.push_back({cell, oldValue, watch_.write(cell)});
    ++ticks_.back().cellWrites;
}

void RunHistory::noteOutput(bool cleared) {
    if (!recording_)
        return;
    outputChanges_.push_back(
        {cleared, cleared ? window_.outputLines() : std::vector<std::string>()});
    ++ticks_.back().outputChanges;
}

void RunHistory::saveInput() {
    if (!recording_ || ticks_.back().inputSaved)
        return;
    inputs_.push_back({window_.inputPrompt(), window_.entryText()});
    ticks_.back().inputSaved = true;
}

void RunHistory::restoreInput(InputState state, bool visible) {
    window_.setEntryText(state.entry);
    // The caption is set by showing the panel; a panel that was hidden keeps it for its
    // next showing.
    window_.showInput(state.prompt);
    if (!visible)
        window_.hideInput();
}

void RunHistory::Journal::appendLine(std::string_view line) {
    history_.noteOutput(false);
    history_.window_.appendLine(line);
}

void RunHistory::Journal::appendEndMessage() {
    history_.noteOutput(false);
    history_.window_.appendEndMessage();
}

void RunHistory::Journal::clearOutput() {
    history_.noteOutput(true);
    history_.window_.clearOutput();
}

void RunHistory::Journal::showInput(std::string_view prompt) {
    history_.saveInput();
    history_.window_.showInput(prompt);
}

void RunHistory::Journal::hideInput() {
    history_.saveInput();
    history_.window_.hideInput();
}

void RunHistory::Journal::setEntryText(std::string_view text) {
    history_.saveInput();
    history_.window_.setEntryText(text);
}

} // namespace zuro

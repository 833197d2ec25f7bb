/*
 * Keeps undo records of a run's ticks and plays them back newest first. A record holds the state
 * before its tick and counts the entries it owns at the ends of shared queues, so records and
 * entries must be added and removed together. In tick() the machine's callbacks and the journal
 * fill the record, while tickMany() puts quiet ticks under one record that stepBack() expands by
 * performing them again.
 */
#include "run_history.h"

#include "run_watch.h"

#include <algorithm>
#include <cassert>
#include <utility>

namespace zuro {

RunHistory::RunHistory(Machine& machine, RunWindow& listener, RunWatch& watch)
    : machine_(machine), listener_(listener), watch_(watch) {
    machine_.watcher = this;
}

RunHistory::~RunHistory() {
    // Another watcher may have been installed since, and that one must stay registered.
    if (machine_.watcher == this)
        machine_.watcher = nullptr;
}

void RunHistory::runStart(RunCycle& cycle, std::vector<std::string> lines, LineCount lineCount) {
    // The old records describe the run being replaced. recorded_ is null here, so output made by
    // the start itself is passed on unrecorded.
    forget();
    watch_.reset();
    cycle.runStart(std::move(lines), std::move(lineCount));
}

TickResult RunHistory::tick(RunCycle& cycle) {
    // The record must exist before the step, because noteVisit() and noteWrite() count into
    // ticks_.back().
    noteTick(cycle.progress(), machine_.lineCounter());
    // A failing step throws out of the tick; the recording ends either way.
    struct Recording {
        RunHistory& history;
        Recording(RunHistory& owner, RunCycle& cycle) : history(owner) {
            history.recorded_ = &cycle;
        }
        ~Recording() {
            history.recorded_ = nullptr;
            history.keepDepth();
        }
    } recording(*this, cycle);
    return cycle.tick();
}

uint64_t RunHistory::tickMany(RunCycle& cycle, uint64_t budget) {
    uint64_t made = 0;
    while (made < budget && cycle.ticksDue()) {
        const uint64_t stretchBudget = std::min<uint64_t>(budget - made, kStretchTicks);
        const uint64_t quiet = quietStretch(cycle, stretchBudget);
        made += quiet;
        // After a full stretch more quiet ticks may follow, so the loop tries again: a budget of
        // 100000 allows 65536 and then 34464. A shorter stretch leaves room in the budget for the
        // single tick below.
        if (quiet == stretchBudget)
            continue;
        // The next tick is no quiet one, or ends the run, or meets the step limit.
        tick(cycle);
        ++made;
    }
    return made;
}

uint64_t RunHistory::quietStretch(RunCycle& cycle, uint64_t budget) {
    noteTick(cycle.progress(), machine_.lineCounter());
    Recorder<Hearing::Stretch> stretch(*this);
    const uint64_t made = cycle.quietTicks(budget, stretch);
    if (made == 0) {
        dropNewest();
        return 0;
    }
    // Even a stretch of one tick gets a nonzero length, since its visits were not recorded and
    // stepBack() must expand it. noteTick() already counted one tick, so a stretch of 500 adds 499
    // to kept_.
    ticks_.back().stretch = static_cast<uint32_t>(made);
    kept_ += made - 1;
    keepDepth();
    return made;
}

void RunHistory::undoStretch(RunCycle& cycle, const TickRecord& stretch, bool unmark) {
    // Newest write first, so a cell that went from 1 to 2 to 3 gets 2 and then its starting 1. The
    // entries stay queued because recordStretchByTicks() needs them for a second undo.
    for (std::size_t i = 0; i < stretch.cellWrites; ++i) {
        const CellWrite& write = cellWrites_.fromBack(i);
        machine_.PAMYAT[static_cast<std::size_t>(write.cell)] = write.oldValue;
        if (unmark)
            watch_.unwrite(write.cell, write.previousMark);
    }
    machine_.AKK = stretch.accumulator;
    machine_.lineCounter() = stretch.counter;
    machine_.randomState = stretch.randomState;
    cycle.restore(stretch.progress);
}

void RunHistory::recordStretchByTicks(RunCycle& cycle) {
    const TickRecord stretch = ticks_.back();
    // hidden_ counts ticks of the oldest record, so it concerns this stretch only when no other
    // record is left. A lone stretch of 12000 has 2000 hidden: those are replayed for the watch
    // alone, and the other 10000 get records.
    const uint64_t beyondDepth = ticks_.size() == 1 ? hidden_ : 0;
    // The watch's counts of lines performed are not kept a tick at a time: performing the
    // stretch again from its start takes them back.
    undoStretch(cycle, stretch, true);
    Recorder<Hearing::Unwatched> unwatched(*this);
    [[maybe_unused]] const uint64_t undone = cycle.quietTicks(stretch.stretch, unwatched);
    assert(undone == stretch.stretch);
    // The replay moved the cells forward again without marking them, so only values and state go
    // back this time.
    undoStretch(cycle, stretch, false);

    cellWrites_.drop_back(stretch.cellWrites);
    ticks_.pop_back();
    kept_ -= stretch.stretch;
    hidden_ -= beyondDepth;
    Recorder<Hearing::Watched> watched(*this);
    [[maybe_unused]] uint64_t redone = cycle.quietTicks(beyondDepth, watched);
    Recorder<Hearing::Ticks> recorded(*this);
    redone += cycle.quietTicks(stretch.stretch - beyondDepth, recorded);
    assert(redone == stretch.stretch);
}

bool RunHistory::stepBack(RunCycle& cycle) {
    if (size() == 0)
        return false;
    if (ticks_.back().stretch != 0)
        recordStretchByTicks(cycle);
    const TickRecord tick = ticks_.back();
    dropNewest();

    RunOutput& output = cycle.output();
    // Undone newest first: a line appended after a clear must leave before the cleared lines
    // return.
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
    kept_ = 0;
    hidden_ = 0;
}

void RunHistory::dropOldest() {
    const TickRecord& oldest = ticks_.front();
    kept_ -= ticksOf(oldest);
    cellWrites_.drop_front(oldest.cellWrites);
    visits_.drop_front(oldest.visits);
    for (uint32_t i = 0; i < oldest.outputChanges; ++i)
        outputChanges_.pop_front();
    if (oldest.inputSaved)
        inputs_.pop_front();
    ticks_.drop_front(1);
    // The hidden ticks went with that record. With a stretch of 65536, 55536 of them hidden, and
    // 10000 newer ticks, kept_ falls from 75536 to 10000.
    hidden_ = 0;
}

void RunHistory::linePerformed(int32_t line) {
    // recorded_ is null outside tick(), so steps performed elsewhere reach neither the records nor
    // the watch through here.
    if (recorded_)
        noteVisit(line);
}

void RunHistory::cellWriting(int32_t cell, int32_t oldValue) {
    if (recorded_)
        noteWrite(cell, oldValue);
}

// Must run while the area still holds the lines about to vanish. At 109999 lines an append drops
// the oldest 10000, which are copied; below that the copy is empty, but the entry still stands for
// one line to take back.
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
    // Only a tick's first input change is saved, as a later save would capture a state from inside
    // the tick.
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

/*
 * Tallies which store lines a run performed and which cells it wrote, and copies both out for
 * display. Forward calls and their reversals must pair up, the reversals in strictly opposite
 * order, because the list of written cells shrinks only from its end.
 */
#include "run_watch.h"

#include "machine.h"
#include "run_cycle.h"

#include <algorithm>

namespace zuro {

RunWatch::RunWatch() : visits_(kStoreLines + 1), writeMarks_(kCellCount) {}

void RunWatch::reset() {
    // Only the part up to the highest visited line can be non-zero, so a short run resets quickly.
    std::fill(visits_.begin(), visits_.begin() + highestVisited_ + 1, 0);
    highestVisited_ = 0;
    linesVisited_ = 0;
    // Marks are cleared through the list, so this must come before the list is emptied.
    for (const int32_t cell : written_)
        writeMarks_[cell] = 0;
    written_.clear();
}

uint64_t RunWatch::visits(int32_t line) const {
    return line >= 1 && line <= kStoreLines ? visits_[line] : 0;
}

void RunWatch::unwrite(int32_t cell, uint64_t previousMark) {
    // Steps back come in the reverse order of the writes, so a first write is the last one
    // in the list.
    if (previousMark == 0)
        written_.pop_back();
    writeMarks_[cell] = previousMark;
}

RunWatch::Snapshot RunWatch::snapshot(const Machine& machine, const RunCycle& cycle,
                                      std::size_t cellRows, std::size_t lineRows) const {
    Snapshot view;
    view.counter = machine.lineCounter();
    view.counterLine = std::string(machine.line(view.counter));
    view.accumulator = machine.AKK;
    view.steps = cycle.steps();

    // A copy is sorted, since unwrite() needs written_ in first-write order.
    std::vector<int32_t> latest = written_;
    const std::size_t shown = std::min(cellRows, latest.size());
    std::partial_sort(latest.begin(), latest.begin() + static_cast<std::ptrdiff_t>(shown),
                      latest.end(),
                      [this](int32_t a, int32_t b) { return writeMarks_[a] > writeMarks_[b]; });
    for (std::size_t i = 0; i < shown; ++i)
        view.cells.push_back({latest[i], machine.PAMYAT[latest[i]]});
    view.cellsWritten = written_.size();

    // Lines taken back to zero visits still lie below highestVisited_ and are skipped.
    for (int32_t line = 1; line <= highestVisited_ && view.lines.size() < lineRows; ++line)
        if (visits_[line] != 0)
            view.lines.push_back({line, visits_[line]});
    view.linesVisited = linesVisited_;
    return view;
}

} // namespace zuro

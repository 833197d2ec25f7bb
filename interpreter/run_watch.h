#pragma once

#include "machine.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zuro {

class RunCycle;

// What the machine view tells of a run beyond the machine's own state and its steps: how
// often each store line was performed, and which cells the run wrote, in the order of
// their latest write. The run window's history keeps it in step with every tick and every
// step back.
class RunWatch {
public:
    RunWatch();

    // A run start: nothing visited, nothing written.
    void reset();

    // A line performed, or taken back; lines outside the store (0, negative, past 32000)
    // are not counted.
    void visit(int32_t line) {
        if (line < 1 || line > kStoreLines)
            return;
        if (visits_[static_cast<std::size_t>(line)]++ == 0)
            ++linesVisited_;
        highestVisited_ = std::max(highestVisited_, line);
    }
    void unvisit(int32_t line) {
        if (line < 1 || line > kStoreLines)
            return;
        if (--visits_[static_cast<std::size_t>(line)] == 0)
            --linesVisited_;
    }
    uint64_t visits(int32_t line) const;

    // Marks the cell as the latest written; the mark it had before, for unwrite().
    uint64_t write(int32_t cell) {
        const uint64_t previous = writeMarks_[static_cast<std::size_t>(cell)];
        if (previous == 0)
            written_.push_back(cell);
        writeMarks_[static_cast<std::size_t>(cell)] = nextMark_++;
        return previous;
    }
    // Takes back the latest write(), which gave previousMark (0: the cell's first write).
    void unwrite(int32_t cell, uint64_t previousMark);

    struct CellValue {
        int32_t cell;
        int32_t value;
        bool operator==(const CellValue&) const = default;
    };
    struct LineVisits {
        int32_t line;
        uint64_t visits;
        bool operator==(const LineVisits&) const = default;
    };

    // What the view shows, read from the machine, the cycle and the tallies: at most
    // `cellRows` cells, the latest written first, and at most `lineRows` performed lines, in
    // store order.
    struct Snapshot {
        int32_t counter = 0;
        std::string counterLine; // the line the counter designates, Windows-1251
        int32_t accumulator = 0;
        uint64_t steps = 0; // the ticks that performed a step
        std::vector<CellValue> cells;
        std::size_t cellsWritten = 0;
        std::vector<LineVisits> lines;
        std::size_t linesVisited = 0;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snapshot(const Machine& machine, const RunCycle& cycle, std::size_t cellRows,
                      std::size_t lineRows) const;

private:
    std::vector<uint64_t> visits_; // by store line, [0] unused
    int32_t highestVisited_ = 0;   // no line above it has been visited since the reset
    std::size_t linesVisited_ = 0;
    std::vector<uint64_t> writeMarks_; // by cell: the latest write's mark, 0 for none
    std::vector<int32_t> written_;     // the cells written, in the order of their first write
    uint64_t nextMark_ = 1;
};

} // namespace zuro

#pragma once

#include "fake_window.h"
#include "machine.h"
#include "run_cycle.h"
#include "run_watch.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zuro::testing {

// Everything a step back must put back, read through the machine, the cycle, the recording
// window and the watch. The cells are kept as a hash: a picture is taken before every tick.
struct RunPicture {
    int32_t accumulator;
    int32_t counter;
    uint64_t cellsHash;
    uint32_t randomState;
    std::vector<std::string> output;
    bool panel;
    std::string prompt;
    std::string entry;
    uint64_t steps;
    int32_t stepLine;
    RunState state;
    RunWatch::Snapshot watch;
    bool operator==(const RunPicture&) const = default;

    static RunPicture of(const Machine& machine, const RecordingWindow& window,
                         const RunCycle& cycle, const RunWatch& watch) {
        uint64_t hash = 1469598103934665603ull;
        for (const int32_t cell : machine.PAMYAT)
            hash = (hash ^ static_cast<uint32_t>(cell)) * 1099511628211ull;
        return {machine.AKK,   machine.PAMYAT[0],
                hash,          machine.randomState,
                window.output, window.panelVisible,
                window.prompt, window.entry,
                cycle.steps(), cycle.stepLine(),
                cycle.state(), watch.snapshot(machine, cycle, kCellCount, kStoreLines)};
    }
};

inline void PrintTo(const RunPicture& picture, std::ostream* out) {
    *out << "AKK " << picture.accumulator << ", counter " << picture.counter << ", cells #"
         << picture.cellsHash << ", output " << picture.output.size() << " lines, panel "
         << picture.panel << ", state " << static_cast<int>(picture.state) << ", steps "
         << picture.steps;
}

} // namespace zuro::testing

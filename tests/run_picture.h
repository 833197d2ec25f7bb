#pragma once

#include "fake_window.h"
#include "learner_session.h"
#include "machine.h"
#include "run_cycle.h"
#include "run_watch.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zuro::testing {

// Everything a step back must put back, read through the machine, the cycle
// and watch (or the learner session that holds them). The cells are kept as a hash: a
// picture is taken before every tick.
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
    std::optional<int32_t> stepLine; // a learner session does not tell it
    RunState state;
    RunWatch::Snapshot watch;
    // Compares the fields one by one, so a field added above joins the check by itself.
    bool operator==(const RunPicture&) const = default;

    static RunPicture of(const Machine& machine, const RunCycle& cycle, const RunWatch& watch) {
        return of(machine, cycle.output(), cycle.steps(), cycle.stepLine(), cycle.state(),
                  watch.snapshot(machine, cycle, kCellCount, kStoreLines));
    }

    static RunPicture of(const Machine& machine, const LearnerSession& session) {
        return of(machine, session.output(), session.steps(), std::nullopt, session.state(),
                  session.machineSnapshot(kCellCount, kStoreLines));
    }

private:
    static RunPicture of(const Machine& machine, const RunOutput& output, uint64_t steps,
                         std::optional<int32_t> stepLine, RunState state,
                         RunWatch::Snapshot watch) {
        // The standard library's hash of the bytes, eight at a time and built without the
        // fuzzers' instrumentation: a picture is taken at every event.
        const std::string_view cells(reinterpret_cast<const char*>(machine.PAMYAT.data()),
                                     sizeof(machine.PAMYAT));
        const uint64_t hash = std::hash<std::string_view>{}(cells);
        return {machine.AKK,
                machine.PAMYAT[0],
                hash,
                machine.randomState,
                {output.lines().begin(), output.lines().end()},
                output.panelShown(),
                output.prompt(),
                output.entry(),
                steps,
                stepLine,
                state,
                std::move(watch)};
    }
};

// GoogleTest calls this for a failed comparison. Prompt, entry and watch are left out, so unequal
// pictures can print alike.
inline void PrintTo(const RunPicture& picture, std::ostream* out) {
    *out << "AKK " << picture.accumulator << ", counter " << picture.counter << ", cells #"
         << picture.cellsHash << ", output " << picture.output.size() << " lines, panel "
         << picture.panel << ", state " << static_cast<int>(picture.state) << ", steps "
         << picture.steps;
}

} // namespace zuro::testing

#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zuro {

class RunCycle;
class ZuroError;

// How a run without a screen goes on where the run window would wait for a person: zuro-run
// asks the terminal and reports failures as they come, --check answers from the task and
// notes the first failure.
struct DrivePolicy {
    // The answer (Windows-1251) to the input request with this prompt; none when the
    // answers have run out, which stops the run.
    std::function<std::optional<std::string>(std::string_view prompt)> answer;
    // A failed step or a rejected answer, at the line its step started on; the run goes on.
    std::function<void(int32_t line, const ZuroError& error)> failed;
    // The run stops at the tick that would perform one step more.
    uint64_t stepLimit = UINT64_MAX;
    // Set from another thread to stop the run before its next tick: the time limit. Read
    // once a tick, however slow the step before it was.
    const std::atomic<bool>* interrupt = nullptr;
    // At most this many ticks a call; then drive() hands the run back as it stands, to go
    // on with it at its next call: a check that shares its thread with a window.
    uint64_t tickBudget = UINT64_MAX;
};

// Why a headless run stopped.
enum class DriveEnd {
    Ended,        // the counter passed the last line
    StepLimit,    // the step limit stopped it
    Interrupted,  // the interrupt was set
    AnswersEnded, // an input request found no answer
    BudgetSpent,  // the tick budget ran out; the run goes on at the next call
};

// Runs the cycle, started already, until it ends, a policy stops it or the tick budget is
// spent.
DriveEnd drive(RunCycle& cycle, const DrivePolicy& policy);

} // namespace zuro

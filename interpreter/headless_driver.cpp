#include "headless_driver.h"

#include "error.h"
#include "run_cycle.h"

#include <algorithm>

namespace zuro {

namespace {

// The ticks of one batch: few enough that a step limit or an interrupt is met promptly,
// many enough that the loop's own cost is lost among them.
constexpr uint64_t kTicksPerBatch = 1 << 16;

// Ticks until the state leaves the running ones, a policy stops the run or the steps reach
// `lastStep`. Failing steps count too, so a slice ends also in a loop of failures.
std::optional<DriveEnd> tickWhileDue(RunCycle& cycle, const std::atomic<bool>& interrupt,
                                     uint64_t lastStep) {
    for (;;) {
        if (interrupt.load(std::memory_order_relaxed)) {
            cycle.stop();
            return DriveEnd::Interrupted;
        }
        if (cycle.steps() >= lastStep)
            return DriveEnd::BudgetSpent;
        cycle.tickMany(std::min(kTicksPerBatch, lastStep - cycle.steps()), &interrupt);
        // Only the step limit stops a run during its ticks.
        if (cycle.state() == RunState::NotRunning)
            return DriveEnd::StepLimit;
        if (!cycle.ticksDue())
            return std::nullopt;
    }
}

} // namespace

DriveEnd drive(RunCycle& cycle, const DrivePolicy& policy) {
    static const std::atomic<bool> kNeverInterrupted = false;
    const std::atomic<bool>& interrupt = policy.interrupt ? *policy.interrupt : kNeverInterrupted;
    cycle.setStepLimit(policy.stepLimit);
    const uint64_t lastStep =
        cycle.steps() + std::min(policy.tickBudget, UINT64_MAX - cycle.steps());
    for (;;) {
        switch (cycle.state()) {
        case RunState::Running:
        case RunState::RunningPanelShown:
            try {
                if (const std::optional<DriveEnd> end = tickWhileDue(cycle, interrupt, lastStep))
                    return *end;
            } catch (const ZuroError& error) {
                policy.failed(cycle.stepLine(), error);
            }
            break;
        case RunState::WaitingForInput: {
            std::optional<std::string> answer = policy.answer(cycle.output().prompt());
            if (!answer) {
                cycle.stop();
                return DriveEnd::AnswersEnded;
            }
            cycle.output().setEntry(*answer);
            try {
                cycle.inputAnswer();
            } catch (const ZuroError& error) {
                policy.failed(cycle.stepLine(), error);
            }
            break;
        }
        case RunState::NotRunning:
        case RunState::Ended:
        case RunState::EndedPanelShown:
            return DriveEnd::Ended;
        }
    }
}

} // namespace zuro

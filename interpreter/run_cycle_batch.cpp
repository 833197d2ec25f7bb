#include "machine.h"
#include "run_cycle.h"
#include "step.h"

#include <algorithm>

namespace zuro {

namespace {
const std::atomic<bool> kNoInterrupt{false};
} // namespace

uint64_t RunCycle::tickMany(uint64_t budget, const std::atomic<bool>* interrupt) {
    const std::atomic<bool>& stop = interrupt ? *interrupt : kNoInterrupt;
    uint64_t ticks = beforeStep_ || machine_.watcher ? 0 : stepTicks(budget, stop);
    // The tick at the end or at the step limit, and every tick under a trace or a watcher.
    for (; ticks < budget && ticksDue() && !stop.load(std::memory_order_relaxed); ++ticks)
        tick();
    return ticks;
}

// The counter and the ticks left stay in registers; the run's end and the step limit are
// known beforehand, and an input request changes the state.
uint64_t RunCycle::stepTicks(uint64_t budget, const std::atomic<bool>& interrupt) {
    Machine& machine = machine_;
    int32_t& counter = machine.lineCounter();
    const int32_t lastLine = machine.DLINA - 1;
    const uint64_t ticks = std::min(budget, stepLimit_ - steps_);
    uint64_t left = ticks;
    try {
        while (left != 0 && ticksDue() && counter < lastLine &&
               !interrupt.load(std::memory_order_relaxed)) {
            stepLine_ = ++counter;
            --left;
            step::performStep<false, true>(machine, stepWindow_);
        }
    } catch (...) {
        steps_ += ticks - left;
        throw;
    }
    steps_ += ticks - left;
    return ticks - left;
}

} // namespace zuro

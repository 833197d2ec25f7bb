#include "machine.h"
#include "run_cycle.h"
#include "run_history.h"
#include "step.h"

#include <algorithm>

namespace zuro {

namespace {

const std::atomic<bool> kNoInterrupt{false};

// The batch of a run that keeps no history: zuro-run, the checks, the benchmarks.
struct NoRecorder {
    static constexpr bool kPerformsWholeSteps = true;
    void tickStarting(const RunCycle::Progress&, int32_t) {}
    void linePerformed(int32_t) {}
    void cellWriting(int32_t, int32_t) {}
    void tickDone() {}
    void tickAbandoned() {}
};

// The batch performs most steps itself, with the counter in a register: lines whose command
// changes AKK or a cell other than the counter and cannot fail, and the moves and the
// "ЕСЛ" around them, when the step then ends without another effect. Every other step goes
// through the whole step from its start, so each effect is still written once, in
// step::perform. The recorder hears of each line a quiet step performs and each cell it
// writes, as a watcher of the whole step would.
template <typename Recorder> class QuietSteps {
public:
    QuietSteps(Machine& machine, RunWindow& window, Recorder& recorder)
        : m_(machine), window_(window), recorder_(recorder) {}

    // The step on `line`, if it is a quiet one, leaving the counter in `counter`; otherwise
    // nothing is done.
    [[gnu::always_inline]] bool step(int32_t line, int32_t& counter) {
        return perform<kCommandCount, true>(m_.PROG.decoding(line), line, counter);
    }

private:
    static constexpr int kSubStepTests = kCommandCount - 1;

    // The value of an operand, when reading it cannot fail: a number, or a cell in range;
    // cell 0 is the counter, which stands at `line` while the command runs.
    [[gnu::always_inline]] bool value(const DecodedLine& decoded, int32_t line,
                                      int32_t& operand) const {
        if (decoded.value == DecodedLine::Value::Direct) [[likely]] {
            operand = decoded.number;
            return true;
        }
        if (decoded.value != DecodedLine::Value::Cell ||
            static_cast<uint32_t>(decoded.number) >= kCellCount)
            return false;
        operand = decoded.number == 0 ? line : m_.PAMYAT[static_cast<std::size_t>(decoded.number)];
        return true;
    }

    // Performs `decoded`, the line at `line` with the counter there, when its command is
    // among the first `kTests` and the step then ends without a failure; with kMoves, the
    // moves and "ЕСЛ" too, `counter` being where the step leaves the counter. Otherwise does
    // nothing at all and answers false. A line naming no command does nothing. The line
    // counts as performed once the whole of it is done: what it leads to in the same step
    // is done by then too.
    template <int kTests, bool kMoves>
    [[gnu::always_inline]] bool perform(const DecodedLine& decoded, int32_t line,
                                        int32_t& counter) {
        const bool done = performLine<kTests, kMoves>(decoded, line, counter);
        if (done)
            recorder_.linePerformed(line);
        return done;
    }

    template <int kTests, bool kMoves>
    [[gnu::always_inline]] bool performLine(const DecodedLine& decoded, int32_t line,
                                            int32_t& counter) {
        switch (decoded.command) {
        case kCommandCount:
        case static_cast<uint8_t>(Command::NON):
            return true;
        case static_cast<uint8_t>(Command::OChT):
            return effect<Command::OChT>(line, 0);
        case static_cast<uint8_t>(Command::RAZ):
            return effect<Command::RAZ>(line, 0);
        case static_cast<uint8_t>(Command::ZAG):
            return withValue<Command::ZAG>(decoded, line);
        case static_cast<uint8_t>(Command::PRI):
            return withValue<Command::PRI>(decoded, line);
        case static_cast<uint8_t>(Command::MIN):
            return withValue<Command::MIN>(decoded, line);
        case static_cast<uint8_t>(Command::UMN):
            return withValue<Command::UMN>(decoded, line);
        case static_cast<uint8_t>(Command::DEL): {
            int32_t divisor = 0;
            return value(decoded, line, divisor) && divisor != 0 &&
                   !(divisor == -1 && m_.AKK == INT32_MIN) && effect<Command::DEL>(line, divisor);
        }
        case static_cast<uint8_t>(Command::PER): {
            int32_t cell = 0;
            return value(decoded, line, cell) && cell > 0 && cell < kCellCount && writing(cell) &&
                   effect<Command::PER>(line, cell);
        }
        case static_cast<uint8_t>(Command::VVKh):
        case static_cast<uint8_t>(Command::VNZ):
            return kMoves && move<kTests>(decoded, line, counter);
        case static_cast<uint8_t>(Command::ESL):
            if constexpr (kTests == kSubStepTests)
                return true; // the sub-step does not test for "ЕСЛ"
            else
                return kMoves && compare(decoded, line, counter);
        default:
            return false; // not decoded yet, or a text command
        }
    }

    // "ВВХ" or "ВНЗ": the counter moves, and when the landing line's command comes later in
    // the tests, that command runs in the same step.
    template <int kTests>
    [[gnu::always_inline]] bool move(const DecodedLine& decoded, int32_t line, int32_t& counter) {
        int32_t distance = 0;
        if (!value(decoded, line, distance))
            return false;
        const int32_t target = decoded.command == static_cast<uint8_t>(Command::VVKh)
                                   ? step::wrappingSub(line, distance)
                                   : step::wrappingAdd(line, distance);
        const DecodedLine& landing = m_.PROG.decoding(target);
        int32_t landed = target;
        const bool ends =
            target == line || (landing.command != DecodedLine::kUndecoded &&
                               (landing.command <= decoded.command || landing.command >= kTests ||
                                perform<kTests, false>(landing, target, landed)));
        if (ends)
            counter = target;
        return ends;
    }

    // "ЕСЛ": equal, the next line is skipped; otherwise the sub-step performs it, and the
    // counter moves past where the sub-step left it.
    [[gnu::always_inline]] bool compare(const DecodedLine& decoded, int32_t line,
                                        int32_t& counter) {
        int32_t compared = 0;
        if (!value(decoded, line, compared))
            return false;
        const int32_t next = step::wrappingAdd(line, 1);
        if (compared == m_.AKK) {
            counter = next;
            return true;
        }
        int32_t subCounter = next;
        if (!perform<kSubStepTests, true>(m_.PROG.decoding(next), next, subCounter))
            return false;
        counter = step::wrappingAdd(subCounter, 1);
        return true;
    }

    // Tells the recorder of the cell "ПЕР" is about to write.
    [[gnu::always_inline]] bool writing(int32_t cell) {
        recorder_.cellWriting(cell, m_.PAMYAT[static_cast<std::size_t>(cell)]);
        return true;
    }

    template <Command kCommand> [[gnu::always_inline]] bool effect(int32_t line, int32_t operand) {
        step::perform<false>(
            kCommand, line, m_, window_, [operand] { return operand; }, [] {});
        return true;
    }

    template <Command kCommand>
    [[gnu::always_inline]] bool withValue(const DecodedLine& decoded, int32_t line) {
        int32_t operand = 0;
        return value(decoded, line, operand) && effect<kCommand>(line, operand);
    }

    Machine& m_;
    RunWindow& window_;
    Recorder& recorder_;
};

} // namespace

// The counter, the step's line and the ticks left stay in registers, and go back into the
// machine and the cycle before a whole step and when the batch stops; the run's end and the
// step limit are known beforehand, and only a whole step can ask for input. A function of
// its own: inlined into tickMany(), its loop took 1.5 instructions more a step
// (bench/callgrind-step.sh).
template <typename Recorder>
[[gnu::noinline]] uint64_t RunCycle::stepTicks(uint64_t budget, const std::atomic<bool>& interrupt,
                                               Recorder& recorder) {
    Machine& machine = machine_;
    QuietSteps quiet(machine, stepWindow_, recorder);
    int32_t counter = machine.lineCounter();
    int32_t line = stepLine_;
    const int32_t lastLine = machine.DLINA - 1;
    const uint64_t ticks = std::min(budget, stepLimit_ - steps_);
    uint64_t left = ticks;
    const auto store = [&] {
        machine.lineCounter() = counter;
        stepLine_ = line;
        steps_ += ticks - left;
    };
    if (!ticksDue())
        return 0;
    try {
        while (left != 0 && counter < lastLine && !interrupt.load(std::memory_order_relaxed)) {
            [[maybe_unused]] const int32_t lineBefore = line;
            recorder.tickStarting({steps_ + (ticks - left), line, state_}, counter);
            line = ++counter;
            --left;
            if (quiet.step(line, counter)) [[likely]] {
                recorder.tickDone();
                continue;
            }
            if constexpr (!Recorder::kPerformsWholeSteps) {
                // Not the batch's step: the caller makes the whole tick.
                recorder.tickAbandoned();
                line = lineBefore;
                --counter;
                ++left;
                break;
            }
            machine.lineCounter() = counter;
            wholeStep();
            counter = machine.lineCounter();
            if (!ticksDue())
                break;
        }
    } catch (...) {
        // The whole step failed; the machine's counter is where the step left it.
        counter = machine.lineCounter();
        store();
        throw;
    }
    store();
    return ticks - left;
}

uint64_t RunCycle::tickMany(uint64_t budget, const std::atomic<bool>* interrupt) {
    const std::atomic<bool>& stop = interrupt ? *interrupt : kNoInterrupt;
    NoRecorder unrecorded;
    uint64_t ticks = beforeStep_ || machine_.watcher ? 0 : stepTicks(budget, stop, unrecorded);
    // The tick at the end or at the step limit, and every tick under a trace or a watcher.
    for (; ticks < budget && ticksDue() && !stop.load(std::memory_order_relaxed); ++ticks)
        tick();
    return ticks;
}

// Out of the batch's loop, so that the loop keeps its registers for the quiet steps.
[[gnu::noinline]] void RunCycle::wholeStep() {
    step::performStep<false, true>(machine_, stepWindow_);
}

// A trace hears of each step: none of them is the batch's then.
template <typename Recorder> uint64_t RunCycle::quietTicks(uint64_t budget, Recorder& recorder) {
    return beforeStep_ ? 0 : stepTicks(budget, kNoInterrupt, recorder);
}

template uint64_t RunCycle::quietTicks(uint64_t, RunHistory::Recorder<RunHistory::Hearing::Ticks>&);
template uint64_t RunCycle::quietTicks(uint64_t,
                                       RunHistory::Recorder<RunHistory::Hearing::Stretch>&);
template uint64_t RunCycle::quietTicks(uint64_t,
                                       RunHistory::Recorder<RunHistory::Hearing::Watched>&);
template uint64_t RunCycle::quietTicks(uint64_t,
                                       RunHistory::Recorder<RunHistory::Hearing::Unwatched>&);

} // namespace zuro

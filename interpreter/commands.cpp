/*
 * Turns two choices, whether a watcher is set and whether ЕСЛ is tested, into template arguments
 * for the step code.
 */
#include "commands.h"

#include "machine.h"
#include "run_window.h"
#include "step.h"

namespace zuro {

void KOMMAND(Machine& machine, RunWindow& window) {
    if (machine.watcher)
        step::performStep<true, true>(machine, window);
    else
        step::performStep<false, true>(machine, window);
}

void KOMMANDI(Machine& machine, RunWindow& window) {
    if (machine.watcher)
        step::performStep<true, false>(machine, window);
    else
        step::performStep<false, false>(machine, window);
}

void performCommand(Command command, Machine& machine, RunWindow& window, SubStep subStep) {
    // Fixed before the command acts, so the operand still comes from this line if the counter
    // moves.
    const int32_t line = machine.lineCounter();
    const auto value = [&] { return machine.ZNACH(line); };
    const auto subStepThenOn = [&] {
        subStep(machine, window);
        // The counter is read afresh because the sub-step may have jumped.
        machine.lineCounter() = step::wrappingAdd(machine.lineCounter(), 1);
    };
    if (machine.watcher)
        step::perform<true>(command, line, machine, window, value, subStepThenOn);
    else
        step::perform<false>(command, line, machine, window, value, subStepThenOn);
}

} // namespace zuro

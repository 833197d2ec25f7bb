#include "commands.h"

#include "error.h"
#include "integer_text.h"
#include "machine.h"
#include "run_window.h"

namespace zuro {

namespace {

int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t wrappingSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

int32_t wrappingMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The effects of the sixteen commands, written once: the step instantiates it with its own
// sub-step, inlined into the lookup, and performCommand() with the sub-step it is given.
template <typename SubStepFunction>
inline void perform(Command command, Machine& m, RunWindow& window, SubStepFunction subStep) {
    int32_t& counter = m.lineCounter();
    const int32_t c = counter;
    switch (command) {
    case Command::VVKh:
        counter = wrappingSub(counter, m.ZNACH(c));
        break;
    case Command::VNZ:
        counter = wrappingAdd(counter, m.ZNACH(c));
        break;
    case Command::RAZ:
        m.AKK = static_cast<int32_t>(m.random(static_cast<uint32_t>(m.AKK)) + 1u);
        break;
    case Command::PRI:
        m.AKK = wrappingAdd(m.AKK, m.ZNACH(c));
        break;
    case Command::MIN:
        m.AKK = wrappingSub(m.AKK, m.ZNACH(c));
        break;
    case Command::UMN:
        m.AKK = wrappingMul(m.AKK, m.ZNACH(c));
        break;
    case Command::DEL: {
        const int32_t divisor = m.ZNACH(c);
        if (divisor == 0)
            throw ZuroError("Division by zero");
        if (divisor == -1 && m.AKK == INT32_MIN)
            throw ZuroError("Integer overflow");
        m.AKK /= divisor;
        break;
    }
    case Command::NON:
        break;
    case Command::PST:
        window.appendLine(m.TEKST(c, 5));
        break;
    case Command::ZAG:
        m.AKK = m.ZNACH(c);
        break;
    case Command::PER: {
        const int32_t index = m.ZNACH(c);
        int32_t& cell = m.cell(index);
        if (m.watcher)
            m.watcher->cellWriting(index, cell);
        cell = m.AKK;
        break;
    }
    case Command::OChT:
        m.AKK = 0;
        break;
    case Command::OChS:
        window.clearOutput();
        break;
    case Command::VYV:
        window.appendLine(integerToText(m.AKK));
        break;
    case Command::VVD:
        window.showInput(m.TEKST(c, 5));
        break;
    case Command::ESL:
        if (m.ZNACH(c) == m.AKK) {
            counter = wrappingAdd(counter, 1);
        } else {
            counter = wrappingAdd(counter, 1);
            subStep(m, window);
            counter = wrappingAdd(counter, 1);
        }
        break;
    }
}

// The table position of the command that line n's field names, or kCommandCount when it
// names none (a comment, a short or empty line, a line outside the store).
int commandAt(const Machine& m, int32_t n) {
    const std::optional<Command> command = commandOf(m.line(n));
    return command ? static_cast<int>(*command) : kCommandCount;
}

// Tests the commands in table order up to `count`, the command field read afresh before
// each test, because a command that moved the counter makes the later tests look at the
// landing line. The tests that find nothing are not made one by one: between two effects
// neither the counter nor the store changes, so every test up to the field's own command
// fails and the field's command is the one that matches, if it has not been tested yet.
// After an effect that moved the counter the field is read again, at the line the counter
// now designates; after any other effect it is still the field of the command just
// performed, which every later test fails.
void runTests(Machine& m, RunWindow& window, int count) {
    int next = 0; // the first test not yet made
    int32_t line = m.lineCounter();
    for (;;) {
        const int command = commandAt(m, line);
        if (command < next || command >= count) {
            // The step's own line, also when it holds no command; not a line only passed.
            if (next == 0 && m.watcher)
                m.watcher->linePerformed(line);
            return;
        }
        if (m.watcher)
            m.watcher->linePerformed(line);
        perform(static_cast<Command>(command), m, window,
                [](Machine& machine, RunWindow& w) { KOMMANDI(machine, w); });
        if (m.lineCounter() == line)
            return;
        line = m.lineCounter();
        next = command + 1;
    }
}

} // namespace

void KOMMAND(Machine& machine, RunWindow& window) {
    runTests(machine, window, kCommandCount);
}

void KOMMANDI(Machine& machine, RunWindow& window) {
    runTests(machine, window, kCommandCount - 1);
}

void performCommand(Command command, Machine& machine, RunWindow& window, SubStep subStep) {
    perform(command, machine, window, subStep);
}

} // namespace zuro

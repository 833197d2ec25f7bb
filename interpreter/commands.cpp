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

void perform(Command command, Machine& m, RunWindow& window) {
    int32_t& counter = m.PAMYAT[0];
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
    case Command::PER:
        m.cell(m.ZNACH(c)) = m.AKK;
        break;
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
        window.setTimerEnabled(false);
        break;
    case Command::ESL:
        if (m.ZNACH(c) == m.AKK) {
            counter = wrappingAdd(counter, 1);
        } else {
            counter = wrappingAdd(counter, 1);
            KOMMANDI(m, window);
            counter = wrappingAdd(counter, 1);
        }
        break;
    }
}

// Tests the commands in table order up to `count`, reading the command field afresh before
// each test, because a command that moved the counter makes the later tests look at the
// landing line.
void runTests(Machine& m, RunWindow& window, int count) {
    for (int i = 0; i < count; ++i) {
        if (m.KOD(m.PAMYAT[0]) == kCommandNames[i].view())
            perform(static_cast<Command>(i), m, window);
    }
}

} // namespace

void KOMMAND(Machine& machine, RunWindow& window) {
    runTests(machine, window, kCommandCount);
}

void KOMMANDI(Machine& machine, RunWindow& window) {
    runTests(machine, window, kCommandCount - 1);
}

} // namespace zuro

#pragma once

// The step, inline: KOMMAND performs it once a call, and the run cycle's batch of ticks
// performs it many times over without a call apiece.

#include "commands.h"
#include "error.h"
#include "integer_text.h"
#include "machine.h"
#include "run_window.h"

namespace zuro::step {

inline int32_t wrappingAdd(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

inline int32_t wrappingSub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

inline int32_t wrappingMul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}

// The value of the operand of `line`, decoded as `decoded`: a cell is read and its number
// checked now, and an operand that is no integer raises its error now, from the line.
inline int32_t valueOf(Machine& m, const DecodedLine& decoded, int32_t line) {
    if (decoded.value == DecodedLine::Value::Direct) [[likely]]
        return decoded.number;
    if (decoded.value == DecodedLine::Value::Cell)
        return m.cell(decoded.number);
    return m.ZNACH(line);
}

// The text of a text command's line. Out of line, so that the step keeps nothing of the
// line's place in the store for it.
[[gnu::noinline]] inline std::string_view textOf(const Machine& m, int32_t line) {
    return m.TEKST(line, 5);
}

// The effect of `command` on `line`, the line the counter designates, written once for
// every caller. `value()` gives the operand's value; the watcher, when kWatched, is told of
// the cell "ПЕР" writes. "ЕСЛ", when the value differs from AKK, moves the counter to the
// next line and calls `subStep()` to perform that line; the move past it afterwards is the
// caller's.
template <bool kWatched, typename Window, typename Value, typename SubStep>
[[gnu::always_inline]] inline void perform(Command command, int32_t line, Machine& m,
                                           Window& window, Value value, SubStep subStep) {
    int32_t& counter = m.lineCounter();
    switch (command) {
    case Command::VVKh:
        counter = wrappingSub(counter, value());
        break;
    case Command::VNZ:
        counter = wrappingAdd(counter, value());
        break;
    case Command::RAZ:
        m.AKK = static_cast<int32_t>(m.random(static_cast<uint32_t>(m.AKK)) + 1u);
        break;
    case Command::PRI:
        m.AKK = wrappingAdd(m.AKK, value());
        break;
    case Command::MIN:
        m.AKK = wrappingSub(m.AKK, value());
        break;
    case Command::UMN:
        m.AKK = wrappingMul(m.AKK, value());
        break;
    case Command::DEL: {
        const int32_t divisor = value();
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
        window.appendLine(textOf(m, line));
        break;
    case Command::ZAG:
        m.AKK = value();
        break;
    case Command::PER: {
        const int32_t index = value();
        int32_t& cell = m.cell(index);
        if (kWatched)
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
        window.appendLine(IntegerDigits(m.AKK).view());
        break;
    case Command::VVD:
        window.showInput(textOf(m, line));
        break;
    case Command::ESL: {
        const int32_t v = value();
        counter = wrappingAdd(counter, 1);
        if (v != m.AKK)
            subStep();
        break;
    }
    default:
        __builtin_unreachable(); // no other value: spares the switch its range check
    }
}

// The step on the line the counter designates: the sixteen tests of the table for KOMMAND
// (kFull), all but the last, "ЕСЛ", for KOMMANDI.
//
// The tests are made in table order, the command field read afresh before each, because a
// command that moved the counter makes the later tests look at the landing line. The tests
// that find nothing are not made one by one: between two effects neither the counter nor
// the store changes, so every test up to the line's own command fails, and that command
// is the one that matches, if it has not been tested yet. After an effect that left the
// counter where it was, every later test fails too.
//
// The sub-step of "ЕСЛ" is the same loop started over on the next line with the test for
// "ЕСЛ" left out; "ЕСЛ" is the last test, so nothing of the step is left to do after it
// but the move past the sub-step's line. The watcher, when kWatched, is told of the step's
// own line and the sub-step's, whatever they hold, and of each line whose command runs.
template <bool kWatched, bool kFull, typename Window>
[[gnu::always_inline]] inline void performStep(Machine& m, Window& window) {
    constexpr int kSubStepTests = kCommandCount - 1;
    int32_t& counter = m.lineCounter();
    int32_t line = counter;
    int next = 0; // the first test not yet made
    int tests = kFull ? kCommandCount : kSubStepTests;
    for (;;) {
        const DecodedLine& decoded = m.PROG.decoding(line);
        const int command = decoded.command;
        if (command < next || command >= tests) {
            if (command == DecodedLine::kUndecoded) {
                m.PROG.decode(line);
                continue;
            }
            if (kWatched && next == 0)
                m.watcher->linePerformed(line);
            break;
        }
        if (kWatched)
            m.watcher->linePerformed(line);
        bool subStepDue = false;
        perform<kWatched>(
            static_cast<Command>(command), line, m, window,
            [&] { return valueOf(m, decoded, line); }, [&] { subStepDue = true; });
        if (subStepDue) {
            tests = kSubStepTests;
            next = 0;
            line = counter;
            continue;
        }
        next = command + 1;
        if (counter == line || next >= tests)
            break;
        line = counter;
    }
    if (kFull && tests == kSubStepTests) // the full step went on into the sub-step
        counter = wrappingAdd(counter, 1);
}

} // namespace zuro::step

// Random programs run through the run cycle for a bounded number of ticks, with random
// answers, clicks on "ДА" and closes of the window in between, one to three runs on the same
// machine. After every event the machine, the window and the run's state are compared with
// the reference machine; at the end of each run also every cell and every store line.
//
// The generator leans towards what breaks interpreters: every command name, jumps to the
// edges of the program and of the store, indirect operands, extreme and malformed numbers,
// empty and short lines, and now and then a program of about 32000 or 40000 lines.

#include "commands.h"
#include "cp1251.h"
#include "error.h"
#include "fake_window.h"
#include "fuzz_input.h"
#include "machine.h"
#include "reference.h"
#include "run_cycle.h"
#include "run_window.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

using zuro::RunState;

constexpr int kMaxEvents = 2000;

// What a failure report shows besides the difference: the program of the current run, and
// the line counter before the event that went wrong.
const std::vector<std::string>* currentProgram = nullptr;
int64_t counterBefore = 0;

[[noreturn]] void fail(const char* what, const std::string& got = {},
                       const std::string& expected = {}) {
    std::fprintf(stderr, "%s\n  got      %s\n  expected %s\n", what, got.c_str(), expected.c_str());
    if (currentProgram) {
        std::fprintf(stderr, "line counter before the event: %lld\nprogram:\n",
                     static_cast<long long>(counterBefore));
        for (std::size_t i = 0; i < currentProgram->size() && i < 100; ++i)
            std::fprintf(stderr, "%5zu  %s\n", i + 1,
                         zuro::cp1251ToUtf8((*currentProgram)[i]).c_str());
    }
    std::abort();
}

// The run window as a plain record of what the machine did to it; the event record is
// left off, since the state is compared after every event anyway.
struct FakeWindow : zuro::testing::RecordingWindow {
    FakeWindow() { recording = false; }
};

class Generator {
public:
    explicit Generator(FuzzedDataProvider& in) : in_(in) {}

    std::vector<std::string> program() {
        std::vector<std::string> lines;
        const int head = in_.ConsumeIntegralInRange(0, 40);
        size_ = head;
        // About one program in 256 is long: its head, empty lines up to near the store's end
        // (or past it) and a few lines there for the jumps to land on.
        int padding = 0;
        int tail = 0;
        if (in_.ConsumeIntegralInRange(0, 255) == 255) {
            const int total = in_.ConsumeBool() ? in_.ConsumeIntegralInRange(31990, 32010)
                                                : in_.ConsumeIntegralInRange(39990, 40010);
            tail = in_.ConsumeIntegralInRange(0, 8);
            padding = std::max(0, total - head - tail);
            size_ = head + padding + tail;
        }
        for (int i = 0; i < head; ++i)
            lines.push_back(line(i + 1));
        lines.resize(lines.size() + static_cast<std::size_t>(padding));
        for (int i = 0; i < tail; ++i)
            lines.push_back(line(head + padding + i + 1));
        return lines;
    }

    std::string answer() {
        switch (in_.ConsumeIntegralInRange(0, 5)) {
        case 0:
            return "";
        case 1:
        case 2:
            return number();
        case 3:
            return std::to_string(in_.ConsumeIntegral<int32_t>());
        case 4:
            return in_.ConsumeRandomLengthString(12);
        default:
            return shortText();
        }
    }

private:
    std::string line(int number) {
        const int kind = in_.ConsumeIntegralInRange(0, 15);
        if (kind <= 9)
            return commandLine(name());
        switch (kind) {
        case 10:
            return "";
        case 11:
            return shortText();
        case 12:
            return in_.ConsumeRandomLengthString(16);
        case 13:
            return "* " + in_.ConsumeRandomLengthString(8);
        case 14: {
            // A misspelt name: one byte of a real name changed.
            std::string misspelt(name());
            misspelt[in_.ConsumeIntegralInRange<std::size_t>(0, 2)] ^=
                static_cast<char>(in_.ConsumeIntegralInRange(1, 255));
            return commandLine(misspelt);
        }
        default:
            return jumpLine(number);
        }
    }

    std::string_view name() {
        return zuro::kCommandNames[in_.ConsumeIntegralInRange(0, zuro::kCommandCount - 1)].view();
    }

    std::string commandLine(std::string_view command) {
        std::string text(command);
        switch (in_.ConsumeIntegralInRange(0, 9)) {
        case 0:
            return text; // three characters
        case 1:
            return text + " "; // four
        case 2:
            return text + " \xB9"; // a mark with no cell number
        case 3:
        case 4:
            return text + " \xB9" + number();
        case 5:
            return text + static_cast<char>(in_.ConsumeIntegral<uint8_t>()) + number();
        case 6:
            return text + " " + in_.ConsumeRandomLengthString(10);
        default:
            return text + " " + number();
        }
    }

    // A jump whose operand lands on an edge: line 0, 1, the last line, the empty line after
    // it, the store's last line, just past the store, or the counter's own extremes.
    std::string jumpLine(int number) {
        const int64_t size = size_;
        const std::array<int64_t, 10> targets = {0,     1,     size,      size + 1,  31999,
                                                 32000, 32001, INT32_MAX, INT32_MIN, -1};
        const int64_t target = targets[in_.ConsumeIntegralInRange<std::size_t>(0, 9)];
        const bool up = in_.ConsumeBool();
        const int64_t distance = up ? number - target : target - number;
        const auto operand = static_cast<int32_t>(static_cast<uint32_t>(distance));
        return std::string(zuro::kCommandNames[up ? 0 : 1].view()) + " " + std::to_string(operand);
    }

    std::string shortText() {
        static constexpr std::string_view kAlphabet = "\xC2\xC5\xC8\xCF\xD0\xCD\xB9 0$-x";
        std::string text;
        const int length = in_.ConsumeIntegralInRange(1, 4);
        for (int i = 0; i < length; ++i)
            text += kAlphabet[in_.ConsumeIntegralInRange<std::size_t>(0, kAlphabet.size() - 1)];
        return text;
    }

    int64_t value() {
        static constexpr std::array<int64_t, 17> kEdges = {0,
                                                           1,
                                                           -1,
                                                           2,
                                                           31999,
                                                           32000,
                                                           32001,
                                                           -32000,
                                                           -32001,
                                                           65535,
                                                           65536,
                                                           INT32_MAX,
                                                           INT32_MIN,
                                                           INT32_MAX - 1,
                                                           INT32_MIN + 1,
                                                           2147483648LL,
                                                           -2147483649LL};
        switch (in_.ConsumeIntegralInRange(0, 3)) {
        case 0:
            return in_.ConsumeIntegralInRange(-40, 40);
        case 1:
            return kEdges[in_.ConsumeIntegralInRange<std::size_t>(0, kEdges.size() - 1)];
        case 2:
            return in_.ConsumeIntegralInRange(0, 32002);
        default:
            return in_.ConsumeIntegral<int32_t>();
        }
    }

    static std::string hex(uint64_t magnitude, bool upper) {
        char buffer[24];
        std::snprintf(buffer, sizeof buffer, upper ? "%llX" : "%llx",
                      static_cast<unsigned long long>(magnitude));
        return buffer;
    }

    // An operand text for a value, in any of the spellings the syntax allows, now and then
    // broken on purpose.
    std::string number() {
        const int64_t v = value();
        const bool negative = v < 0;
        const uint64_t magnitude = negative ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
        std::string digits;
        std::string sign = negative ? "-" : (in_.ConsumeIntegralInRange(0, 7) == 0 ? "+" : "");
        switch (in_.ConsumeIntegralInRange(0, 7)) {
        case 0:
            digits = "$" + hex(magnitude, in_.ConsumeBool());
            break;
        case 1:
            digits = (in_.ConsumeBool() ? "0x" : "0X") + hex(magnitude, in_.ConsumeBool());
            break;
        case 2:
            digits = (in_.ConsumeBool() ? "x" : "X") + hex(magnitude, in_.ConsumeBool());
            break;
        case 3:
            // The 32-bit pattern of a negative value, written without a sign.
            sign.clear();
            digits = "$" + hex(static_cast<uint32_t>(v), true);
            break;
        case 4:
            digits = std::string(in_.ConsumeIntegralInRange(1, 3), '0') + std::to_string(magnitude);
            break;
        default:
            digits = std::to_string(magnitude);
            break;
        }
        std::string text =
            std::string(in_.ConsumeIntegralInRange(0, 7) == 0 ? 2 : 0, ' ') + sign + digits;
        switch (in_.ConsumeIntegralInRange(0, 15)) {
        case 0:
            return text + " ";
        case 1:
            return text + static_cast<char>(in_.ConsumeIntegral<uint8_t>());
        case 2:
            return sign + sign + digits;
        case 3:
            return "";
        default:
            return text;
        }
    }

    FuzzedDataProvider& in_;
    int size_ = 0;
};

// The run's state as the reference's window and flags imply it.
RunState expectedState(const zuro::reference::Machine& ref) {
    const std::optional<RunState> state = zuro::fuzzing::stateOf(ref);
    if (!state)
        fail("the reference stopped without the panel or the end");
    return *state;
}

class Check {
public:
    Check(zuro::Machine& machine, FakeWindow& window, zuro::RunCycle& cycle,
          zuro::reference::Machine& ref)
        : machine_(machine), window_(window), cycle_(cycle), ref_(ref) {}

    // Performs one event on both machines and compares the failure and the state after it.
    template <typename Real, typename Expected> void event(Real real, Expected expected) {
        counterBefore = ref_.cells[0];
        std::string realFailure;
        std::string expectedFailure;
        try {
            real();
        } catch (const zuro::ZuroError& error) {
            realFailure = error.what();
            if (realFailure.empty())
                fail("a failure without a message");
        }
        try {
            expected();
        } catch (const zuro::reference::Failure& failure) {
            // Read as a C string, as the error box and the terminal take it: a NUL byte in
            // the operand or the answer ends the message there.
            expectedFailure = failure.message.substr(0, failure.message.find('\0'));
        }
        if (realFailure != expectedFailure)
            fail("failure differs", realFailure, expectedFailure);
        quick();
    }

    // What every event may change, compared cheaply.
    void quick() {
        same("AKK", machine_.AKK, ref_.akk);
        same("line counter", machine_.lineCounter(), ref_.cells[0]);
        same("DLINA", machine_.DLINA, ref_.dlina);
        same("random state", static_cast<int64_t>(machine_.randomState), ref_.random);
        same("ticks due", cycle_.ticksDue(), ref_.timer);
        const zuro::RunOutput& output = cycle_.output();
        same("panel", output.panelShown(), ref_.panel);
        same("panel heard", window_.panelVisible, ref_.panel);
        same("entry", output.entry(), ref_.entry);
        if (ref_.panel)
            same("prompt", output.prompt(), ref_.prompt);
        same("output lines kept", output.lines().size(), ref_.output.size());
        same("output lines", window_.output.size(), ref_.output.size());
        if (!ref_.output.empty())
            same("last output line", window_.output.back(), ref_.output.back());
        const RunState state = cycle_.state();
        same("run state", static_cast<int>(state), static_cast<int>(expectedState(ref_)));
        if ((state == RunState::Ended || state == RunState::EndedPanelShown) &&
            window_.output.back() != zuro::kEndMessage.view())
            fail("an ended run whose last output line is not the end message");
    }

    // Notes the store lines a run start may have written.
    void loaded(std::size_t programLines) {
        lastWritten_ = std::max(lastWritten_, static_cast<int32_t>(std::min<std::size_t>(
                                                  programLines + 1, zuro::kStoreLines)));
    }

    int32_t lastWritten() const { return lastWritten_; }

    // Everything, at the end of an input.
    void full() {
        quick();
        if (window_.output != ref_.output)
            fail("output heard differs");
        const auto& kept = cycle_.output().lines();
        if (!std::equal(kept.begin(), kept.end(), ref_.output.begin(), ref_.output.end()))
            fail("output area differs");
        if (const int64_t cell = ref_.firstOtherCell(machine_.PAMYAT.data()); cell >= 0)
            fail("cell differs", std::to_string(machine_.PAMYAT[static_cast<std::size_t>(cell)]),
                 std::to_string(ref_.cells[static_cast<std::size_t>(cell)]));
        if (const int64_t n = ref_.firstOtherLine(machine_.PROG.lines(), lastWritten_ + 2); n >= 0)
            fail("store line differs", machine_.PROG[static_cast<std::size_t>(n)],
                 std::string(ref_.line(n)));
    }

private:
    template <typename A, typename B> static void same(const char* what, const A& a, const B& b) {
        if (!(a == b)) {
            if constexpr (std::is_arithmetic_v<A>)
                fail(what, std::to_string(a), std::to_string(b));
            else
                fail(what, std::string(a), std::string(b));
        }
    }

    zuro::Machine& machine_;
    FakeWindow& window_;
    zuro::RunCycle& cycle_;
    zuro::reference::Machine& ref_;
    int32_t lastWritten_ = 0;
};

// The machine lives for the whole fuzzing process, as it does in the editor, but each input
// starts it zeroed so that every input can be replayed on its own.
zuro::Machine& freshMachine(int32_t linesWritten) {
    static const auto machine = std::make_unique<zuro::Machine>();
    for (int32_t n = 1; n <= linesWritten; ++n)
        machine->PROG.write(n, {});
    machine->PAMYAT.fill(0);
    machine->AKK = 0;
    machine->DLINA = 0;
    machine->randomState = 0;
    return *machine;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Without a written program every program is generated from the driving bytes.
    const zuro::fuzzing::DrivenInput input = zuro::fuzzing::splitInput(data, size);
    FuzzedDataProvider in(input.data, input.size);
    Generator generate(in);
    static int32_t linesWritten = 0; // by the input before
    zuro::Machine& machine = freshMachine(linesWritten);
    FakeWindow window;
    uint32_t seed = 0;
    zuro::RunCycle cycle(machine, window, [&seed] { return seed; });
    zuro::reference::Machine ref;
    Check check(machine, window, cycle, ref);

    int events = 0;
    const int runs = in.ConsumeIntegralInRange(1, 3);
    for (int run = 0; run < runs && events < kMaxEvents; ++run) {
        window.editor = run == 0 && input.program ? *input.program : generate.program();
        seed = in.ConsumeIntegral<uint32_t>();
        currentProgram = &window.editor;
        check.loaded(window.editor.size());
        check.event([&] { cycle.runStart(window.editor); },
                    [&] { ref.start(window.editor, seed); });

        bool closed = false;
        while (!closed && events < kMaxEvents) {
            ++events;
            const RunState state = cycle.state();
            const int action = in.ConsumeIntegralInRange(0, 31);
            if (cycle.output().panelShown() && action == 27) {
                // The system's close key, the only way out while the panel covers the output
                // area: the panel stays up, with its prompt and entry, into the next run.
                check.event([&] { cycle.stop(); }, [&] { ref.stop(); });
                closed = true;
            } else if (state == RunState::WaitingForInput ||
                       (cycle.output().panelShown() && action >= 28)) {
                // A click on "ДА" with whatever stands in the entry field.
                const std::string answer = generate.answer();
                cycle.output().setEntry(answer);
                ref.entry = answer;
                check.event([&] { cycle.inputAnswer(); }, [&] { ref.answer(); });
            } else if (state == RunState::Ended || state == RunState::NotRunning ||
                       state == RunState::EndedPanelShown || action == 31) {
                // A click on the output area closes the window, which stops the run.
                check.event([&] { cycle.stop(); }, [&] { ref.stop(); });
                closed = true;
            } else if (action % 2 == 0) {
                check.event([&] { cycle.tick(); }, [&] { ref.tick(); });
            } else {
                // The headless runs' batch loop, one tick long, so that it is checked after
                // every tick as well.
                check.event([&] { cycle.tickMany(1); }, [&] { ref.tick(); });
            }
        }
        if (window.output != ref.output)
            fail("output area differs");
    }
    check.full();
    linesWritten = check.lastWritten();
    return 0;
}

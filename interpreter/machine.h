#pragma once

#include "commands.h"
#include "cp1251.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

inline constexpr int32_t kStoreLines = 32000;                  // program store lines 1 to 32000
inline constexpr int32_t kCellCount = 32001;                   // memory cells 0 to 32000
inline constexpr char kIndirectMark = static_cast<char>(0xB9); // "№" at character 5

// Told which lines a step performs and which cells it writes, for the run window's step
// back and its view of the machine. A machine without one pays a test or two per step.
class StepWatcher {
public:
    // The step performs the line the counter designates: the line it starts on and the
    // line of the sub-step of "ЕСЛ", whatever they hold, and a line a command moved the
    // counter to when its command runs in the same step.
    virtual void linePerformed(int32_t line) = 0;
    // "ПЕР" is about to write the cell, which holds oldValue.
    virtual void cellWriting(int32_t cell, int32_t oldValue) = 0;

protected:
    ~StepWatcher() = default;
};

// A store line as the step reads it, worked out from its text once: the command its first
// three characters name and, for a command that reads a value, where the value comes from.
// A cell is read, and its number checked, only when the line is performed; a conversion
// failure too is raised only then, from the line's text.
struct DecodedLine {
    enum class Value : uint8_t {
        None,   // the command reads no value, or the line names no command
        Direct, // the integer written from character 5 on, in `number`
        Cell,   // the contents of cell `number`, written after "№"
        Fault,  // the operand is no integer: performing the line raises the conversion error
    };
    static constexpr uint8_t kUndecoded = 0xFF;

    uint8_t command = kUndecoded; // position in kCommands, or kCommandCount for none
    Value value = Value::None;
    int32_t number = 0;
};

static_assert(sizeof(DecodedLine) == 8, "the store's decoding grows with every line");

// The program store, lines 1 to 32000, with the decoding of each line kept beside it.
// Every write goes through write(), which drops the line's decoding when its text changes,
// so none is stale; a line is decoded again when the step next reads it.
class ProgramStore {
public:
    // Store line n, 0 to 32000; the unused slot 0 is always empty.
    const std::string& operator[](std::size_t n) const { return lines_[n]; }
    const std::vector<std::string>& lines() const { return lines_; }

    // Store line n, 1 to 32000, becomes `text`.
    void write(int32_t n, std::string text);

    // Store line n; a number outside 1..32000 reads as an empty line.
    std::string_view line(int32_t n) const {
        return isStoreLine(n) ? std::string_view(lines_[n]) : std::string_view();
    }

    // Line n as the step reads it, undecoded (command kUndecoded) when it has not been read
    // since its last write; a number outside 1..32000 names no command. Slot 0, always
    // empty, decodes as naming none, which spares the step a comparison.
    const DecodedLine& decoding(int32_t n) const {
        return static_cast<uint32_t>(n) <= kStoreLines ? decoded_[static_cast<std::size_t>(n)]
                                                       : kOutside;
    }

    // Line n as the step reads it, decoded now if it was not; n in 0..32000.
    const DecodedLine& decode(int32_t n);

private:
    static bool isStoreLine(int32_t n) { return n >= 1 && n <= kStoreLines; }
    static constexpr DecodedLine kOutside{kCommandCount, DecodedLine::Value::None, 0};

    std::vector<std::string> lines_ = std::vector<std::string>(kStoreLines + 1);
    // Eight bytes a line, whatever its length: a decoded integer or a cell number, never a
    // copy of the text.
    std::vector<DecodedLine> decoded_ = std::vector<DecodedLine>(kStoreLines + 1);
};

// The whole state of the ЗУРО machine. A program keeps one for the life of the process, so
// cells and store lines carry over from run to run; a run resets only AKK and the counter.
struct Machine {
    ProgramStore PROG;
    int32_t DLINA = 0;                        // store lines written by the last run start
    int32_t AKK = 0;                          // the accumulator
    std::array<int32_t, kCellCount> PAMYAT{}; // cell 0 is the line counter
    uint32_t randomState = 0;                 // the generator's S, seeded at each run start
    StepWatcher* watcher = nullptr;           // not part of the state: who is told of steps

    // The line counter is cell 0: every read and write of it goes through here.
    int32_t& lineCounter() { return PAMYAT[0]; }
    int32_t lineCounter() const { return PAMYAT[0]; }

    // Store line n; a number outside 1..32000 reads as an empty line.
    std::string_view line(int32_t n) const { return PROG.line(n); }

    // Characters 1 to 3 of line n (fewer when the line is shorter, so they match no command).
    std::string_view KOD(int32_t n) const { return line(n).substr(0, 3); }

    // Characters k to the end of line n (1-based), empty when the line is shorter than k.
    std::string_view TEKST(int32_t n, std::size_t k) const {
        const std::string_view text = line(n);
        return text.size() >= k ? text.substr(k - 1) : std::string_view();
    }

    // The operand value of line n: the integer from character 5, or, after "№", the contents
    // of the cell whose number stands from character 6.
    int32_t ZNACH(int32_t n) const;

    // Cell i; throws "Range check error" for a number outside 0..32000.
    int32_t& cell(int32_t i) {
        checkCell(i);
        return PAMYAT[static_cast<std::size_t>(i)];
    }
    int32_t cell(int32_t i) const {
        checkCell(i);
        return PAMYAT[static_cast<std::size_t>(i)];
    }

    // One draw of "РАЗ": advances S and yields the high half of range × S.
    uint32_t random(uint32_t range) {
        randomState = randomState * 134775813u + 1u;
        return static_cast<uint32_t>((static_cast<uint64_t>(range) * randomState) >> 32);
    }

private:
    static void checkCell(int32_t i) {
        if (i < 0 || i >= kCellCount) [[unlikely]]
            rangeCheckError();
    }
    [[noreturn]] static void rangeCheckError();
};

} // namespace zuro

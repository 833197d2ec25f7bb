#pragma once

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

// The whole state of the ЗУРО machine. A program keeps one for the life of the process, so
// cells and store lines carry over from run to run; a run resets only AKK and the counter.
struct Machine {
    std::vector<std::string> PROG = std::vector<std::string>(kStoreLines + 1); // [0] unused
    int32_t DLINA = 0;                        // store lines written by the last run start
    int32_t AKK = 0;                          // the accumulator
    std::array<int32_t, kCellCount> PAMYAT{}; // cell 0 is the line counter
    uint32_t randomState = 0;                 // the generator's S, seeded at each run start
    StepWatcher* watcher = nullptr;           // not part of the state: who is told of steps

    // The line counter is cell 0: every read and write of it goes through here.
    int32_t& lineCounter() { return PAMYAT[0]; }
    int32_t lineCounter() const { return PAMYAT[0]; }

    // Store line n; a number outside 1..32000 reads as an empty line.
    std::string_view line(int32_t n) const {
        return n >= 1 && n <= kStoreLines ? std::string_view(PROG[n]) : std::string_view();
    }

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
    int32_t& cell(int32_t i);
    int32_t cell(int32_t i) const;

    // One draw of "РАЗ": advances S and yields the high half of range × S.
    uint32_t random(uint32_t range);
};

} // namespace zuro

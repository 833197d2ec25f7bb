#pragma once

// Second, deliberately plain implementations of what the fuzz targets check the interpreter
// against. They are written from the language's rules, not from the interpreter's code: a
// different shape (digit strings instead of accumulation, a sparse store, explicit 64-bit
// arithmetic) so that a slip in one is not repeated in the other.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuro::reference {

// A failure of the reference machine: the exact text the user would read.
struct Failure {
    std::string message;
};

// Windows-1251 to UTF-8 through the C library's iconv; byte 0x98, which the code page
// leaves unassigned, is carried as U+0098.
std::string toUtf8(std::string_view cp1251);

// The integer written in a text, or nothing when the text breaks the syntax.
std::optional<int32_t> parseInteger(std::string_view text);

// The conversion error's text for a text that is not an integer.
std::string notAnIntegerMessage(std::string_view text);

// The integer or a Failure carrying the conversion error.
int32_t integerOrFailure(std::string_view text);

// Program-file bytes to the editor's text: the part before the first NUL, with every
// CR LF, lone CR and lone LF made one "\n".
std::string normalise(std::string_view bytes);

// The program lines of an editor text.
std::vector<std::string> lines(std::string_view text);

// The text with CR LF breaks, as a program file holds it.
std::string withCrLf(std::string_view text);

// The machine and run cycle, one field per piece of state the window or the user sees.
class Machine {
public:
    static constexpr int32_t kStore = 32000;
    static constexpr int32_t kCells = 32001;

    Machine() : cells(kCells, 0) {}

    // Run start with the editor's lines and a seed.
    void start(const std::vector<std::string>& editor, uint32_t seed);
    // One tick; throws Failure when the step fails.
    void tick();
    // A click on "ДА" with the entry field's text; throws Failure for a rejected answer.
    void answer();
    // The window closes.
    void stop();

    std::string_view line(int64_t n) const;

    // The first cell, and the first store line, where another machine differs from this
    // one, or -1. Kept here, outside the fuzz targets' coverage, because the whole-machine
    // comparisons would otherwise swamp the fuzzer with traced comparisons.
    int64_t firstOtherCell(const int32_t* other) const;
    // Store lines 1 to `last` only: a run start writes no line above the one after the
    // program it loads, and nothing else writes the store.
    int64_t firstOtherLine(const std::vector<std::string>& otherStore, int32_t last) const;

    std::map<int32_t, std::string> store; // lines written by any run, 1..32000
    std::vector<int32_t> cells;
    int32_t dlina = 0;
    int32_t akk = 0;
    uint32_t random = 0;

    // The window as the run sees it.
    std::vector<std::string> output;
    bool timer = false;
    bool panel = false;
    std::string prompt;
    std::string entry;
    bool started = false;
    bool ended = false;

private:
    void step(bool withConditional);
    int32_t value(int32_t n) const;
    int32_t& cellAt(int64_t i);
};

} // namespace zuro::reference

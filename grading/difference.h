#pragma once

#include "task_file.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

// The first line where the output differs from the expected lines under the comparison:
// its number (1-based) and both sides, a missing line as nullopt. `nonBlankLinesCut` says
// that lines holding more than blanks follow the output given.
struct Difference {
    std::size_t line = 0;
    std::optional<std::string> expected;
    std::optional<std::string> got;
};
std::optional<Difference> firstDifference(const std::vector<std::string>& expected,
                                          const std::vector<std::string>& output,
                                          Comparison comparison, bool nonBlankLinesCut = false);

// firstDifference on lines that come one by one, in Windows-1251, keeping none of them but
// the first that differs: what a case compares its output area with. `got` is cut to
// `keptBytes`.
class OutputComparison {
public:
    OutputComparison(const std::vector<std::string>& expected, Comparison comparison,
                     std::size_t keptBytes);

    void add(std::string_view line);
    void clear();
    // UTF-8.
    std::optional<Difference> difference() const;
    // The length of the differing line, however much of it `got` keeps.
    std::size_t gotCharacters() const { return gotCharacters_; }

private:
    std::string_view compared(std::string_view line) const;

    Comparison comparison_;
    std::size_t keptBytes_;
    std::vector<std::string> want_; // Windows-1251, as the comparison sees them
    uint64_t lines_ = 0;
    uint64_t counted_ = 0; // the lines the comparison sees: under "trim" up to the last non-empty
    std::optional<uint64_t> mismatch_;
    std::string mismatchGot_;
    std::size_t gotCharacters_ = 0;
};

} // namespace zuro

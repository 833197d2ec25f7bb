#pragma once

#include "task_file.h"

#include <cstddef>
#include <optional>
#include <string>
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

} // namespace zuro

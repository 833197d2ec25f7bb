#include "difference.h"

#include <algorithm>

namespace zuro {

namespace {

// The lines as the comparison sees them; trailing empty lines count when more than blanks
// follow them.
std::vector<std::string> compared(const std::vector<std::string>& lines, Comparison comparison,
                                  bool nonBlankLinesCut) {
    if (comparison == Comparison::Exact)
        return lines;
    std::vector<std::string> trimmed;
    trimmed.reserve(lines.size());
    for (const std::string& line : lines)
        trimmed.push_back(line.substr(0, line.find_last_not_of(" \t") + 1));
    while (!nonBlankLinesCut && !trimmed.empty() && trimmed.back().empty())
        trimmed.pop_back();
    return trimmed;
}

} // namespace

std::optional<Difference> firstDifference(const std::vector<std::string>& expected,
                                          const std::vector<std::string>& output,
                                          Comparison comparison, bool nonBlankLinesCut) {
    const std::vector<std::string> want = compared(expected, comparison, false);
    const std::vector<std::string> got = compared(output, comparison, nonBlankLinesCut);
    const std::size_t common = std::min(want.size(), got.size());
    std::size_t i = 0;
    while (i < common && want[i] == got[i])
        ++i;
    if (i == want.size() && i == got.size())
        return std::nullopt;
    Difference difference{i + 1, std::nullopt, std::nullopt};
    if (i < want.size())
        difference.expected = want[i];
    if (i < got.size())
        difference.got = got[i];
    return difference;
}

} // namespace zuro

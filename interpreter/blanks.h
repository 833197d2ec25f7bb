#pragma once

#include <string_view>

namespace zuro {

// A blank is a space or a tab: what a "trim" comparison drops at the end of a line, and
// what lint finds before a command's name.
inline constexpr std::string_view kBlanks = " \t";

constexpr bool isBlank(char c) {
    return kBlanks.find(c) != std::string_view::npos;
}

constexpr std::string_view withoutTrailingBlanks(std::string_view line) {
    return line.substr(0, line.find_last_not_of(kBlanks) + 1);
}

} // namespace zuro

#include "code_points.h"

namespace zuro {

std::u32string codePointsOf(std::string_view text) {
    std::u32string result;
    eachCodePoint(text, [&result](char32_t code, std::string_view) { result += code; });
    return result;
}

} // namespace zuro

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zuro {

namespace detail {
// The whole syntax, with its checks and its error.
int32_t textToIntegerInFull(std::string_view text);
} // namespace detail

// The integer written in an operand, a cell number or an answer: leading spaces, at most one
// sign, then decimal digits or a hexadecimal number after "$", "x", "X", "0x" or "0X", and
// nothing after the last digit. Throws ZuroError "'TEXT' is not a valid integer value".
//
// Nearly every operand is a short plain decimal; up to nine digits cannot leave the range,
// so they are read here, inline in the step, and everything else goes the full way.
inline int32_t textToInteger(std::string_view text) {
    if (!text.empty() && text.size() <= 9) {
        uint32_t value = 0;
        std::size_t i = 0;
        for (; i < text.size(); ++i) {
            const unsigned digit = static_cast<unsigned char>(text[i]) - unsigned{'0'};
            if (digit > 9)
                break;
            value = value * 10 + digit;
        }
        if (i == text.size())
            return static_cast<int32_t>(value);
    }
    return detail::textToIntegerInFull(text);
}

// The same syntax without the error: nothing when the text breaks it.
std::optional<int32_t> integerIn(std::string_view text);

// Plain decimal, "-" for negative values.
std::string integerToText(int32_t value);

} // namespace zuro

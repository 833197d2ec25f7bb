#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zuro {

namespace detail {
// The whole syntax, with its checks; the first throws its error.
int32_t textToIntegerInFull(std::string_view text);
std::optional<int32_t> integerInFull(std::string_view text);

// Nearly every operand is a short plain decimal; up to nine digits cannot leave the range,
// so they are read inline, and everything else goes the full way.
inline std::optional<int32_t> shortDecimal(std::string_view text) {
    if (text.empty() || text.size() > 9)
        return std::nullopt;
    uint32_t value = 0;
    for (const char c : text) {
        const unsigned digit = static_cast<unsigned char>(c) - unsigned{'0'};
        if (digit > 9)
            return std::nullopt;
        value = value * 10 + digit;
    }
    return static_cast<int32_t>(value);
}
} // namespace detail

// The integer written in an operand, a cell number or an answer: leading spaces, at most one
// sign, then decimal digits or a hexadecimal number after "$", "x", "X", "0x" or "0X", and
// nothing after the last digit. Throws ZuroError "'TEXT' is not a valid integer value".
inline int32_t textToInteger(std::string_view text) {
    if (const std::optional<int32_t> value = detail::shortDecimal(text))
        return *value;
    return detail::textToIntegerInFull(text);
}

// The same syntax without the error: nothing when the text breaks it.
inline std::optional<int32_t> integerIn(std::string_view text) {
    if (const std::optional<int32_t> value = detail::shortDecimal(text))
        return value;
    return detail::integerInFull(text);
}

// Plain decimal, "-" for negative values.
std::string integerToText(int32_t value);

// The same digits held in place, for a line that is printed and gone: no string is made.
class IntegerDigits {
public:
    explicit IntegerDigits(int32_t value)
        : size_(static_cast<std::size_t>(std::to_chars(chars_, chars_ + sizeof chars_, value).ptr -
                                         chars_)) {}
    std::string_view view() const { return {chars_, size_}; }

private:
    char chars_[11]; // "-2147483648"
    std::size_t size_;
};

} // namespace zuro

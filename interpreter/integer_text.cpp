/*
 * Reads the integers that the header's inline short-decimal path hands on: spaced, signed,
 * hexadecimal, long or malformed text. One parser does the work and returns nothing at the first
 * breach of the syntax or range; the throwing entry wraps it and quotes the text in its error.
 */
#include "integer_text.h"

#include "cp1251.h"
#include "error.h"

namespace zuro {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

[[noreturn]] void notAnInteger(std::string_view text) {
    throw ZuroError("'" + cp1251ToUtf8(text) + "' is not a valid integer value");
}

} // namespace

std::optional<int32_t> detail::integerInFull(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    // No digits follow: the text was empty, only spaces, a lone sign or a bare prefix such as "$"
    // or "0x".
    if (i == text.size())
        return std::nullopt;

    // Accumulated in 64 bits: a decimal beyond 2147483648 or a ninth significant hex digit
    // is caught before it could wrap.
    uint64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        const int digit =
            hex ? hexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (digit < 0)
            return std::nullopt;
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<uint64_t>(digit);
        // Tested after each digit, so the next multiplication starts from at most 32 bits.
        if (magnitude > (hex ? 0xFFFFFFFFull : 2147483648ull))
            return std::nullopt;
    }
    // Hexadecimal gives a 32-bit pattern, not a magnitude: "$FFFFFFFF" is -1 and "-$FFFFFFFF" is
    // 1.
    if (hex) {
        const auto pattern = static_cast<uint32_t>(magnitude);
        return static_cast<int32_t>(negative ? 0u - pattern : pattern);
    }
    // 2147483648 passed the loop because it is valid after a minus sign, and only there.
    if (!negative && magnitude > 2147483647ull)
        return std::nullopt;
    // Negated unsigned, since 2147483648 does not fit int32_t and negating it there would
    // overflow.
    return negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(magnitude))
                    : static_cast<int32_t>(magnitude);
}

int32_t detail::textToIntegerInFull(std::string_view text) {
    if (const std::optional<int32_t> value = integerInFull(text))
        return *value;
    notAnInteger(text);
}

std::string integerToText(int32_t value) {
    return std::string(IntegerDigits(value).view());
}

} // namespace zuro

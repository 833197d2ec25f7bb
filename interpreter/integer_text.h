#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zuro {

// The integer written in an operand, a cell number or an answer: leading spaces, at most one
// sign, then decimal digits or a hexadecimal number after "$", "x", "X", "0x" or "0X", and
// nothing after the last digit. Throws ZuroError "'TEXT' is not a valid integer value".
int32_t textToInteger(std::string_view text);

// Plain decimal, "-" for negative values.
std::string integerToText(int32_t value);

} // namespace zuro

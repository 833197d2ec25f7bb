#pragma once

#include <string>

namespace zuro {

struct Machine;

// One line of zuro-run's --trace, written before each step: the line the step works on,
// its text and the accumulator, in UTF-8.
std::string traceLine(const Machine& machine);

} // namespace zuro

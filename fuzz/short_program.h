#pragma once

// Short programs for the targets that drive runs tick by tick: lines of every command, with
// operands near the program's size and the store's edges, so that jumps land inside and
// outside the program and «ПЕР» writes the counter too. Two bytes make a line, so that a
// short input already holds a program that runs.

#include "commands.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

namespace zuro::fuzzing {

inline std::string shortProgramLine(FuzzedDataProvider& in) {
    const int kind = in.ConsumeIntegralInRange(0, 19);
    const int operand = in.ConsumeIntegral<uint8_t>();
    if (kind == 19)
        return "";
    if (kind == 18)
        return "* " + std::to_string(operand);
    std::string line(kCommandNames[kind % kCommandCount].view());
    const int value = operand / 5;
    switch (operand % 5) {
    case 0:
        return line;
    case 1:
        return line + " \xB9" + std::to_string(-1 + value % 14);
    case 2:
        return line + " " + std::to_string(32000 + value % 3);
    default:
        return line + " " + std::to_string(-3 + value % 16);
    }
}

inline std::vector<std::string> shortProgram(FuzzedDataProvider& in) {
    std::vector<std::string> lines(static_cast<std::size_t>(in.ConsumeIntegralInRange(0, 12)));
    for (std::string& line : lines)
        line = shortProgramLine(in);
    return lines;
}

} // namespace zuro::fuzzing

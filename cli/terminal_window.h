#pragma once

#include "headless_window.h"

#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace zuro {

// Standard output could not be written (a full disk, a closed descriptor).
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The run window of a terminal: appended lines go to standard output as UTF-8, or, with
// --final, are kept as the output area holds them and printed when the run is over.
class TerminalWindow final : public HeadlessWindow {
public:
    TerminalWindow(std::FILE* output, bool final) : output_(output), final_(final) {}

    // Prints the output area's lines (--final).
    void printOutputArea();

    void appendLine(std::string_view line) override;
    // Streaming leaves the end message out: the program's output is what a script reads.
    void appendEndMessage() override;
    void clearOutput() override { outputArea_.clear(); }

private:
    void write(std::string_view utf8Line);

    std::FILE* output_;
    bool final_;
    std::vector<std::string> outputArea_;
};

} // namespace zuro

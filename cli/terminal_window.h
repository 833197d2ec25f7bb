#pragma once

#include "run_output.h"
#include "run_window.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace zuro {

// Standard output could not be written (a full disk, a closed descriptor).
class OutputError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The run window of a terminal: appended lines go to the output descriptor as UTF-8,
// through a buffer of its own, or, with --final, the run's output area is printed when the
// run is over. Throws OutputError when the output cannot be written.
class TerminalWindow final : public RunWindow {
public:
    TerminalWindow(int outputDescriptor, bool final);

    // Prints the output area's lines, the end message among them (--final).
    void printOutputArea(const RunOutput& output);

    // Writes out what the buffer holds: before anything else is written to the terminal.
    void flush();

    // Streaming leaves the end message out: the program's output is what a script reads.
    void appendLine(std::string_view line) override;

private:
    // Lines go out in large writes: a write per line costs more than the step that printed
    // it, and a pipe takes 64 KiB at a time.
    static constexpr std::size_t kBufferSize = 1 << 16;
    void write(std::string_view cp1251Line);
    void convert(std::string_view cp1251);

    int output_;
    bool final_;
    std::size_t buffered_ = 0;
    std::array<char, kBufferSize> buffer_;
};

} // namespace zuro

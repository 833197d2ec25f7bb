/*
 * Sends a run's lines straight to the output, or collects them and prints them on request, as the
 * flag given at construction says. Lines arrive in Windows-1251 and are converted just before
 * writing; a failed write or flush throws.
 */
#include "terminal_window.h"

#include "cp1251.h"

#include <cerrno>
#include <cstring>

namespace zuro {

namespace {

// Lines go out in large writes: a write per line costs more than the step that printed it.
constexpr std::size_t kOutputBuffer = 1 << 16;

} // namespace

TerminalWindow::TerminalWindow(std::FILE* output, bool final) : output_(output), final_(final) {
    // Has to precede the first write: a stream's buffer can only be set before it is used.
    std::setvbuf(output_, nullptr, _IOFBF, kOutputBuffer);
}

void TerminalWindow::write(std::string_view utf8Line) {
    if (std::fwrite(utf8Line.data(), 1, utf8Line.size(), output_) != utf8Line.size() ||
        std::fputc('\n', output_) == EOF)
        throw OutputError(std::strerror(errno));
}

void TerminalWindow::flush() {
    if (std::fflush(output_) != 0)
        throw OutputError(std::strerror(errno));
}

void TerminalWindow::appendLine(std::string_view line) {
    if (!final_) {
        write(cp1251ToUtf8(line));
        return;
    }
    if (outputArea_.size() == kKeptLines)
        outputArea_.pop_front();
    outputArea_.emplace_back(line);
}

void TerminalWindow::appendEndMessage() {
    ended_ = true;
}

void TerminalWindow::printOutputArea() {
    for (const std::string& line : outputArea_)
        write(cp1251ToUtf8(line));
    if (ended_)
        write(cp1251ToUtf8(kEndMessage.view()));
    // The next run shows an end message only if it earns its own.
    ended_ = false;
}

} // namespace zuro

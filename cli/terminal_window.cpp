#include "terminal_window.h"

#include "cp1251.h"

#include <cerrno>
#include <cstring>

namespace zuro {

void TerminalWindow::write(std::string_view utf8Line) {
    if (std::fwrite(utf8Line.data(), 1, utf8Line.size(), output_) != utf8Line.size() ||
        std::fputc('\n', output_) == EOF || std::fflush(output_) != 0)
        throw OutputError(std::strerror(errno));
}

void TerminalWindow::appendLine(std::string_view line) {
    if (final_)
        outputArea_.emplace_back(line);
    else
        write(cp1251ToUtf8(line));
}

void TerminalWindow::appendEndMessage() {
    if (final_)
        outputArea_.emplace_back(kEndMessage.view());
}

void TerminalWindow::printOutputArea() {
    for (const std::string& line : outputArea_)
        write(cp1251ToUtf8(line));
}

} // namespace zuro

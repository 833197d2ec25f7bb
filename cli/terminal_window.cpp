/*
 * Writes a program's CP1251 output lines as UTF-8 to a file descriptor through a fixed buffer.
 * Lines gather there until room runs out or flush() is called, so the last ones need a final
 * flush().
 */
#include "terminal_window.h"

#include "cp1251.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zuro {

TerminalWindow::TerminalWindow(int outputDescriptor, bool final)
    : output_(outputDescriptor), final_(final) {}

void TerminalWindow::convert(std::string_view cp1251) {
    // A character's UTF-8 is copied four bytes at a time, padding included; the caller
    // has made room for that.
    char* out = buffer_.data() + buffered_;
    for (const char byte : cp1251) {
        // The cast keeps bytes from 0x80 up from becoming negative indexes.
        const Utf8OfByte& utf8 = kUtf8OfCp1251[static_cast<unsigned char>(byte)];
        std::memcpy(out, utf8.bytes.data(), sizeof utf8.bytes);
        out += utf8.size;
    }
    buffered_ = static_cast<std::size_t>(out - buffer_.data());
}

void TerminalWindow::write(std::string_view cp1251Line) {
    constexpr std::size_t kWidest = sizeof(Utf8OfByte::bytes);
    const auto fits = [this](std::string_view part) {
        // Assumes the widest characters plus the line feed: ten characters need 41 bytes.
        return kBufferSize - buffered_ >= part.size() * kWidest + 1;
    };
    if (!fits(cp1251Line))
        flush();
    // A line longer than the buffer goes out in pieces.
    constexpr std::size_t kPiece = kBufferSize / kWidest - 1;
    // The buffer is empty on each pass, so a piece always fits.
    while (!fits(cp1251Line)) {
        convert(cp1251Line.substr(0, kPiece));
        flush();
        cp1251Line.remove_prefix(kPiece);
    }
    convert(cp1251Line);
    buffer_[buffered_++] = '\n';
}

void TerminalWindow::flush() {
    std::size_t written = 0;
    // write() may accept only part of the data, so the rest is sent again from where it stopped.
    while (written < buffered_) {
        const ssize_t result = ::write(output_, buffer_.data() + written, buffered_ - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0) {
            // Dropped so that a later flush does not resend it.
            buffered_ = 0;
            throw OutputError(std::strerror(errno));
        }
        written += static_cast<std::size_t>(result);
    }
    buffered_ = 0;
}

void TerminalWindow::appendLine(std::string_view line) {
    // With final_ set, lines are printed by printOutputArea() instead.
    if (!final_)
        write(line);
}

void TerminalWindow::printOutputArea(const RunOutput& output) {
    for (const std::string& line : output.lines())
        write(line);
}

} // namespace zuro

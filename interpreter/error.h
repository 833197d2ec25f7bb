#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zuro {

// Every failure the user can meet: a step, an answer or a file. The message is the exact
// text the user reads, in UTF-8, before the error box adds its final full stop.
class ZuroError : public std::runtime_error {
public:
    explicit ZuroError(const std::string& message)
        : std::runtime_error(message), message_(message) {}

    // The whole message; what() ends at a NUL byte, which an answer typed in a terminal
    // can hold.
    const std::string& message() const { return message_; }

private:
    std::string message_;
};

// The text an error box shows for a failure message: a full stop is added after a final
// character whose code is above the full stop's (a letter or a digit), not after a blank,
// a quote mark, a closing parenthesis or a full stop.
std::string errorBoxText(std::string_view message);

} // namespace zuro

/*
 * Adds the final full stop; the unsigned comparison lets Cyrillic endings in UTF-8 qualify.
 */
#include "error.h"

namespace zuro {

std::string errorBoxText(std::string_view message) {
    std::string text(message);
    if (!text.empty() && static_cast<unsigned char>(text.back()) > '.')
        text += '.';
    return text;
}

} // namespace zuro

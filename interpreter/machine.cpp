#include "machine.h"

#include "error.h"
#include "integer_text.h"

namespace zuro {

namespace {
void checkCell(int32_t i) {
    if (i < 0 || i >= kCellCount)
        throw ZuroError("Range check error");
}
} // namespace

int32_t Machine::ZNACH(int32_t n) const {
    // The line is looked up once; text.substr(4) and substr(5) are TEKST(n, 5) and
    // TEKST(n, 6) of a line of at least five characters.
    const std::string_view text = line(n);
    if (text.size() < 5)
        return textToInteger(std::string_view());
    if (text[4] == kIndirectMark)
        return cell(textToInteger(text.substr(5)));
    return textToInteger(text.substr(4));
}

int32_t& Machine::cell(int32_t i) {
    checkCell(i);
    return PAMYAT[i];
}

int32_t Machine::cell(int32_t i) const {
    checkCell(i);
    return PAMYAT[i];
}

uint32_t Machine::random(uint32_t range) {
    randomState = randomState * 134775813u + 1u;
    return static_cast<uint32_t>((static_cast<uint64_t>(range) * randomState) >> 32);
}

} // namespace zuro

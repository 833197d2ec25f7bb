/*
 * Executes a program one line per tick on plain data, with helpers that turn file bytes into lines
 * and texts into integers. start fills the store and resets the counter; tick then moves cells[0],
 * which is both cell 0 and the line counter, and step acts on the line it designates. step gets
 * operands from value, which reads them through line and integerOrFailure. A Failure rolls nothing
 * back, so what changed before the throw stays changed. ВВД turns timer off and answer turns it on
 * again, but tick moves the counter whatever timer says, so its caller decides when to tick.
 */
#include "reference.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <iconv.h>

namespace zuro::reference {

namespace {

// UTF-8 of every byte, built once through iconv.
const std::array<std::string, 256>& utf8Table() {
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> result;
        iconv_t converter = iconv_open("UTF-8", "CP1251");
        if (converter == reinterpret_cast<iconv_t>(-1))
            std::abort();
        for (int byte = 0; byte < 256; ++byte) {
            char in = static_cast<char>(byte);
            char out[8] = {};
            char* inPointer = &in;
            char* outPointer = out;
            std::size_t inLeft = 1;
            std::size_t outLeft = sizeof out;
            if (iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft) ==
                static_cast<std::size_t>(-1)) {
                // Byte 0x98 is the one byte iconv may refuse; it gets the UTF-8 form of U+0098. A
                // refusal of another byte means the converter is not the expected code page.
                if (byte != 0x98)
                    std::abort();
                result[byte] = "\xC2\x98";
            } else {
                // iconv has moved outPointer past the bytes it wrote, so the range is exactly one
                // character: 0xC0 gives D0 90.
                result[byte] = std::string(out, outPointer);
            }
        }
        iconv_close(converter);
        return result;
    }();
    return table;
}

bool isDecimal(char c) {
    return c >= '0' && c <= '9';
}

bool isHex(char c) {
    return isDecimal(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

uint32_t hexValue(char c) {
    if (isDecimal(c))
        return static_cast<uint32_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint32_t>(c - 'a' + 10);
    return static_cast<uint32_t>(c - 'A' + 10);
}

// Keeps the low 32 bits as a signed number: 2147483648 becomes -2147483648. Going through unsigned
// types discards the high half without signed overflow.
int32_t wrap(int64_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

// Command names in Windows-1251, in the order a step tests them.
const std::array<std::string, 16> kNames = {
    "\xC2\xC2\xD5", // ВВХ
    "\xC2\xCD\xC7", // ВНЗ
    "\xD0\xC0\xC7", // РАЗ
    "\xCF\xD0\xC8", // ПРИ
    "\xCC\xC8\xCD", // МИН
    "\xD3\xCC\xCD", // УМН
    "\xC4\xC5\xCB", // ДЕЛ
    "\xCD\xCE\xCD", // НОН
    "\xCF\xD1\xD2", // ПСТ
    "\xC7\xC0\xC3", // ЗАГ
    "\xCF\xC5\xD0", // ПЕР
    "\xCE\xD7\xD2", // ОЧТ
    "\xCE\xD7\xD1", // ОЧС
    "\xC2\xDB\xC2", // ВЫВ
    "\xC2\xC2\xC4", // ВВД
    "\xC5\xD1\xCB", // ЕСЛ
};

// ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ
const std::string kEnd = "\xC4\xCB\xDF \xCF\xD0\xCE\xC4\xCE\xCB\xC6\xC5\xCD\xC8\xDF "
                         "\xD8\xA8\xCB\xCA\xCD\xC8 \xD2\xD3\xD2";

} // namespace

std::string toUtf8(std::string_view cp1251) {
    std::string out;
    for (const char c : cp1251)
        out += utf8Table()[static_cast<unsigned char>(c)];
    return out;
}

// Takes leading spaces, one sign, one hex prefix and then digits to the very end, in that order. "
// -$10" gives -16, while "5 " is refused for its trailing space.
std::optional<int32_t> parseInteger(std::string_view text) {
    std::string_view rest = text;
    while (!rest.empty() && rest.front() == ' ')
        rest.remove_prefix(1);
    bool negative = false;
    if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) {
        negative = rest.front() == '-';
        rest.remove_prefix(1);
    }
    bool hex = false;
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        hex = true;
        rest.remove_prefix(2);
    } else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X")) {
        hex = true;
        rest.remove_prefix(1);
    }
    // A sign or a prefix with no digit after it is refused here, as is an empty text.
    if (rest.empty())
        return std::nullopt;
    for (const char c : rest) {
        if (!(hex ? isHex(c) : isDecimal(c)))
            return std::nullopt;
    }
    // The significant digits decide the range: at most 8 in hex, and a decimal of at most
    // 10 digits compared with the bound.
    while (rest.size() > 1 && rest.front() == '0')
        rest.remove_prefix(1);
    if (hex) {
        // Eight hex digits fill 32 bits, so the pattern cannot overflow. It is wrapped, not
        // range-checked: "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
        if (rest.size() > 8)
            return std::nullopt;
        uint32_t pattern = 0;
        for (const char c : rest)
            pattern = pattern * 16 + hexValue(c);
        return wrap(negative ? -static_cast<int64_t>(pattern) : static_cast<int64_t>(pattern));
    }
    // Ten digits fit easily in 64 bits, so strtoll cannot saturate and the comparison below sees
    // the true value.
    if (rest.size() > 10)
        return std::nullopt;
    const int64_t magnitude = std::strtoll(std::string(rest).c_str(), nullptr, 10);
    // The sign is applied before the range check, which lets "-2147483648" pass while "2147483648"
    // is refused.
    const int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return std::nullopt;
    return static_cast<int32_t>(value);
}

std::string notAnIntegerMessage(std::string_view text) {
    return "'" + toUtf8(text) + "' is not a valid integer value";
}

int32_t integerOrFailure(std::string_view text) {
    const auto value = parseInteger(text);
    if (!value)
        throw Failure{notAnIntegerMessage(text)};
    return *value;
}

std::string normalise(std::string_view bytes) {
    bytes = bytes.substr(0, bytes.find('\0'));
    // Cut the bytes into the pieces between breaks, the two-byte break taken whole.
    std::vector<std::string_view> pieces;
    std::size_t begin = 0;
    std::size_t i = 0;
    while (i < bytes.size()) {
        std::size_t breakLength = 0;
        // The pair must be tested before the single characters, or CR LF would count as two breaks
        // and add an empty line.
        if (bytes.substr(i, 2) == "\r\n")
            breakLength = 2;
        else if (bytes[i] == '\r' || bytes[i] == '\n')
            breakLength = 1;
        if (breakLength == 0) {
            ++i;
            continue;
        }
        pieces.push_back(bytes.substr(begin, i - begin));
        i += breakLength;
        begin = i;
    }
    // The last piece is kept even when empty, so a final break survives: "a\r\n" becomes "a\n".
    pieces.push_back(bytes.substr(begin));
    std::string text;
    for (std::size_t k = 0; k < pieces.size(); ++k) {
        if (k > 0)
            text += '\n';
        text += pieces[k];
    }
    return text;
}

std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> result;
    std::size_t begin = 0;
    // Runs one position past the end so that a last line without a break is also stored.
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text[i] == '\n') {
            result.emplace_back(text.substr(begin, i - begin));
            begin = i + 1;
        }
    }
    // The loop stores at least one element, so back() is valid. Only one empty last line goes:
    // "a\n\n" gives "a" and an empty line, and an empty text gives no lines.
    if (result.back().empty())
        result.pop_back();
    return result;
}

std::string withCrLf(std::string_view text) {
    std::string bytes;
    for (const char c : text) {
        if (c == '\n')
            bytes += "\r\n";
        else
            bytes += c;
    }
    return bytes;
}

std::string_view Machine::line(int64_t n) const {
    const auto found = store.find(static_cast<int32_t>(n));
    if (n < 1 || n > kStore || found == store.end())
        return {};
    return found->second;
}

int64_t Machine::firstOtherCell(const int32_t* other) const {
    // One block comparison settles the equal case; the loop below only locates a difference. The
    // other array must hold kCells values.
    if (std::memcmp(other, cells.data(), cells.size() * sizeof(int32_t)) == 0)
        return -1;
    for (int32_t i = 0; i < kCells; ++i) {
        if (other[i] != cells[static_cast<std::size_t>(i)])
            return i;
    }
    return -1;
}

int64_t Machine::firstOtherLine(const std::vector<std::string>& otherStore, int32_t last) const {
    for (int32_t n = 1; n <= last && n <= kStore; ++n) {
        // The other store is indexed by line number, so its element 0 is not looked at.
        if (otherStore[static_cast<std::size_t>(n)] != line(n))
            return n;
    }
    return -1;
}

int32_t& Machine::cellAt(int64_t i) {
    if (i < 0 || i >= kCells)
        throw Failure{"Range check error"};
    return cells[static_cast<std::size_t>(i)];
}

int32_t Machine::value(int32_t n) const {
    const std::string_view text = line(n);
    // Index 3 is skipped unchecked and the operand starts at index 4. "№" counts only there; after
    // a further space it would be parsed as part of an integer and fail. A line under five bytes
    // yields an empty operand, which also fails.
    if (text.size() >= 5 && static_cast<unsigned char>(text[4]) == 0xB9) {
        const int32_t index = integerOrFailure(text.substr(5));
        if (index < 0 || index >= kCells)
            throw Failure{"Range check error"};
        return cells[static_cast<std::size_t>(index)];
    }
    return integerOrFailure(text.size() >= 5 ? text.substr(4) : std::string_view());
}

void Machine::step(bool withConditional) {
    const int tests = withConditional ? 16 : 15;
    for (int t = 0; t < tests; ++t) {
        const int32_t c = cells[0];
        const std::string_view current = line(c);
        if (current.substr(0, 3) != kNames[t])
            continue;
        const std::string_view text = current.size() >= 5 ? current.substr(4) : "";
        switch (t) {
        case 0:
            cells[0] = wrap(int64_t{cells[0]} - value(c));
            break;
        case 1:
            cells[0] = wrap(int64_t{cells[0]} + value(c));
            break;
        case 2:
            random = static_cast<uint32_t>(uint64_t{random} * 134775813u + 1u);
            // The high half of the product scales the random number to the range below AKK, taken
            // as unsigned. With AKK 6 and random 0x80000000 the product's high half is 3, so the
            // result is 4; AKK 0 gives 1.
            akk = wrap(static_cast<int64_t>(
                           (uint64_t{static_cast<uint32_t>(akk)} * uint64_t{random}) >> 32) +
                       1);
            break;
        case 3:
            akk = wrap(int64_t{akk} + value(c));
            break;
        case 4:
            akk = wrap(int64_t{akk} - value(c));
            break;
        case 5:
            akk = wrap(int64_t{akk} * value(c));
            break;
        case 6: {
            const int64_t divisor = value(c);
            if (divisor == 0)
                throw Failure{"Division by zero"};
            // Dividing in 64 bits makes -2147483648 / -1 an ordinary 2147483648, caught below,
            // where a 32-bit division would be undefined.
            const int64_t quotient = int64_t{akk} / divisor;
            if (quotient > INT32_MAX)
                throw Failure{"Integer overflow"};
            akk = static_cast<int32_t>(quotient);
            break;
        }
        case 7:
            break;
        case 8:
            output.emplace_back(text);
            break;
        case 9:
            akk = value(c);
            break;
        case 10: {
            const int32_t target = value(c);
            // Target 0 overwrites the counter, so the remaining tests look at the line whose
            // number was in AKK.
            cellAt(target) = akk;
            break;
        }
        case 11:
            akk = 0;
            break;
        case 12:
            output.clear();
            break;
        case 13:
            output.push_back(std::to_string(akk));
            break;
        case 14:
            panel = true;
            prompt = std::string(text);
            timer = false;
            break;
        case 15: {
            const int32_t v = value(c);
            cells[0] = wrap(int64_t{cells[0]} + 1);
            if (v != akk) {
                // The sub-step leaves out the ЕСЛ test, so recursion is one level deep and a ЕСЛ
                // directly after another has no effect in it.
                step(false);
                cells[0] = wrap(int64_t{cells[0]} + 1);
            }
            break;
        }
        }
    }
}

void Machine::start(const std::vector<std::string>& editor, uint32_t seed) {
    started = true;
    ended = false;
    output.clear();
    timer = true;
    akk = 0;
    cells[0] = 0;
    const int64_t n = static_cast<int64_t>(editor.size());
    // A line missing from the store reads as empty, so empty lines are not kept.
    for (int64_t i = 0; i <= n && i + 1 <= kStore; ++i) {
        const auto number = static_cast<int32_t>(i + 1);
        if (i < n && !editor[static_cast<std::size_t>(i)].empty())
            store[number] = editor[static_cast<std::size_t>(i)];
        else
            store.erase(number);
    }
    dlina = static_cast<int32_t>(n + 1);
    random = seed;
}

void Machine::tick() {
    // With dlina 4 the counter advances up to 3 and the tick after that ends the run. A jump to 3
    // or beyond also ends it at the next tick.
    if (int64_t{cells[0]} < int64_t{dlina} - 1) {
        cells[0] += 1;
    } else {
        timer = false;
        ended = true;
        output.push_back(kEnd);
    }
    // The end of the run has just cleared timer, so no command runs on that tick.
    if (timer)
        step(true);
}

void Machine::answer() {
    // The timer restarts before the answer is parsed: a rejected answer throws with timer on and
    // AKK, entry and panel unchanged.
    timer = true;
    if (entry.empty())
        entry = "0";
    akk = integerOrFailure(entry);
    entry.clear();
    panel = false;
}

void Machine::stop() {
    timer = false;
    started = false;
}

} // namespace zuro::reference

#include "machine.h"

#include "error.h"
#include "integer_text.h"

#include <stdexcept>
#include <string>
#include <utility>

namespace zuro {

namespace {
// Where a line's operand is written: from character 5, or after "№" from character 6 as
// the number of the cell that holds it.
struct OperandText {
    bool indirect = false;
    std::string_view text;
};

inline OperandText operandText(std::string_view line) {
    if (line.size() < 5)
        return {};
    if (line[4] == kIndirectMark)
        return {true, line.substr(5)};
    return {false, line.substr(4)};
}

// How the step reads a line of this text; inline in decode(), which runs once a line a run.
[[gnu::always_inline]] inline DecodedLine decodeLine(std::string_view line) {
    const std::optional<Command> command = commandOf(line);
    if (!command)
        return {kCommandCount, DecodedLine::Value::None, 0};
    DecodedLine decoded{static_cast<uint8_t>(*command), DecodedLine::Value::None, 0};
    if (infoOf(*command).operand != Operand::Integer)
        return decoded;
    const OperandText operand = operandText(line);
    if (const std::optional<int32_t> number = integerIn(operand.text)) {
        decoded.value = operand.indirect ? DecodedLine::Value::Cell : DecodedLine::Value::Direct;
        decoded.number = *number;
    } else {
        decoded.value = DecodedLine::Value::Fault;
    }
    return decoded;
}
} // namespace

void ProgramStore::write(int32_t n, std::string text) {
    if (!isStoreLine(n))
        throw std::out_of_range("store line " + std::to_string(n));
    // The same text keeps its decoding: a run start that loads the program it ran before
    // decodes none of it again.
    if (lines_[static_cast<std::size_t>(n)] == text)
        return;
    lines_[static_cast<std::size_t>(n)] = std::move(text);
    decoded_[static_cast<std::size_t>(n)] = DecodedLine();
}

const DecodedLine& ProgramStore::decode(int32_t n) {
    DecodedLine& decoding = decoded_[static_cast<std::size_t>(n)];
    if (decoding.command == DecodedLine::kUndecoded)
        decoding = decodeLine(lines_[static_cast<std::size_t>(n)]);
    return decoding;
}

int32_t Machine::ZNACH(int32_t n) const {
    const OperandText operand = operandText(line(n));
    const int32_t number = textToInteger(operand.text);
    return operand.indirect ? cell(number) : number;
}

void Machine::rangeCheckError() {
    throw ZuroError("Range check error");
}

} // namespace zuro

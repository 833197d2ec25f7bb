#pragma once

#include "cp1251.h"
#include "run_window.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace zuro {

struct Machine;

// What a command reads from character 5 of its line on.
enum class Operand : uint8_t {
    None,    // nothing: the rest of the line is never looked at
    Integer, // a value: the integer written there, or after "№" the contents of that cell
    Text,    // the characters to the end of the line, as they stand
};

// The commands by the Latin spelling of their names; kCommands gives each its row.
enum class Command : uint8_t {
    VVKh,
    VNZ,
    RAZ,
    PRI,
    MIN,
    UMN,
    DEL,
    NON,
    PST,
    ZAG,
    PER,
    OChT,
    OChS,
    VYV,
    VVD,
    ESL
};

struct CommandInfo {
    Command command;
    Cp1251Literal<4> name; // Windows-1251, compared byte for byte with characters 1 to 3
    Operand operand;
};

// The sixteen commands in the order a step tests for them. The order is the language's
// semantics: a command that moves the counter lets the landing line's command run in the
// same step only if it stands later in this table. "value" is the Integer operand, "text"
// the Text operand.
inline constexpr auto kCommands = std::to_array<CommandInfo>({
    {Command::VVKh, U"ВВХ", Operand::Integer}, // counter := counter - value
    {Command::VNZ, U"ВНЗ", Operand::Integer},  // counter := counter + value
    {Command::RAZ, U"РАЗ", Operand::None},     // AKK := random(AKK) + 1
    {Command::PRI, U"ПРИ", Operand::Integer},  // AKK := AKK + value
    {Command::MIN, U"МИН", Operand::Integer},  // AKK := AKK - value
    {Command::UMN, U"УМН", Operand::Integer},  // AKK := AKK * value, low 32 bits
    {Command::DEL, U"ДЕЛ", Operand::Integer},  // AKK := AKK / value, truncated toward zero
    {Command::NON, U"НОН", Operand::None},     // nothing
    {Command::PST, U"ПСТ", Operand::Text},     // append text to the output area
    {Command::ZAG, U"ЗАГ", Operand::Integer},  // AKK := value
    {Command::PER, U"ПЕР", Operand::Integer},  // cell value := AKK
    {Command::OChT, U"ОЧТ", Operand::None},    // AKK := 0
    {Command::OChS, U"ОЧС", Operand::None},    // clear the output area
    {Command::VYV, U"ВЫВ", Operand::None},     // append AKK in decimal
    {Command::VVD, U"ВВД", Operand::Text},     // ask for AKK with text as the prompt
    {Command::ESL, U"ЕСЛ", Operand::Integer},  // value = AKK: skip a line, else run it now
});

inline constexpr int kCommandCount = static_cast<int>(kCommands.size());

constexpr bool commandsStandInTheirOrder() {
    for (int i = 0; i < kCommandCount; ++i)
        if (kCommands[i].command != static_cast<Command>(i))
            return false;
    return true;
}
static_assert(commandsStandInTheirOrder(), "row i of kCommands must hold Command i");

// The sub-step of "ЕСЛ" is the step without its last test, so "ЕСЛ" closes the table.
static_assert(kCommands.back().command == Command::ESL, "ЕСЛ must stand last in kCommands");

constexpr bool everyNameIsDifferent() {
    for (int i = 0; i < kCommandCount; ++i)
        for (int j = i + 1; j < kCommandCount; ++j)
            if (kCommands[i].name.view() == kCommands[j].name.view())
                return false;
    return true;
}
static_assert(everyNameIsDifferent(), "two commands of kCommands have the same name");

constexpr const CommandInfo& infoOf(Command command) {
    return kCommands[static_cast<int>(command)];
}

// The names alone, in table order.
inline constexpr auto kCommandNames = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Cp1251Literal<4>, kCommandCount>{kCommands[I].name...};
}
(std::make_index_sequence<kCommandCount>());

namespace detail {

// The command field's three bytes packed into one number.
constexpr uint32_t fieldKey(std::string_view field) {
    return static_cast<uint32_t>(static_cast<unsigned char>(field[0])) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(field[1])) << 8 |
           static_cast<unsigned char>(field[2]);
}

// Every name hashes to a slot of its own in a small table, so one slot and one
// comparison tell which command a field names, if any.
struct NameSlot {
    uint32_t key = 0; // an empty slot's key is that of the field of three zero bytes
    uint8_t command = kCommandCount;
};

constexpr int kSlotBits = 6;

constexpr uint32_t slotOf(uint32_t key, uint32_t multiplier) {
    return (key * multiplier) >> (32 - kSlotBits);
}

constexpr bool namesFillDifferentSlots(uint32_t multiplier) {
    std::array<bool, 1 << kSlotBits> taken{};
    for (const CommandInfo& info : kCommands) {
        const uint32_t slot = slotOf(fieldKey(info.name.view()), multiplier);
        if (taken[slot])
            return false;
        taken[slot] = true;
    }
    return true;
}

// Odd multiples of the golden ratio scatter the keys well, so a multiplier that gives
// every name a slot of its own turns up within a few tries; 0 if none of them does.
constexpr uint32_t findSlotMultiplier() {
    for (uint32_t k = 1; k < 2000; k += 2)
        if (const uint32_t multiplier = 0x9E3779B9u * k; namesFillDifferentSlots(multiplier))
            return multiplier;
    return 0;
}

constexpr uint32_t kSlotMultiplier = findSlotMultiplier();
static_assert(kSlotMultiplier != 0, "no multiplier gives every command name a slot of its "
                                    "own: make kSlotBits larger");

constexpr uint32_t slotOf(uint32_t key) {
    return slotOf(key, kSlotMultiplier);
}

inline constexpr std::array<NameSlot, 1 << kSlotBits> kNameSlots = [] {
    std::array<NameSlot, 1 << kSlotBits> table{}; // not "slots", which Qt defines away
    for (int i = 0; i < kCommandCount; ++i) {
        const uint32_t key = fieldKey(kCommands[i].name.view());
        table[slotOf(key)] = {key, static_cast<uint8_t>(i)};
    }
    return table;
}();

} // namespace detail

// The command that the first three characters of a line name; none for a comment, a line
// shorter than three characters or a misspelt name.
constexpr std::optional<Command> commandOf(std::string_view line) {
    if (line.size() < 3)
        return std::nullopt;
    const uint32_t key = detail::fieldKey(line);
    const detail::NameSlot& slot = detail::kNameSlots[detail::slotOf(key)];
    if (slot.key != key || slot.command == kCommandCount)
        return std::nullopt;
    return static_cast<Command>(slot.command);
}

// The full step on the line the counter designates. Throws ZuroError; what earlier
// commands of the step changed stays changed.
void KOMMAND(Machine& machine, RunWindow& window);

// The sub-step of "ЕСЛ": the same without the test for "ЕСЛ".
void KOMMANDI(Machine& machine, RunWindow& window);

// The effect of one command on the line the counter designates, its operand read afresh
// from the line and "ЕСЛ" running `subStep` on the line after it. The step itself works
// from each line's decoding; a test compares it with the sixteen tests made one by one
// through this.
using SubStep = void (*)(Machine&, RunWindow&);
void performCommand(Command command, Machine& machine, RunWindow& window,
                    SubStep subStep = KOMMANDI);

} // namespace zuro

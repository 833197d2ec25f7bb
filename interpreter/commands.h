#pragma once

#include "cp1251.h"
#include "run_window.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace zuro {

struct Machine;

// The sixteen commands in the order a step tests for them. The order is the language's
// semantics: a command that moves the counter lets the landing line's command run in the
// same step only if it stands later in this table.
enum class Command : uint8_t {
    VVKh, // ВВХ  counter := counter - value
    VNZ,  // ВНЗ  counter := counter + value
    RAZ,  // РАЗ  AKK := random(AKK) + 1
    PRI,  // ПРИ  AKK := AKK + value
    MIN,  // МИН  AKK := AKK - value
    UMN,  // УМН  AKK := AKK * value, low 32 bits
    DEL,  // ДЕЛ  AKK := AKK / value, truncated toward zero
    NON,  // НОН  nothing
    PST,  // ПСТ  append the text from character 5
    ZAG,  // ЗАГ  AKK := value
    PER,  // ПЕР  cell value := AKK
    OChT, // ОЧТ  AKK := 0
    OChS, // ОЧС  clear the output area
    VYV,  // ВЫВ  append AKK in decimal
    VVD,  // ВВД  show the input panel with the text as prompt, wait for the answer
    ESL,  // ЕСЛ  conditional: skip one line when value = AKK, else run the next line now
};

inline constexpr int kCommandCount = 16;

// Names in Windows-1251, in the order of Command.
inline constexpr std::array<Cp1251Literal<4>, kCommandCount> kCommandNames = {
    U"ВВХ", U"ВНЗ", U"РАЗ", U"ПРИ", U"МИН", U"УМН", U"ДЕЛ", U"НОН",
    U"ПСТ", U"ЗАГ", U"ПЕР", U"ОЧТ", U"ОЧС", U"ВЫВ", U"ВВД", U"ЕСЛ"};

// The full step on the line the counter designates. Throws ZuroError; what earlier
// commands of the step changed stays changed.
void KOMMAND(Machine& machine, RunWindow& window);

// The sub-step of "ЕСЛ": the same without the test for "ЕСЛ".
void KOMMANDI(Machine& machine, RunWindow& window);

// The effect of one command on the line the counter designates, "ЕСЛ" running `subStep`
// on the line after it. The step finds the command by a quick lookup and then performs
// this; a test compares that lookup with the sixteen tests made one by one.
using SubStep = void (*)(Machine&, RunWindow&);
void performCommand(Command command, Machine& machine, RunWindow& window,
                    SubStep subStep = KOMMANDI);

} // namespace zuro

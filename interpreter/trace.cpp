/*
 * Formats the line the counter designates together with AKK, for example "3: ВЫВ  [AKK=42]"; it
 * leaves the machine unchanged.
 */
#include "trace.h"

#include "cp1251.h"
#include "integer_text.h"
#include "machine.h"

namespace zuro {

std::string traceLine(const Machine& machine) {
    const int32_t counter = machine.lineCounter();
    return integerToText(counter) + ": " + cp1251ToUtf8(machine.line(counter)) +
           "  [AKK=" + integerToText(machine.AKK) + "]";
}

} // namespace zuro

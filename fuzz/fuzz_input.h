#pragma once

// What the targets that run programs share: the split of an input into a written program and
// driving bytes, and the run state the reference machine's flags stand for.

#include "program_file.h"
#include "reference.h"
#include "run_cycle.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuro::fuzzing {

// An input that holds a NUL byte starts with a program text in Windows-1251, as a program
// file holds it; the bytes after the NUL drive the rest. Other inputs are all driving bytes.
struct DrivenInput {
    std::optional<std::vector<std::string>> program;
    const uint8_t* data;
    std::size_t size;
};

inline DrivenInput splitInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t nul = bytes.find('\0');
    if (nul == std::string_view::npos)
        return {std::nullopt, data, size};
    return {programLines(normaliseLineBreaks(bytes.substr(0, nul))), data + nul + 1,
            size - nul - 1};
}

// The run's state as the reference's window and flags imply it; nothing for a reference that
// stopped with neither the panel nor the end.
inline std::optional<RunState> stateOf(const reference::Machine& ref) {
    if (ref.timer)
        return ref.panel ? RunState::RunningPanelShown : RunState::Running;
    if (!ref.started)
        return RunState::NotRunning;
    if (ref.ended)
        return ref.panel ? RunState::EndedPanelShown : RunState::Ended;
    if (!ref.panel)
        return std::nullopt;
    return RunState::WaitingForInput;
}

} // namespace zuro::fuzzing

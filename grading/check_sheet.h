#pragma once

// What the check window shows of a pupil's check, on the desktop and in the page alike:
// the task, the points, each case and the first difference of the first failing case.

#include "pupil_check.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

struct CheckSheet {
    struct Row {
        std::string name;
        std::string status;  // empty while the case has not run
        uint32_t points = 0; // what passing it is worth
        bool done = false;
        bool passed = false;
        bool hidden = false; // only its name and whether it passed show
    };
    // The first failing case that is not hidden: where its output first differs, or what
    // stopped it. Texts are UTF-8 with the blanks made visible.
    struct Failure {
        std::size_t row = 0;
        std::string message;
        std::optional<std::size_t> line; // of the output, 1-based, where it differs
        std::optional<std::string> expected;
        std::optional<std::string> got;
        std::string hint;
    };

    std::string title;
    uint64_t points = 0;
    uint64_t mostPoints = 0;
    bool finished = false;
    std::vector<Row> rows;
    std::optional<Failure> failure;
};

CheckSheet checkSheet(const PupilCheck& check);

// A line as the check window shows it: each blank a middle dot, each tab an arrow, so a
// trailing blank can be seen.
std::string visibleBlanks(std::string_view line);

} // namespace zuro

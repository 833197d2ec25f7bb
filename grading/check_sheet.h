#pragma once

// What the check window shows of a pupil's check, on the desktop and in the page alike:
// the task, the points, each case as the pupil's feedback gives it, and which case's
// difference shows.

#include "feedback.h"
#include "pupil_check.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuro {

struct CheckSheet {
    struct Row {
        bool done = false;     // the case has run; before, only its name is filled
        CaseFeedback feedback; // the pupil's view: a hidden case's details withheld
    };

    std::string title;
    uint64_t points = 0; // of the cases passed so far
    uint64_t mostPoints = 0;
    bool finished = false;
    std::vector<Row> rows;
    // The first failing case whose details the pupil may see: its difference shows.
    std::optional<std::size_t> failure;
};

CheckSheet checkSheet(const PupilCheck& check);

// The check window's texts, the same on the desktop and in the page: the points
// ("ОЧКИ: 1 ИЗ 2", and " · ИДЁТ ПРОВЕРКА" while it runs), a case's row
// ("два — пройден — 1 ИЗ 1", "два — …" before it has run), and the first failing case
// ("СЛУЧАЙ «два»"), what went wrong, the expected and the got line, the hint and the notes, a line
// each.
std::string pointsLine(const CheckSheet& sheet);
std::string caseLine(const CheckSheet::Row& row);
std::string differenceText(const CheckSheet& sheet);

// Whether the pupil may replay the case: a hidden case's answers are not shown.
bool replayable(const TaskCase& taskCase);

} // namespace zuro

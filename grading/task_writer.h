#pragma once

#include "task_file.h"

#include <string>

namespace zuro {

// The task as a task file's TOML text: parseTask() reads it back as the same task. Every
// case carries its own limits, comparison and seed, so no default of the reader matters.
std::string taskFileText(const Task& task);

// The task as a pupil may hold it: the hidden cases, which grade a hand-in, left out.
Task pupilsCopy(const Task& task);

} // namespace zuro

#pragma once

#include "report.h"

#include <optional>
#include <string>
#include <vector>

namespace zuro {

// zuro-run --check: the task file's cases on every submission, the report to standard
// output, and with `feedbackFolder` each pupil's feedback to a file there. 0 when every
// case passed, 5 when any did not or a submission cannot be read, 2 for a bad task file, a
// report or a feedback file that cannot be written.
int checkCommand(const std::string& taskFile, const std::vector<std::string>& submissions,
                 ReportFormat format, unsigned jobs,
                 const std::optional<std::string>& feedbackFolder = std::nullopt);

// The cores this process may run on, as nproc counts them: the default of --jobs.
unsigned availableCores();

// zuro-run --lint: the warnings of every file, or of a folder's *.ZUR files, to standard
// output. 0 without a warning, 1 with any, 2 when a file cannot be read.
int lintCommand(const std::vector<std::string>& arguments);

} // namespace zuro

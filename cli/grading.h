#pragma once

#include "report.h"

#include <string>
#include <vector>

namespace zuro {

// zuro-run --check: the task file's cases on every submission, the report to standard
// output. 0 when every case passed, 5 when any did not, 2 for a bad task file, a folder
// without programs or a report that cannot be written.
int checkCommand(const std::string& taskFile, const std::vector<std::string>& submissions,
                 ReportFormat format, unsigned jobs);

// The cores this process may run on, as nproc counts them: the default of --jobs.
unsigned availableCores();

// zuro-run --lint: the warnings of every file to standard output. 0 without a warning, 1
// with any, 2 when a file cannot be read.
int lintCommand(const std::vector<std::string>& files);

} // namespace zuro

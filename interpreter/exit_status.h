#pragma once

namespace zuro {

// How zuro, zuro-run, --check and --lint end: the table of the README and the manual pages.
enum class ExitStatus : int {
    Ok = 0,          // every run ended normally; every case passed; no warning
    Failed = 1,      // a step failed or an answer was rejected; --lint: a warning
    Usage = 2,       // a usage error, a file that cannot be opened, a bad task file
    InputEnded = 3,  // standard input ended at an input request
    StepLimit = 4,   // the step limit stopped a run
    CasesFailed = 5, // --check: a case did not pass, or a submission could not be read
};

constexpr int exitCode(ExitStatus status) {
    return static_cast<int>(status);
}

} // namespace zuro

/*
 * Checks submissions against a task file, or lints program files, and sums up each command in one
 * status number. Reports and warnings go to standard output, complaints to standard error. A check
 * passes through stages: read the task, expand the arguments, run the cases, write the report; a
 * failure in the first two returns before any case runs.
 */
#include "grading.h"

#include "check.h"
#include "error.h"
#include "lint.h"
#include "program_file.h"
#include "task_file.h"

#include <algorithm>
#include <iostream>
#include <sched.h>
#include <stdexcept>
#include <thread>

namespace zuro {

namespace {

constexpr int kAllPassed = 0;
constexpr int kBadArguments = 2;
constexpr int kNotAllPassed = 5;

// Flushes first, since buffered text can still fail to go out. The stream keeps its error state,
// so a write that failed earlier is noticed here too.
bool reportWritten() {
    std::cout.flush();
    if (std::cout)
        return true;
    std::cerr << "zuro-run: cannot write standard output\n";
    return false;
}

} // namespace

unsigned availableCores() {
    cpu_set_t cores;
    if (::sched_getaffinity(0, sizeof cores, &cores) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&cores)));
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    return std::max(1u, std::thread::hardware_concurrency());
}

int checkCommand(const std::string& taskFile, const std::vector<std::string>& submissions,
                 ReportFormat format, unsigned jobs) {
    Task task;
    try {
        task = readTaskFile(taskFile);
    } catch (const TaskFileError& error) {
        for (const TaskFileError::Problem& problem : error.problems()) {
            if (problem.line == 0)
                std::cerr << "zuro-run: " << taskFile << ": " << problem.message << '\n';
            else
                std::cerr << taskFile << ':' << problem.line << ": " << problem.message << '\n';
        }
        return kBadArguments;
    }
    std::vector<std::string> files;
    try {
        files = expandSubmissions(submissions);
    } catch (const std::runtime_error& error) {
        std::cerr << "zuro-run: " << error.what() << '\n';
        return kBadArguments;
    }
    const std::vector<SubmissionResult> results = checkSubmissions(task, files, jobs);
    writeReport(std::cout, format, task, results);
    if (!reportWritten())
        return kBadArguments;
    // A submission with 2 of 3 cases passed makes this false, and so does an unreadable file,
    // whose cases all have the status Unreadable.
    const bool allPassed =
        std::all_of(results.begin(), results.end(), [](const SubmissionResult& result) {
            return result.passed() == static_cast<int>(result.cases.size());
        });
    return allPassed ? kAllPassed : kNotAllPassed;
}

int lintCommand(const std::vector<std::string>& files) {
    bool warned = false;
    bool unreadable = false;
    for (const std::string& file : files) {
        std::vector<std::string> lines;
        try {
            lines = programLines(readProgramFile(file));
        } catch (const ZuroError& error) {
            std::cerr << "zuro-run: " << errorBoxText(error.message()) << '\n';
            unreadable = true;
            continue;
        }
        for (const LintWarning& warning : lintProgram(lines)) {
            std::cout << file << ':' << warning.line << ": warning: " << warning.text << '\n';
            warned = true;
        }
    }
    // An unreadable file outranks warnings: one of each gives 2, though the warnings were printed.
    if (!reportWritten() || unreadable)
        return kBadArguments;
    return warned ? 1 : 0;
}

} // namespace zuro

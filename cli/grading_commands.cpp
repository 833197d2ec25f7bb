#include "grading_commands.h"

#include "check.h"
#include "error.h"
#include "exit_status.h"
#include "feedback_files.h"
#include "lint.h"
#include "program_file.h"
#include "task_file.h"
#include "utf8_hint.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sched.h>
#include <thread>

namespace zuro {

namespace {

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
    return std::max(1u, std::thread::hardware_concurrency());
}

int checkCommand(const std::string& taskFile, const std::vector<std::string>& submissions,
                 ReportFormat format, unsigned jobs,
                 const std::optional<std::string>& feedbackFolder) {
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
        return exitCode(ExitStatus::Usage);
    }
    // Before anything runs: a folder the feedback cannot go to is a usage error.
    if (feedbackFolder)
        if (const std::optional<std::string> problem = prepareFeedbackFolder(*feedbackFolder)) {
            std::cerr << "zuro-run: --feedback " << *feedbackFolder << ": " << *problem << '\n';
            return exitCode(ExitStatus::Usage);
        }
    SubmissionList list = listSubmissions(submissions);
    // A task file kept in the class folder is not a program handed in by mistake.
    std::erase_if(list.otherFiles, [&taskFile](const std::string& file) {
        std::error_code error;
        return std::filesystem::equivalent(file, taskFile, error);
    });
    const std::vector<SubmissionResult> results = checkSubmissions(task, list.submissions, jobs);
    writeReport(std::cout, format, task, results, list.otherFiles);
    if (!reportWritten())
        return exitCode(ExitStatus::Usage);
    if (feedbackFolder) {
        const std::vector<std::string> problems =
            writeFeedbackFiles(*feedbackFolder, task, results);
        for (const std::string& problem : problems)
            std::cerr << "zuro-run: cannot write " << problem << '\n';
        if (!problems.empty())
            return exitCode(ExitStatus::Usage);
    }
    const bool allPassed =
        std::all_of(results.begin(), results.end(), [](const SubmissionResult& result) {
            return result.passed() == static_cast<int>(result.cases.size());
        });
    return exitCode(allPassed ? ExitStatus::Ok : ExitStatus::CasesFailed);
}

int lintCommand(const std::vector<std::string>& arguments) {
    bool warned = false;
    bool unreadable = false;
    const auto warn = [&warned](const std::string& file, int32_t line, std::string_view text) {
        std::cout << file << ':' << line << ": warning: " << text << '\n';
        warned = true;
    };
    for (const Submission& program : expandSubmissions(arguments)) {
        std::string text;
        try {
            if (program.unreadable)
                throw ZuroError(*program.unreadable);
            text = readSubmission(program.file);
        } catch (const ZuroError& error) {
            std::cerr << "zuro-run: " << program.file << ": " << errorBoxText(error.message())
                      << '\n';
            unreadable = true;
            continue;
        }
        if (looksLikeUtf8(text))
            warn(program.file, 1, kUtf8Warning);
        for (const LintWarning& warning : lintProgram(programLines(text)))
            warn(program.file, warning.line, warning.text);
    }
    if (!reportWritten() || unreadable)
        return exitCode(ExitStatus::Usage);
    return exitCode(warned ? ExitStatus::Failed : ExitStatus::Ok);
}

} // namespace zuro

/*
 * Runs a check or a lint over many submissions, printing as it goes and reducing the outcome to an
 * exit status. The check settles its task, feedback folder and submission list first, then handles
 * each result in a callback that feeds the report, the overall verdict and the feedback file
 * together. File names and messages mostly pass through terminalText before they are printed. Both
 * commands flush standard output last, because a failed write changes the status they return.
 */
#include "grading_commands.h"

#include "check.h"
#include "error.h"
#include "exit_status.h"
#include "feedback_files.h"
#include "lint.h"
#include "program_file.h"
#include "report.h"
#include "task_file.h"
#include "utf8_hint.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <sched.h>
#include <thread>
#include <unistd.h>

namespace zuro {

namespace {

// Has to come after the last write: output still in the buffer would otherwise be lost without
// changing the exit status.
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
    // Counts the cores in the affinity mask, so a process pinned to 2 of 8 cores gets 2. The
    // hardware count serves only when the call fails.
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
        // The file's name and its keys may hold what clears the screen.
        for (const TaskFileError::Problem& problem : error.problems())
            std::cerr << terminalText(taskFileProblem(problem, taskFile, "zuro-run")) << '\n';
        return exitCode(ExitStatus::Usage);
    }
    // Before anything runs: a folder the feedback cannot go to is a usage error.
    if (feedbackFolder)
        if (const std::optional<std::string> problem = prepareFeedbackFolder(*feedbackFolder)) {
            std::cerr << "zuro-run: --feedback " << terminalText(*feedbackFolder) << ": "
                      << *problem << '\n';
            return exitCode(ExitStatus::Usage);
        }
    SubmissionList list = listSubmissions(submissions);
    // A task file kept in the class folder is not a program handed in by mistake.
    std::erase_if(list.otherFiles, [&taskFile](const std::string& file) {
        // equivalent compares the files themselves, not the spelling of their paths, so a relative
        // path or a symbolic link to the task file matches as well. On an error it returns false
        // and the file stays in the list.
        std::error_code error;
        return std::filesystem::equivalent(file, taskFile, error);
    });
    std::vector<std::string> feedbackNames;
    if (feedbackFolder) {
        std::vector<std::string> files;
        for (const Submission& submission : list.submissions)
            files.push_back(submission.file);
        // Names are made for the whole list at once and in its order, so feedbackNames[i] belongs
        // to list.submissions[i].
        feedbackNames = feedbackFileNames(files);
    }
    // Each result is reported, and its feedback written, as it comes: none is kept.
    ReportWriter report(std::cout, format, task, list.submissions, list.otherFiles);
    const bool interactive = ::isatty(STDOUT_FILENO) == 1;
    bool allPassed = true;
    bool feedbackWritten = true;
    // Index of the submission whose result comes next. The callback gets no index, so results must
    // arrive one at a time and in list order, or feedback would go under another submission's
    // name.
    std::size_t next = 0;
    try {
        checkSubmissions(task, list.submissions, jobs, [&](const SubmissionResult& result) {
            report.add(result);
            // A teacher at a terminal sees each row as its submission is checked.
            if (interactive)
                std::cout.flush();
            allPassed &= result.passed() == static_cast<int>(result.cases.size());
            if (feedbackFolder)
                if (const std::optional<std::string> problem =
                        writeFeedbackFile(*feedbackFolder, feedbackNames[next], task, result)) {
                    // A failed write does not end the check: later submissions still run and are
                    // reported, and the flag turns the final status into Usage.
                    std::cerr << "zuro-run: cannot write " << terminalText(*problem) << '\n';
                    feedbackWritten = false;
                }
            // Advances for every result, even after a failed write, to stay in step with the list.
            ++next;
        });
    } catch (const CheckCannotStart& error) {
        std::cerr << "zuro-run: " << error.what() << '\n';
        return exitCode(ExitStatus::Usage);
    }
    report.finish();
    // reportWritten stands first so that the flush happens even when feedback has already failed.
    // Either failure hides the verdict on the cases.
    if (!reportWritten() || !feedbackWritten)
        return exitCode(ExitStatus::Usage);
    return exitCode(allPassed ? ExitStatus::Ok : ExitStatus::CasesFailed);
}

int lintCommand(const std::vector<std::string>& arguments) {
    bool warned = false;
    bool unreadable = false;
    const auto warn = [&warned](const std::string& file, int32_t line, std::string_view text) {
        std::cout << terminalText(file) << ':' << line << ": warning: " << text << '\n';
        warned = true;
    };
    for (const Submission& program : expandSubmissions(arguments)) {
        std::string text;
        try {
            // Thrown here so that a submission already known to be unreadable takes the same path
            // as one that fails on reading: message, flag, next file.
            if (program.unreadable)
                throw ZuroError(*program.unreadable);
            text = readSubmission(program.file);
        } catch (const ZuroError& error) {
            std::cerr << "zuro-run: " << terminalText(program.file) << ": "
                      << terminalText(errorBoxText(error.message())) << '\n';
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

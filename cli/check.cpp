#include "check.h"

#include "cp1251.h"
#include "error.h"
#include "headless_window.h"
#include "machine.h"
#include "program_file.h"
#include "run_cycle.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace zuro {

namespace {

namespace fs = std::filesystem;

// The clock is read once per this many ticks: often enough for a limit of a few
// milliseconds, rarely enough not to slow the steps down.
constexpr int kTicksPerClockReading = 4096;

// Lines of the output area kept beyond the expected ones: enough to show where and how it
// differs, while a batch of endless printing loops does not keep millions of lines each.
constexpr std::size_t kLinesKeptBeyondExpected = 100;

// The output area as the learner would see it at the end, the end message left out.
class CaseWindow : public HeadlessWindow {
public:
    void appendLine(std::string_view line) override { outputArea_.emplace_back(line); }
    void clearOutput() override { outputArea_.clear(); }
    void appendEndMessage() override {}

    std::vector<std::string> outputInUtf8() const {
        std::vector<std::string> lines;
        lines.reserve(outputArea_.size());
        for (const std::string& line : outputArea_)
            lines.push_back(cp1251ToUtf8(line));
        return lines;
    }

private:
    std::vector<std::string> outputArea_;
};

// The machine as at process start: empty store lines, every cell 0. Only a run start
// writes store lines, and only up to DLINA.
void makeFresh(Machine& machine) {
    for (int32_t i = 1; i <= std::min(machine.DLINA, kStoreLines); ++i)
        machine.PROG.write(i, {});
    machine.PAMYAT.fill(0);
    machine.DLINA = 0;
    machine.AKK = 0;
    machine.randomState = 0;
}

// Workers take their machines and outputs from their own arenas, which grow in large steps:
// a mapping of its own for each machine, or arenas growing a few pages at a time, would
// make every worker wait on the others' changes to the process's memory map.
void growMemoryInLargeSteps() {
    ::mallopt(M_MMAP_THRESHOLD, 32 << 20);
    ::mallopt(M_TOP_PAD, 16 << 20);
}

// A stream drops trailing zeros, so 2.0 reads "2" and 0.5 reads "0.5", where std::to_string would
// give "2.000000".
std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

std::vector<std::string> compared(const std::vector<std::string>& lines, Comparison comparison) {
    if (comparison == Comparison::Exact)
        return lines;
    std::vector<std::string> trimmed;
    trimmed.reserve(lines.size());
    for (const std::string& line : lines)
        trimmed.push_back(line.substr(0, line.find_last_not_of(" \t") + 1));
    while (!trimmed.empty() && trimmed.back().empty())
        trimmed.pop_back();
    return trimmed;
}

} // namespace

std::string_view statusName(CaseStatus status) {
    switch (status) {
    case CaseStatus::Pass:
        return "pass";
    case CaseStatus::Wrong:
        return "wrong";
    case CaseStatus::Error:
        return "error";
    case CaseStatus::Steps:
        return "steps";
    case CaseStatus::Time:
        return "time";
    case CaseStatus::Input:
        return "input";
    case CaseStatus::Unreadable:
        return "unreadable";
    }
    // Reached only by a value outside the enumeration. Without a default in the switch, compilers
    // can warn when a new status is not handled.
    return "";
}

int SubmissionResult::passed() const {
    return static_cast<int>(std::count_if(cases.begin(), cases.end(), [](const CaseResult& c) {
        return c.status == CaseStatus::Pass;
    }));
}

std::optional<Difference> firstDifference(const std::vector<std::string>& expected,
                                          const std::vector<std::string>& output,
                                          Comparison comparison) {
    const std::vector<std::string> want = compared(expected, comparison);
    const std::vector<std::string> got = compared(output, comparison);
    const std::size_t common = std::min(want.size(), got.size());
    std::size_t i = 0;
    while (i < common && want[i] == got[i])
        ++i;
    if (i == want.size() && i == got.size())
        return std::nullopt;
    Difference difference{i + 1, std::nullopt, std::nullopt};
    if (i < want.size())
        difference.expected = want[i];
    if (i < got.size())
        difference.got = got[i];
    return difference;
}

CaseResult runCase(Machine& machine, const std::vector<std::string>& program,
                   const TaskCase& taskCase) {
    makeFresh(machine);
    CaseWindow window;
    RunCycle cycle(machine, window, [seed = taskCase.seed] { return seed; });
    cycle.setStepLimit(taskCase.steps);

    CaseResult result;
    std::optional<CaseStatus> stoppedBy;
    std::optional<std::string> failure;
    int32_t failureLine = 0;
    // The first failure is the one the pupil has to mend; the run goes on after it.
    const auto noteFailure = [&](const ZuroError& error) {
        if (failure)
            return;
        failure = errorBoxText(error.message());
        failureLine = cycle.stepLine();
    };
    const auto start = std::chrono::steady_clock::now();
    const auto elapsed = [&start] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::size_t answered = 0;

    cycle.runStart(program);
    bool running = true;
    while (running) {
        switch (cycle.state()) {
        case RunState::Running:
        case RunState::RunningPanelShown:
            try {
                for (int i = 0; i < kTicksPerClockReading; ++i) {
                    const TickResult tick = cycle.tick();
                    if (tick == TickResult::Limited)
                        stoppedBy = CaseStatus::Steps;
                    if (tick != TickResult::Stepped || !cycle.ticksDue())
                        break;
                }
            } catch (const ZuroError& error) {
                noteFailure(error);
            }
            if (cycle.ticksDue() && elapsed() >= taskCase.seconds) {
                cycle.stop();
                stoppedBy = CaseStatus::Time;
            }
            break;
        case RunState::WaitingForInput:
            if (answered == taskCase.input.size()) {
                cycle.stop();
                stoppedBy = CaseStatus::Input;
                break;
            }
            window.setEntryText(utf8ToCp1251(taskCase.input[answered++]));
            try {
                cycle.inputAnswer();
            } catch (const ZuroError& error) {
                noteFailure(error);
            }
            break;
        case RunState::NotRunning:
        case RunState::Ended:
        case RunState::EndedPanelShown:
            running = false;
            break;
        }
    }

    result.seconds = elapsed();
    result.steps = cycle.steps();
    result.output = window.outputInUtf8();
    const bool matches = !firstDifference(taskCase.output, result.output, taskCase.comparison);
    result.output.resize(
        std::min(result.output.size(), taskCase.output.size() + kLinesKeptBeyondExpected));
    if (failure) {
        result.status = CaseStatus::Error;
        result.message = failure;
        result.line = failureLine;
    } else if (stoppedBy) {
        result.status = *stoppedBy;
        if (cycle.stepLine() > 0)
            result.line = cycle.stepLine();
        switch (*stoppedBy) {
        case CaseStatus::Steps:
            result.message =
                "the step limit of " + std::to_string(taskCase.steps) + " steps stopped the run";
            break;
        case CaseStatus::Time:
            result.message =
                "the time limit of " + secondsText(taskCase.seconds) + " s stopped the run";
            break;
        default:
            result.message = "no answer left for the input request \"" +
                             cp1251ToUtf8(window.prompt()) + "\" (" +
                             std::to_string(taskCase.input.size()) + " given)";
            break;
        }
    } else {
        result.status = matches ? CaseStatus::Pass : CaseStatus::Wrong;
    }
    return result;
}

SubmissionResult checkSubmission(Machine& machine, const Task& task, const std::string& file) {
    SubmissionResult submission{file, {}};
    std::vector<std::string> program;
    try {
        program = programLines(readProgramFile(file));
    } catch (const ZuroError& error) {
        CaseResult unreadable;
        unreadable.status = CaseStatus::Unreadable;
        unreadable.message = errorBoxText(error.message());
        submission.cases.assign(task.cases.size(), unreadable);
        return submission;
    }
    for (const TaskCase& taskCase : task.cases)
        submission.cases.push_back(runCase(machine, program, taskCase));
    return submission;
}

std::vector<SubmissionResult>
checkSubmissions(const Task& task, const std::vector<std::string>& files, unsigned jobs) {
    std::vector<SubmissionResult> results(files.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        // A machine per worker, made fresh for every case.
        const auto machine = std::make_unique<Machine>();
        for (std::size_t i = next++; i < files.size(); i = next++)
            results[i] = checkSubmission(*machine, task, files[i]);
    };
    const std::size_t workers =
        std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(files.size(), 1));
    if (workers > 1)
        growMemoryInLargeSteps();
    {
        // Joined at the end of this block, before the results are handed on.
        std::vector<std::jthread> threads;
        for (std::size_t i = 1; i < workers; ++i)
            threads.emplace_back(work);
        work();
    }
    return results;
}

std::vector<std::string> expandSubmissions(const std::vector<std::string>& arguments) {
    std::vector<std::string> files;
    for (const std::string& argument : arguments) {
        std::error_code error;
        if (!fs::is_directory(argument, error)) {
            files.push_back(argument);
            continue;
        }
        // Sorted by name alone: the folder part is the same for all.
        std::vector<std::pair<std::string, std::string>> programs; // name, path
        for (const auto& entry : fs::directory_iterator(argument, error)) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (extension == ".zur" && entry.is_regular_file(error))
                programs.emplace_back(entry.path().filename().string(), entry.path().string());
        }
        if (programs.empty())
            throw std::runtime_error("the folder '" + argument + "' holds no .ZUR file");
        std::sort(programs.begin(), programs.end());
        for (auto& program : programs)
            files.push_back(std::move(program.second));
    }
    return files;
}

} // namespace zuro

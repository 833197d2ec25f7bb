#include "check.h"

#include "cp1251.h"
#include "error.h"
#include "headless_window.h"
#include "machine.h"
#include "program_file.h"
#include "run_cycle.h"
#include "utf8_hint.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace zuro {

namespace {

namespace fs = std::filesystem;

std::string fileKind(mode_t mode) {
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "something else";
}

// The clock is read once per this many ticks: often enough for a limit of a few
// milliseconds, rarely enough not to slow the steps down.
constexpr int kTicksPerClockReading = 4096;

bool onlyBlanks(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// The output area as the learner would see it at the end, the end message left out: its
// first `kept` lines, the rest only counted.
class CaseWindow : public HeadlessWindow {
public:
    explicit CaseWindow(std::size_t kept) : kept_(kept) {}

    void appendLine(std::string_view line) override {
        ++areaLines_;
        if (outputArea_.size() < kept_)
            outputArea_.emplace_back(line);
        else
            nonBlankLinesCut_ |= !onlyBlanks(line);
    }
    void clearOutput() override {
        outputArea_.clear();
        areaLines_ = 0;
        nonBlankLinesCut_ = false;
    }
    void appendEndMessage() override {}

    void moveOutputInto(CaseResult& result) const {
        result.output.clear();
        result.output.reserve(outputArea_.size());
        for (const std::string& line : outputArea_)
            result.output.push_back(cp1251ToUtf8(line));
        result.outputLines = areaLines_;
        result.nonBlankLinesCut = nonBlankLinesCut_;
    }

private:
    std::size_t kept_;
    std::vector<std::string> outputArea_;
    uint64_t areaLines_ = 0;
    bool nonBlankLinesCut_ = false;
};

// The machine as at process start: empty store lines, every cell 0. Only a run start
// writes store lines, and only up to DLINA.
void makeFresh(Machine& machine) {
    for (int32_t i = 1; i <= std::min(machine.DLINA, kStoreLines); ++i)
        machine.PROG[i].clear();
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

bool isProgramName(std::string_view name) {
    if (name.size() < 4)
        return false;
    std::string extension(name.substr(name.size() - 4));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".zur";
}

} // namespace

std::string readSubmission(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        struct stat status {};
        const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        ::close(fd);
        if (!regular)
            throw ZuroError("Cannot open file \"" + fullPath(file) + "\". It is " +
                            fileKind(status.st_mode) + ", not a regular file");
    }
    return readProgramFile(file);
}

namespace {

std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

// The lines as the comparison sees them; trailing empty lines count when more than blanks
// follow them.
std::vector<std::string> compared(const std::vector<std::string>& lines, Comparison comparison,
                                  bool nonBlankLinesCut) {
    if (comparison == Comparison::Exact)
        return lines;
    std::vector<std::string> trimmed;
    trimmed.reserve(lines.size());
    for (const std::string& line : lines)
        trimmed.push_back(line.substr(0, line.find_last_not_of(" \t") + 1));
    while (!nonBlankLinesCut && !trimmed.empty() && trimmed.back().empty())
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
    return "";
}

uint64_t pointsOf(const Task& task, const SubmissionResult& submission) {
    uint64_t points = 0;
    for (std::size_t c = 0; c < submission.cases.size() && c < task.cases.size(); ++c)
        if (submission.cases[c].status == CaseStatus::Pass)
            points += task.cases[c].points;
    return points;
}

uint64_t mostPoints(const Task& task) {
    uint64_t points = 0;
    for (const TaskCase& taskCase : task.cases)
        points += taskCase.points;
    return points;
}

int SubmissionResult::passed() const {
    return static_cast<int>(std::count_if(cases.begin(), cases.end(), [](const CaseResult& c) {
        return c.status == CaseStatus::Pass;
    }));
}

std::optional<Difference> firstDifference(const std::vector<std::string>& expected,
                                          const std::vector<std::string>& output,
                                          Comparison comparison, bool nonBlankLinesCut) {
    const std::vector<std::string> want = compared(expected, comparison, false);
    const std::vector<std::string> got = compared(output, comparison, nonBlankLinesCut);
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
    CaseWindow window(taskCase.output.size() + kLinesKeptBeyondExpected);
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
    window.moveOutputInto(result);
    const bool matches = !firstDifference(taskCase.output, result.output, taskCase.comparison,
                                          result.nonBlankLinesCut);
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

SubmissionResult checkSubmission(Machine& machine, const Task& task, const Submission& submission) {
    SubmissionResult result{submission.file, {}, std::nullopt};
    std::vector<std::string> program;
    try {
        if (submission.unreadable)
            throw ZuroError(*submission.unreadable);
        const std::string text = readSubmission(submission.file);
        if (looksLikeUtf8(text))
            result.note = std::string(kUtf8Note);
        program = programLines(text);
    } catch (const ZuroError& error) {
        CaseResult unreadable;
        unreadable.status = CaseStatus::Unreadable;
        unreadable.message = errorBoxText(error.message());
        result.cases.assign(task.cases.size(), unreadable);
        return result;
    }
    for (const TaskCase& taskCase : task.cases)
        result.cases.push_back(runCase(machine, program, taskCase));
    return result;
}

std::vector<SubmissionResult>
checkSubmissions(const Task& task, const std::vector<Submission>& submissions, unsigned jobs) {
    std::vector<SubmissionResult> results(submissions.size());
    std::atomic<std::size_t> next = 0;
    const auto work = [&] {
        // A machine per worker, made fresh for every case.
        const auto machine = std::make_unique<Machine>();
        for (std::size_t i = next++; i < submissions.size(); i = next++)
            results[i] = checkSubmission(*machine, task, submissions[i]);
    };
    const std::size_t workers = std::clamp<std::size_t>(
        std::min(jobs, kMostJobs), 1, std::max<std::size_t>(submissions.size(), 1));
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

std::vector<Submission> expandSubmissions(const std::vector<std::string>& arguments) {
    std::vector<Submission> submissions;
    for (const std::string& argument : arguments) {
        std::error_code error;
        if (!fs::is_directory(argument, error)) {
            submissions.push_back({argument, std::nullopt});
            continue;
        }
        std::vector<std::string> names;
        fs::directory_iterator entry(argument, error);
        for (; !error && entry != fs::directory_iterator(); entry.increment(error))
            if (isProgramName(entry->path().filename().string()))
                names.push_back(entry->path().filename().string());
        if (error) {
            submissions.push_back({argument, "cannot read the folder: " + error.message()});
            continue;
        }
        if (names.empty()) {
            submissions.push_back({argument, "the folder holds no .ZUR file"});
            continue;
        }
        // Sorted by name alone: the folder part is the same for all.
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            submissions.push_back({(fs::path(argument) / name).string(), std::nullopt});
    }
    return submissions;
}

} // namespace zuro

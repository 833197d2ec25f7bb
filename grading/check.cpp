#include "check.h"

#include "cp1251.h"
#include "error.h"
#include "headless_driver.h"
#include "headless_window.h"
#include "machine.h"
#include "program_file.h"
#include "run_cycle.h"
#include "russian_order.h"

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

    // The kept lines in UTF-8, and what the rest came to.
    void fillOutput(CaseResult& result) const {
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

// What a run writes to the machine, put back when it is over, so that the next case finds
// the machine as at process start: empty store lines, every cell 0. Only a run start writes
// store lines, and only up to DLINA. The cells are cleared in one pass of 128 KB: noting
// each write of "ПЕР" would cost every step a call and keep the ticks out of their batch.
class MachineRestorer {
public:
    explicit MachineRestorer(Machine& machine) : machine_(machine) {}
    MachineRestorer(const MachineRestorer&) = delete;
    MachineRestorer& operator=(const MachineRestorer&) = delete;
    ~MachineRestorer() {
        for (int32_t i = 1; i <= std::min(machine_.DLINA, kStoreLines); ++i)
            machine_.PROG.write(i, {});
        machine_.PAMYAT.fill(0);
        machine_.DLINA = 0;
        machine_.AKK = 0;
        machine_.randomState = 0;
    }

private:
    Machine& machine_;
};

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

std::string secondsText(double seconds) {
    std::ostringstream text;
    text << seconds;
    return text.str();
}

} // namespace

std::string readSubmission(const std::string& file) {
    return normaliseLineBreaks(readSubmissionBytes(file));
}

std::string readSubmissionBytes(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        struct stat status {};
        const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        ::close(fd);
        if (!regular)
            throw ZuroError("Cannot open file \"" + fullPath(file) + "\". It is " +
                            fileKind(status.st_mode) + ", not a regular file");
    }
    return readProgramBytes(file);
}

void Watchdog::Slot::arm(std::chrono::steady_clock::time_point deadline) {
    const std::lock_guard lock(mutex_);
    expired.store(false, std::memory_order_relaxed);
    deadline_ = deadline;
}

void Watchdog::Slot::disarm() {
    const std::lock_guard lock(mutex_);
    deadline_.reset();
}

Watchdog::Watchdog(std::size_t slots)
    : slots_(std::make_unique<Slot[]>(slots)), count_(slots),
      thread_([this](const std::stop_token& stop) { watch(stop); }) {}

// Looks once a millisecond, or sooner when a deadline comes first: a limit holds within a
// millisecond or two, and a thousand looks a second cost nothing beside the runs.
void Watchdog::watch(const std::stop_token& stop) {
    using Clock = std::chrono::steady_clock;
    while (!stop.stop_requested()) {
        const Clock::time_point now = Clock::now();
        Clock::time_point nearest = now + std::chrono::milliseconds(1);
        for (std::size_t i = 0; i < count_; ++i) {
            Slot& slot = slots_[i];
            const std::lock_guard lock(slot.mutex_);
            if (!slot.deadline_)
                continue;
            if (*slot.deadline_ <= now)
                slot.expired.store(true, std::memory_order_relaxed);
            else
                nearest = std::min(nearest, *slot.deadline_);
        }
        std::this_thread::sleep_until(nearest);
    }
}

CaseResult runCase(Machine& machine, const std::vector<std::string>& program,
                   const TaskCase& taskCase) {
    Watchdog watchdog(1);
    return runCase(machine, program, taskCase, watchdog.slot(0));
}

CaseResult runCase(Machine& machine, const std::vector<std::string>& program,
                   const TaskCase& taskCase, Watchdog::Slot& slot) {
    CaseWindow window(taskCase.output.size() + kLinesKeptBeyondExpected);
    RunCycle cycle(machine, window, [seed = mixedSeed(taskCase.seed)] { return seed; });
    CaseResult result;
    std::optional<std::string> failure;
    int32_t failureLine = 0;
    std::size_t answered = 0;
    DrivePolicy policy;
    policy.answer = [&](std::string_view) -> std::optional<std::string> {
        if (answered == taskCase.input.size())
            return std::nullopt;
        return utf8ToCp1251(taskCase.input[answered++]);
    };
    // The first failure is the one the pupil has to mend; the run goes on after it.
    policy.failed = [&](int32_t line, const ZuroError& error) {
        if (failure)
            return;
        failure = errorBoxText(error.message());
        failureLine = line;
    };
    policy.stepLimit = taskCase.steps;
    policy.interrupt = &slot.expired;

    const auto start = std::chrono::steady_clock::now();
    DriveEnd end = DriveEnd::Ended;
    {
        const MachineRestorer restorer(machine);
        slot.arm(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(taskCase.seconds)));
        cycle.runStart(program);
        end = drive(cycle, window, policy);
        slot.disarm();
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.steps = cycle.steps();
    window.fillOutput(result);
    result.answersAsked = answered;
    const bool matches = !firstDifference(taskCase.output, result.output, taskCase.comparison,
                                          result.nonBlankLinesCut);
    if (failure) {
        result.status = CaseStatus::Error;
        result.message = failure;
        result.line = failureLine;
        return result;
    }
    if (end == DriveEnd::Ended) {
        result.status = matches ? CaseStatus::Pass : CaseStatus::Wrong;
        return result;
    }
    if (cycle.stepLine() > 0)
        result.line = cycle.stepLine();
    switch (end) {
    case DriveEnd::StepLimit:
        result.status = CaseStatus::Steps;
        result.message =
            "the step limit of " + std::to_string(taskCase.steps) + " steps stopped the run";
        break;
    case DriveEnd::Interrupted:
        result.status = CaseStatus::Time;
        result.message =
            "the time limit of " + secondsText(taskCase.seconds) + " s stopped the run";
        break;
    default:
        result.status = CaseStatus::Input;
        result.prompt = cp1251ToUtf8(window.prompt());
        result.message = "no answer left for the input request \"" + result.prompt + "\" (" +
                         std::to_string(taskCase.input.size()) + " given)";
        break;
    }
    return result;
}

namespace {

SubmissionResult unreadableSubmission(const Task& task, const std::string& file,
                                      std::string_view reason) {
    CaseResult unreadable;
    unreadable.status = CaseStatus::Unreadable;
    unreadable.message = errorBoxText(reason);
    return {file, std::vector<CaseResult>(task.cases.size(), unreadable), {}};
}

} // namespace

SubmissionResult checkSubmission(Machine& machine, const Task& task, const Submission& submission,
                                 Watchdog::Slot& slot) {
    if (submission.unreadable)
        return unreadableSubmission(task, submission.file, *submission.unreadable);
    SubmissionResult result{submission.file, {}, {}};
    std::vector<std::string> program;
    try {
        const std::string bytes = readSubmissionBytes(submission.file);
        program = programLines(normaliseLineBreaks(bytes));
        result.notes = notesOnFile(bytes, program.size());
    } catch (const ZuroError& error) {
        return unreadableSubmission(task, submission.file, error.message());
    }
    for (const TaskCase& taskCase : task.cases)
        result.cases.push_back(runCase(machine, program, taskCase, slot));
    return result;
}

std::vector<SubmissionResult>
checkSubmissions(const Task& task, const std::vector<Submission>& submissions, unsigned jobs) {
    std::vector<SubmissionResult> results(submissions.size());
    std::atomic<std::size_t> next = 0;
    const std::size_t workers = std::clamp<std::size_t>(
        std::min(jobs, kMostJobs), 1, std::max<std::size_t>(submissions.size(), 1));
    Watchdog watchdog(workers);
    const auto work = [&](std::size_t worker) {
        // A machine per worker, made fresh for every case.
        const auto machine = std::make_unique<Machine>();
        for (std::size_t i = next++; i < submissions.size(); i = next++) {
            try {
                results[i] = checkSubmission(*machine, task, submissions[i], watchdog.slot(worker));
            } catch (const std::bad_alloc&) {
                // One submission too large for the memory left does not end the class's check.
                results[i] = unreadableSubmission(task, submissions[i].file,
                                                  "there was not enough memory to check it");
            }
        }
    };
    if (workers > 1)
        growMemoryInLargeSteps();
    {
        // Joined at the end of this block, before the results are handed on.
        std::vector<std::jthread> threads;
        for (std::size_t i = 1; i < workers; ++i)
            threads.emplace_back(work, i);
        work(0);
    }
    return results;
}

SubmissionList listSubmissions(const std::vector<std::string>& arguments) {
    SubmissionList list;
    for (const std::string& argument : arguments) {
        std::error_code error;
        if (!fs::is_directory(argument, error)) {
            list.submissions.push_back({argument, std::nullopt});
            continue;
        }
        std::vector<std::string> names;
        std::vector<std::string> others;
        fs::directory_iterator entry(argument, error);
        for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (isProgramName(name))
                names.push_back(name);
            else
                others.push_back(entry->is_directory() ? name + "/" : name);
        }
        if (error) {
            list.submissions.push_back({argument, "cannot read the folder: " + error.message()});
            continue;
        }
        // Sorted by name alone: the folder part is the same for all.
        std::sort(names.begin(), names.end(), russianLess);
        std::sort(others.begin(), others.end(), russianLess);
        for (const std::string& name : others)
            list.otherFiles.push_back((fs::path(argument) / name).string());
        if (names.empty()) {
            list.submissions.push_back({argument, "the folder holds no .ZUR file"});
            continue;
        }
        for (const std::string& name : names)
            list.submissions.push_back({(fs::path(argument) / name).string(), std::nullopt});
    }
    return list;
}

std::vector<Submission> expandSubmissions(const std::vector<std::string>& arguments) {
    return listSubmissions(arguments).submissions;
}

} // namespace zuro

#include "check.h"

#include "cp1251.h"
#include "error.h"
#include "headless_driver.h"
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
    const auto start = std::chrono::steady_clock::now();
    slot.arm(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(taskCase.seconds)));
    CaseRun run(machine, program, taskCase, &slot.expired);
    while (!run.advance(UINT64_MAX)) {
    }
    slot.disarm();
    CaseResult result = run.result();
    // The time the watchdog kept, from its arming.
    result.seconds = secondsSince(start);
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

#include "check.h"

#include "error.h"
#include "machine.h"
#include "program_file.h"
#include "russian_order.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <sys/stat.h>
#include <system_error>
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

} // namespace

bool isProgramName(std::string_view name) {
    if (name.size() < 4)
        return false;
    std::string extension(name.substr(name.size() - 4));
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".zur";
}

std::string readSubmission(const std::string& file) {
    return normaliseLineBreaks(readSubmissionBytes(file));
}

std::string readSubmissionBytes(const std::string& file) {
    const auto cannotOpen = [&file](const std::string& reason) {
        return ZuroError("Cannot open file \"" + file + "\". " + reason);
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw cannotOpen(openFailureReason(file, errno));
    const struct Closing {
        int fd;
        ~Closing() { ::close(fd); }
    } closing{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        throw cannotOpen(std::strerror(errno));
    if (!S_ISREG(status.st_mode))
        throw cannotOpen("It is " + fileKind(status.st_mode) + ", not a regular file");
    if (static_cast<uint64_t>(status.st_size) > kEditorCapacity)
        throw ZuroError("Text exceeds memo capacity");
    // One byte more than its size, so that the read that finds the end needs no more room.
    std::string bytes(static_cast<std::size_t>(status.st_size) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(std::min(kEditorCapacity + 1, bytes.size() * 2));
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw cannotOpen(std::strerror(errno));
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
        if (used > kEditorCapacity)
            throw ZuroError("Text exceeds memo capacity");
        // A regular file that gives fewer bytes than asked for has ended: no read to find so.
        if (used < bytes.size())
            break;
    }
    bytes.resize(used);
    return bytes;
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

std::jthread startThread(std::function<void(std::stop_token)> body) {
    return std::jthread(std::move(body));
}

Watchdog::Watchdog(std::size_t slots, const ThreadStarter& start)
    : slots_(std::make_unique<Slot[]>(slots)), count_(slots),
      thread_(start([this](const std::stop_token& stop) { watch(stop); })) {}

// Looks once a millisecond, or sooner when a deadline comes first: a limit holds within a
// millisecond or two, and a thousand looks a second cost nothing beside the runs. A stop
// ends the wait at once, so that a batch does not wait for the last look.
void Watchdog::watch(const std::stop_token& stop) {
    using Clock = std::chrono::steady_clock;
    std::unique_lock sleeping(sleeping_);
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
        wake_.wait_until(sleeping, stop, nearest, [] { return false; });
    }
}

namespace {

// A case on the class's thread: the watchdog keeps its time from the start, and the run's
// slice is the whole case.
CaseResult runCaseOn(Machine& machine, const std::vector<std::string>& program,
                     const TaskCase& taskCase, Watchdog::Slot& slot, StoreLines store) {
    const auto start = std::chrono::steady_clock::now();
    // Bounded as a task file bounds it, so that the deadline fits the clock.
    const double seconds = std::clamp(taskCase.seconds, 0.0, kMostCaseSeconds);
    slot.arm(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                         std::chrono::duration<double>(seconds)));
    CaseRun run(machine, program, taskCase, &slot.expired, store);
    while (!run.advance(UINT64_MAX)) {
    }
    slot.disarm();
    CaseResult result = run.result();
    // The time the watchdog kept, from its arming.
    result.seconds = secondsSince(start);
    return result;
}

} // namespace

CaseResult runCase(Machine& machine, const std::vector<std::string>& program,
                   const TaskCase& taskCase) {
    Watchdog watchdog(1);
    return runCase(machine, program, taskCase, watchdog.slot(0));
}

CaseResult runCase(Machine& machine, const std::vector<std::string>& program,
                   const TaskCase& taskCase, Watchdog::Slot& slot) {
    return runCaseOn(machine, program, taskCase, slot, StoreLines::Cleared);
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
        result.cases.push_back(
            runCaseOn(machine, program, taskCase, slot, StoreLines::KeptForTheSameProgram));
    clearStoreLines(machine);
    return result;
}

namespace {

// Hands the results on in the order of the submissions, each as soon as it and every one
// before it are done. A worker waits before it takes a submission more than `ahead` past
// the first not handed on, so that a slow submission holds back a bounded number of
// results, whatever the size of the class. Workers take and leave results without a lock,
// which fifteen of them would otherwise wait on for every submission.
class InOrder {
public:
    InOrder(std::size_t count, std::size_t ahead,
            const std::function<void(const SubmissionResult&)>& finished)
        : count_(count), slots_(ahead), finished_(finished) {}

    // The next submission to check; count when none is left.
    std::size_t take() {
        const std::size_t i = std::min(taken_.fetch_add(1), count_);
        if (i < count_ && !hasRoom(i)) {
            std::unique_lock lock(mutex_);
            ++waiting_;
            room_.wait(lock, [&] { return hasRoom(i); });
            --waiting_;
        }
        return i;
    }

    // Whoever finds the next result in its turn ready hands on every one that is, one
    // thread at a time; a result left while it does is handed on by it or by its leaver.
    void done(std::size_t i, SubmissionResult result) {
        Slot& slot = slots_[i % slots_.size()];
        slot.result = std::move(result);
        slot.ready.store(true);
        while (slots_[handedOn_.load() % slots_.size()].ready.load() && !handing_.exchange(true)) {
            for (;;) {
                const std::size_t next = handedOn_.load();
                Slot& ready = slots_[next % slots_.size()];
                if (next == count_ || !ready.ready.load(std::memory_order_acquire))
                    break;
                finished_(ready.result);
                ready.ready.store(false, std::memory_order_relaxed);
                handedOn_.store(next + 1);
                if (waiting_.load() > 0) {
                    const std::lock_guard lock(mutex_);
                    room_.notify_all();
                }
            }
            handing_.store(false);
        }
    }

private:
    // A result stays in its slot once handed on, until the slot's next result replaces it:
    // the worker that brings that one frees it, not the one handing on.
    struct Slot {
        SubmissionResult result;
        std::atomic<bool> ready = false;
    };

    bool hasRoom(std::size_t i) const { return i < handedOn_.load() + slots_.size(); }

    std::size_t count_;
    std::vector<Slot> slots_;
    std::atomic<std::size_t> taken_ = 0;
    std::atomic<std::size_t> handedOn_ = 0;
    std::atomic<bool> handing_ = false;
    // Workers that wait for room, only when a slow submission holds the others back.
    std::mutex mutex_;
    std::condition_variable room_;
    std::atomic<int> waiting_ = 0;
    const std::function<void(const SubmissionResult&)>& finished_;
};

} // namespace

std::size_t checkSubmissions(const Task& task, const std::vector<Submission>& submissions,
                             unsigned jobs,
                             const std::function<void(const SubmissionResult&)>& finished,
                             const ThreadStarter& start) {
    const std::size_t wanted = std::clamp<std::size_t>(
        std::min(jobs, kMostJobs), 1, std::max<std::size_t>(submissions.size(), 1));
    std::optional<Watchdog> watchdog;
    try {
        watchdog.emplace(wanted, start);
    } catch (const std::system_error& error) {
        throw CheckCannotStart(std::string("cannot start a thread to keep the time limits: ") +
                               error.code().message());
    }
    InOrder order(submissions.size(), std::max<std::size_t>(64, 16 * wanted), finished);
    const auto work = [&](Machine& machine, std::size_t worker) {
        for (std::size_t i = order.take(); i < submissions.size(); i = order.take()) {
            SubmissionResult result;
            try {
                result = checkSubmission(machine, task, submissions[i], watchdog->slot(worker));
            } catch (const std::bad_alloc&) {
                // One submission too large for the memory left does not end the class's check.
                result = unreadableSubmission(task, submissions[i].file,
                                              "there was not enough memory to check it");
            }
            order.done(i, std::move(result));
        }
    };
    if (wanted > 1)
        growMemoryInLargeSteps();
    // A machine per worker, put back as at process start after every case, each made by its
    // own worker, at the same time. Workers the system refuses a thread or a machine are left out:
    // the others check their submissions.
    std::unique_ptr<Machine> machine;
    try {
        machine = std::make_unique<Machine>();
    } catch (const std::bad_alloc&) {
        throw CheckCannotStart("there is not enough memory to check the submissions");
    }
    {
        // Joined at the end of this block, once every result is handed on.
        std::vector<std::jthread> threads;
        for (std::size_t worker = 1; worker < wanted; ++worker) {
            try {
                threads.push_back(start([&work, worker](const std::stop_token&) {
                    std::unique_ptr<Machine> own;
                    try {
                        own = std::make_unique<Machine>();
                    } catch (const std::bad_alloc&) {
                        return;
                    }
                    work(*own, worker);
                }));
            } catch (const std::system_error&) {
                break;
            }
        }
        work(*machine, 0);
        return threads.size() + 1;
    }
}

std::vector<SubmissionResult>
checkSubmissions(const Task& task, const std::vector<Submission>& submissions, unsigned jobs) {
    std::vector<SubmissionResult> results;
    results.reserve(submissions.size());
    checkSubmissions(task, submissions, jobs,
                     [&results](const SubmissionResult& result) { results.push_back(result); });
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
        sortRussian(names);
        sortRussian(others);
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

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
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <malloc.h>
#include <memory>
#include <sstream>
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

bool onlyBlanks(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

std::size_t bytesOf(const std::vector<std::string>& lines) {
    std::size_t bytes = 0;
    for (const std::string& line : lines)
        bytes += line.size();
    return bytes;
}

// The output area as the learner would see it at the end, the end message left out: its
// first lines up to a bound in lines and one in bytes, the rest only counted, and every
// line compared with the expected ones as it comes.
class CaseWindow : public HeadlessWindow {
public:
    explicit CaseWindow(const TaskCase& taskCase)
        : comparison_(taskCase.output, taskCase.comparison, kBytesKeptBeyondExpected),
          keptLines_(taskCase.output.size() + kLinesKeptBeyondExpected),
          keptBytes_(bytesOf(taskCase.output) + kBytesKeptBeyondExpected) {}

    void appendLine(std::string_view line) override {
        ++areaLines_;
        comparison_.add(line);
        if (outputArea_.size() < keptLines_ && bytes_ < keptBytes_) {
            outputArea_.emplace_back(line.substr(0, keptBytes_ - bytes_));
            bytes_ += outputArea_.back().size();
        } else {
            nonBlankLinesCut_ |= !onlyBlanks(line);
        }
    }
    void clearOutput() override {
        outputArea_.clear();
        areaLines_ = 0;
        bytes_ = 0;
        nonBlankLinesCut_ = false;
        comparison_.clear();
    }
    void appendEndMessage() override {}

    // The kept lines in UTF-8, what the rest came to and where they differ.
    void fillOutput(CaseResult& result) const {
        result.output.clear();
        result.output.reserve(outputArea_.size());
        for (const std::string& line : outputArea_)
            result.output.push_back(cp1251ToUtf8(line));
        result.outputLines = areaLines_;
        result.nonBlankLinesCut = nonBlankLinesCut_;
        result.difference = comparison_.difference();
        result.gotCharacters = comparison_.gotCharacters();
    }

private:
    OutputComparison comparison_;
    std::size_t keptLines_;
    std::size_t keptBytes_;
    std::vector<std::string> outputArea_;
    std::size_t bytes_ = 0;
    uint64_t areaLines_ = 0;
    bool nonBlankLinesCut_ = false;
};

// What a run writes to the machine, put back when it is over, so that the next case finds
// the machine as at process start: empty store lines, every cell 0. Only a run start writes
// store lines, and only up to DLINA; only "ПЕР" writes cells, besides the counter. Noting
// each write would cost every step a call and keep the ticks out of their batch, so the
// store's lines tell instead: a line decoded has been performed, and a "ПЕР" with a number
// of its own wrote only that cell. One that takes its cell's number from a cell can have
// written any: then all 128 KB are cleared.
//
// The store lines may stay for the next case of the same program, which finds them as its
// run start writes them: each case of a submission then decodes its lines only once.
enum class StoreLines { Cleared, KeptForTheSameProgram };

void clearStoreLines(Machine& machine) {
    for (int32_t i = 1; i <= std::min(machine.DLINA, kStoreLines); ++i)
        machine.PROG.write(i, {});
    machine.DLINA = 0;
}

class MachineRestorer {
public:
    MachineRestorer(Machine& machine, StoreLines store) : machine_(machine), store_(store) {}
    MachineRestorer(const MachineRestorer&) = delete;
    MachineRestorer& operator=(const MachineRestorer&) = delete;
    ~MachineRestorer() {
        const int32_t written = std::min(machine_.DLINA, kStoreLines);
        if (onlyOwnCellsWritten(written)) {
            for (int32_t i = 1; i <= written; ++i)
                if (const DecodedLine& line = machine_.PROG.decoding(i); writesCell(line))
                    machine_.PAMYAT[static_cast<std::size_t>(line.number)] = 0;
            machine_.lineCounter() = 0;
        } else {
            machine_.PAMYAT.fill(0);
        }
        if (store_ == StoreLines::Cleared)
            clearStoreLines(machine_);
        machine_.AKK = 0;
        machine_.randomState = 0;
    }

private:
    static bool writesCell(const DecodedLine& line) {
        return line.command == static_cast<uint8_t>(Command::PER) &&
               line.value == DecodedLine::Value::Direct && line.number >= 0 &&
               line.number < kCellCount;
    }

    // Whether every cell the run wrote is named by a performed "ПЕР" line itself.
    bool onlyOwnCellsWritten(int32_t written) const {
        for (int32_t i = 1; i <= written; ++i) {
            const DecodedLine& line = machine_.PROG.decoding(i);
            if (line.command == static_cast<uint8_t>(Command::PER) &&
                line.value == DecodedLine::Value::Cell)
                return false;
        }
        return true;
    }

    Machine& machine_;
    StoreLines store_;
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

} // namespace

std::string readSubmission(const std::string& file) {
    return normaliseLineBreaks(readSubmissionBytes(file));
}

std::string readSubmissionBytes(const std::string& file) {
    const auto cannotOpen = [&file](const std::string& reason) {
        return ZuroError("Cannot open file \"" + file + "\". " + reason);
    };
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw cannotOpen(std::strerror(errno));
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

CaseResult runCaseOn(Machine& machine, const std::vector<std::string>& program,
                     const TaskCase& taskCase, Watchdog::Slot& slot, StoreLines store);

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

CaseResult runCaseOn(Machine& machine, const std::vector<std::string>& program,
                     const TaskCase& taskCase, Watchdog::Slot& slot, StoreLines store) {
    CaseWindow window(taskCase);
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
        const MachineRestorer restorer(machine, store);
        // Bounded as a task file bounds it, so that the deadline fits the clock.
        const double seconds = std::clamp(taskCase.seconds, 0.0, kMostCaseSeconds);
        slot.arm(start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                             std::chrono::duration<double>(seconds)));
        cycle.runStart(program);
        end = drive(cycle, window, policy);
        slot.disarm();
    }
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    result.steps = cycle.steps();
    window.fillOutput(result);
    result.answersAsked = answered;
    const bool matches = !result.difference;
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
    // A machine per worker, made fresh for every case, each made by its own worker, at the
    // same time. Workers the system refuses a thread or a machine are left out: the others
    // check their submissions.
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

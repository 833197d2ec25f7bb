#pragma once

#include "case_result.h"
#include "case_run.h"
#include "task_file.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace zuro {

struct Machine;

// Starts a thread of the check: a worker or the watchdog. Throws std::system_error when the
// system gives no more threads (a limit on processes or on memory); tests give one that
// refuses.
using ThreadStarter = std::function<std::jthread(std::function<void(std::stop_token)>)>;
std::jthread startThread(std::function<void(std::stop_token)> body);

// Stops the cases that outrun their time limits, however slow one step is: each worker arms
// its slot with its case's deadline, and one thread sets the slot's flag once the deadline
// has passed; the run reads the flag before every tick.
class Watchdog {
public:
    class Slot {
    public:
        void arm(std::chrono::steady_clock::time_point deadline);
        void disarm();

        std::atomic<bool> expired = false;

    private:
        friend class Watchdog;
        // Held while the deadline changes or is looked at, so that a look at the previous
        // case's deadline cannot stop the next case.
        std::mutex mutex_;
        std::optional<std::chrono::steady_clock::time_point> deadline_;
    };

    // Throws std::system_error when its thread cannot start.
    explicit Watchdog(std::size_t slots, const ThreadStarter& start = startThread);

    Slot& slot(std::size_t i) { return slots_[i]; }

private:
    void watch(const std::stop_token& stop);

    std::unique_ptr<Slot[]> slots_;
    std::size_t count_;
    std::mutex sleeping_;
    std::condition_variable_any wake_; // a stop ends the wait at once
    std::jthread thread_;              // last: stopped and joined before the slots go
};

// One case on a machine as at process start, which it leaves so: the cells and store lines
// its run wrote are put back. `program` holds the submission's lines in Windows-1251. The
// case's time limit is kept by `slot`, or by a watchdog of its own.
CaseResult runCase(Machine& machine, const std::vector<std::string>& program,
                   const TaskCase& taskCase, Watchdog::Slot& slot);
CaseResult runCase(Machine& machine, const std::vector<std::string>& program,
                   const TaskCase& taskCase);

// A row of the report: a file to check, or what makes it unreadable before it is opened
// (a folder without programs, or one that cannot be listed).
struct Submission {
    std::string file;
    std::optional<std::string> unreadable;
};

// A submission's text, read as the editor opens it, the file opened once. Throws ZuroError,
// naming the file as given, for a file that is not a regular file (a named pipe would wait
// for a writer, a device could read for ever), without waiting on it, and for one that
// cannot be read.
std::string readSubmission(const std::string& file);

// The same file's bytes as they are, before line breaks are made one and a NUL byte ends
// the text.
std::string readSubmissionBytes(const std::string& file);

// Every case of the task on one submission. A file that is not a regular file, or cannot
// be read, is unreadable in every case; opening it never waits.
SubmissionResult checkSubmission(Machine& machine, const Task& task, const Submission& submission,
                                 Watchdog::Slot& slot);

// The most submissions checked at a time.
inline constexpr unsigned kMostJobs = 1024;

// No thread of the check could start, not even the watchdog that keeps the time limits, or
// no machine could be made for this thread.
class CheckCannotStart : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every submission, `jobs` at a time (never more workers than submissions, and only as many
// as the system lets start, down to this thread alone). `finished` gets each result in the
// order of `submissions`, as soon as it and every one before it are done, from one thread
// at a time; workers wait rather than run far ahead of a slow submission, so that the
// results waiting their turn stay few. Gives the number of workers started. Throws
// CheckCannotStart.
std::size_t checkSubmissions(const Task& task, const std::vector<Submission>& submissions,
                             unsigned jobs,
                             const std::function<void(const SubmissionResult&)>& finished,
                             const ThreadStarter& start = startThread);

// The same, the results gathered in the order of `submissions`.
std::vector<SubmissionResult>
checkSubmissions(const Task& task, const std::vector<Submission>& submissions, unsigned jobs);

// Whether a file name ends in .ZUR, the extension in either case: a program handed in.
bool isProgramName(std::string_view name);

// The submissions the arguments stand for: a file for itself, a folder for every entry
// named *.ZUR (the extension in either case) in Russian alphabetical order, whatever the
// entry is. A folder without such an entry, or one that cannot be read, is one unreadable
// row. The folders' other entries are not checked, but named, so that the teacher sees a
// program handed in as .txt; a folder among them ends in "/".
struct SubmissionList {
    std::vector<Submission> submissions;
    std::vector<std::string> otherFiles;
};
SubmissionList listSubmissions(const std::vector<std::string>& arguments);

// The submissions alone.
std::vector<Submission> expandSubmissions(const std::vector<std::string>& arguments);

} // namespace zuro

#pragma once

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

// How one case of one submission went. A case has exactly one status; when several things
// went wrong, the submission cannot be opened comes first, then a failed step or rejected
// answer (the first one is what the pupil has to mend), then what stopped the run, then a
// wrong output.
enum class CaseStatus {
    Pass,
    Wrong,      // the run ended normally, but the output area differs
    Error,      // a step failed or an answer was rejected
    Steps,      // the step limit stopped the run
    Time,       // the wall-clock limit stopped the run
    Input,      // an input request found no answer left
    Unreadable, // the submission cannot be opened
};

// "pass", "wrong", "error", "steps", "time", "input", "unreadable".
std::string_view statusName(CaseStatus status);

// Lines of the output area a case keeps beyond the expected ones: enough to show where and
// how it differs, while a batch of endless printing loops does not keep millions of lines.
inline constexpr std::size_t kLinesKeptBeyondExpected = 100;
// Bytes of the output area a case keeps beyond the expected lines' own, however long its
// lines: one pupil printing a megabyte line in a loop must not hold hundreds of megabytes.
inline constexpr std::size_t kBytesKeptBeyondExpected = 64 * 1024;

// The first line where the output differs from the expected lines under the comparison:
// its number (1-based) and both sides, a missing line as nullopt.
struct Difference {
    std::size_t line = 0;
    std::optional<std::string> expected;
    std::optional<std::string> got;
};

struct CaseResult {
    CaseStatus status = CaseStatus::Pass;
    uint64_t steps = 0;
    double seconds = 0;
    // The output area at the end, UTF-8: its first lines only, up to
    // kLinesKeptBeyondExpected beyond the expected ones and kBytesKeptBeyondExpected beyond
    // their bytes (the last kept line cut there), which still show where it differs.
    std::vector<std::string> output;
    // The lines the output area held at the end, the ones not kept counted too.
    uint64_t outputLines = 0;
    // Whether a line not kept holds more than blanks: then under "trim" the output is
    // longer than the kept lines show, even where they end in empty lines.
    bool nonBlankLinesCut = false;
    // What went wrong, and the program line it went wrong on, when there is one: the first
    // failure, the line that stopped the run or the input request left without an answer.
    std::optional<std::string> message;
    std::optional<int32_t> line;
    // Where the whole output area differs from the expected lines, worked out as its lines
    // came; nullopt when it matches. `got` is cut to kBytesKeptBeyondExpected bytes, and
    // `gotCharacters` then says how long the line was.
    std::optional<Difference> difference;
    std::size_t gotCharacters = 0;
};

struct SubmissionResult {
    std::string file;
    std::vector<CaseResult> cases;
    // What the teacher should know about the file beside its cases: that it looks saved in
    // UTF-8.
    std::optional<std::string> note;

    int passed() const;
};

// The points of the cases a submission passed, and the most a submission can get.
uint64_t pointsOf(const Task& task, const SubmissionResult& submission);
uint64_t mostPoints(const Task& task);

// firstDifference on lines that come one by one, in Windows-1251, keeping none of them but
// the first that differs: what a case compares its output area with.
class OutputComparison {
public:
    OutputComparison(const std::vector<std::string>& expected, Comparison comparison);

    void add(std::string_view line);
    void clear();
    // UTF-8; `got` cut to kBytesKeptBeyondExpected bytes.
    std::optional<Difference> difference() const;
    // The length of the differing line, when `got` is cut.
    std::size_t gotCharacters() const { return gotCharacters_; }

private:
    std::string_view compared(std::string_view line) const;

    Comparison comparison_;
    std::vector<std::string> want_; // Windows-1251, as the comparison sees them
    uint64_t lines_ = 0;
    uint64_t counted_ = 0; // the lines the comparison sees: under "trim" up to the last non-empty
    std::optional<uint64_t> mismatch_;
    std::string mismatchGot_;
    std::size_t gotCharacters_ = 0;
};

// The first line where the output differs from the expected lines under the comparison.
// `nonBlankLinesCut` says that lines holding more than blanks follow the output given.
std::optional<Difference> firstDifference(const std::vector<std::string>& expected,
                                          const std::vector<std::string>& output,
                                          Comparison comparison, bool nonBlankLinesCut = false);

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

// Every case of the task on one submission. A file that is not a regular file, or cannot
// be read, is unreadable in every case; opening it never waits.
SubmissionResult checkSubmission(Machine& machine, const Task& task, const Submission& submission,
                                 Watchdog::Slot& slot);

// The most submissions checked at a time.
inline constexpr unsigned kMostJobs = 1024;

// No thread of the check could start, not even the watchdog that keeps the time limits.
class ThreadsRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Every submission, `jobs` at a time (never more workers than submissions, and only as many
// as the system lets start, down to this thread alone). `finished` gets each result in the
// order of `submissions`, as soon as it and every one before it are done, from one thread
// at a time; workers wait rather than run far ahead of a slow submission, so that the
// results waiting their turn stay few. Gives the number of workers that checked. Throws
// ThreadsRefused.
std::size_t checkSubmissions(const Task& task, const std::vector<Submission>& submissions,
                             unsigned jobs,
                             const std::function<void(const SubmissionResult&)>& finished,
                             const ThreadStarter& start = startThread);

// The same, the results gathered in the order of `submissions`.
std::vector<SubmissionResult>
checkSubmissions(const Task& task, const std::vector<Submission>& submissions, unsigned jobs);

// The submissions the arguments stand for: a file for itself, a folder for every entry
// named *.ZUR (the extension in either case) in name order, whatever the entry is. A
// folder without such an entry, or one that cannot be read, is one unreadable row.
std::vector<Submission> expandSubmissions(const std::vector<std::string>& arguments);

} // namespace zuro

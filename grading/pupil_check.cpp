/*
 * Runs a program through a task's cases in short slices, and lists a course's tasks for choosing
 * one. PupilCheck keeps the case under way between calls of runFor, so the caller repeats the call
 * until it returns true. courseTasks reads a folder and leaves the judging of file names to
 * courseTask; caseReplay gives the seed and answers for running a case again.
 */
#include "pupil_check.h"

#include "cp1251.h"
#include "machine.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>

namespace zuro {

namespace {

// Ticks between readings of the clock: a fraction of a millisecond, however slow the
// machine.
constexpr uint64_t kTicksBetweenReadings = 4096;

// The steady clock is not moved by changes of the system time, which could otherwise stretch or
// cut a slice.
int64_t nowNanoseconds() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The whole text must be a number that fits an int: "", "3a", "+3" and "-3" give nothing, while
// "05" gives 5.
std::optional<int> number(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty() || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

PupilCheck::PupilCheck(Task task, std::vector<std::string> program)
    : task_(std::move(task)), program_(std::move(program)), machine_(std::make_unique<Machine>()) {
    // Uses task_, as the parameter `task` has already been moved from.
    results_.reserve(task_.cases.size());
}

// Defined here, where Machine is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
PupilCheck::~PupilCheck() = default;

bool PupilCheck::runFor(int64_t nanoseconds) {
    const int64_t until = nowNanoseconds() + nanoseconds;
    while (!finished()) {
        // The number of results is also the index of the next case, so a result must be added
        // exactly once per case.
        if (!run_)
            run_ = std::make_unique<CaseRun>(*machine_, program_, task_.cases[results_.size()]);
        // The result is taken before the run is dropped; an empty run_ then makes the next pass
        // start the next case.
        if (run_->advance(kTicksBetweenReadings)) {
            results_.push_back(run_->result());
            run_.reset();
        }
        // The clock is read after the work, so even a budget of 0 advances an unfinished check by
        // one slice.
        if (nowNanoseconds() >= until)
            break;
    }
    return finished();
}

std::optional<CourseTask> courseTask(const std::string& fileName, const Task& task) {
    const std::string_view name(fileName);
    constexpr std::string_view kSuffix = ".toml";
    if (name.size() <= kSuffix.size() || !name.ends_with(kSuffix))
        return std::nullopt;
    const std::string_view stem = name.substr(0, name.size() - kSuffix.size());
    // Splits at the first dot, so "1.2.3.toml" leaves "2.3" as the exercise, which is no whole
    // number and is refused.
    const std::size_t dot = stem.find('.');
    if (dot == std::string_view::npos)
        return std::nullopt;
    const auto section = number(stem.substr(0, dot));
    const auto exercise = number(stem.substr(dot + 1));
    if (!section || !exercise)
        return std::nullopt;
    return CourseTask{*section,
                      *exercise,
                      std::to_string(*section) + "." + std::to_string(*exercise) + " " + task.title,
                      {}};
}

std::vector<CourseTask> courseTasks(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<CourseTask> tasks;
    std::error_code error;
    fs::directory_iterator entry(folder, error);
    // A missing folder sets `error` at once and the list stays empty; an error on the way ends the
    // loop and keeps the tasks found so far.
    for (; !error && entry != fs::directory_iterator(); entry.increment(error)) {
        const std::string path = entry->path().string();
        try {
            if (auto task = courseTask(entry->path().filename().string(), readTaskFile(path))) {
                task->path = path;
                tasks.push_back(std::move(*task));
            }
        } catch (const TaskFileError&) {
            // A broken file is the course's fault, not the pupil's: the others still list.
        }
    }
    // Directory order is unspecified. Comparing numbers puts 5.10 after 5.9, which comparing the
    // names as text would not.
    std::sort(tasks.begin(), tasks.end(), [](const CourseTask& a, const CourseTask& b) {
        return std::pair(a.section, a.exercise) < std::pair(b.section, b.exercise);
    });
    return tasks;
}

RunReplay caseReplay(const TaskCase& taskCase) {
    RunReplay replay{caseSeed(taskCase), {}};
    for (const std::string& answer : taskCase.input)
        replay.answers.push_back(utf8ToCp1251(answer));
    return replay;
}

} // namespace zuro

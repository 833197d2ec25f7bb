#pragma once

// A pupil's check of the program in the editor against a task, as the editor and the page
// run it: every case on a machine of its own, a slice at a time, between the window's
// events, so that the window goes on answering however long the cases loop.

#include "case_run.h"
#include "learner_session.h"
#include "task_file.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zuro {

struct Machine;

class PupilCheck {
public:
    // `program` holds the lines as the editor displays them, in Windows-1251.
    PupilCheck(Task task, std::vector<std::string> program);
    PupilCheck(const PupilCheck&) = delete;
    PupilCheck& operator=(const PupilCheck&) = delete;
    ~PupilCheck();

    // Runs cases on for about `nanoseconds` (at least a few ticks); true once every case
    // is over.
    bool runFor(int64_t nanoseconds);
    bool finished() const { return results_.size() == task_.cases.size(); }

    const Task& task() const { return task_; }
    const std::vector<std::string>& program() const { return program_; }
    // The cases over so far, in the task's order.
    const std::vector<CaseResult>& results() const { return results_; }

private:
    Task task_;
    std::vector<std::string> program_;
    std::unique_ptr<Machine> machine_;
    std::unique_ptr<CaseRun> run_; // the case going on
    std::vector<CaseResult> results_;
};

// A course's task as the check's list names it: "5.3 Обратный отсчёт", from the task file
// "5.3.toml" of the exercise 3 of section 5.
struct CourseTask {
    int section = 0;
    int exercise = 0;
    std::string label; // UTF-8
    std::string path;
};

// The task files named S.N.toml in the folder, by section and exercise number; files that
// do not parse are left out. A folder that is missing holds none.
std::vector<CourseTask> courseTasks(const std::string& folder);

// The course task's label from its file name and the task's title; nothing for a file
// that is not named S.N.toml.
std::optional<CourseTask> courseTask(const std::string& fileName, const Task& task);

// The case as the learner's run replays it: the seed and the answers (Windows-1251) its
// run on a machine of its own had.
RunReplay caseReplay(const TaskCase& taskCase);

} // namespace zuro

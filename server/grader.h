#pragma once

#include "check.h"
#include "task_file.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zuro::server {

// Grades hand-ins on a fixed number of machines, so that a class of endless loops keeps at
// most that many cores busy: a hand-in waits for a free machine, and each case still stops
// at its task's step and time limits.
class Grader {
public:
    explicit Grader(unsigned machines);
    ~Grader();

    // Every case of the task on a program handed in as UTF-8 text.
    SubmissionResult grade(const Task& task, std::string_view program);

private:
    std::size_t takeMachine();
    void giveBack(std::size_t machine);

    std::vector<std::unique_ptr<Machine>> machines_;
    Watchdog watchdog_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<std::size_t> free_;
};

// A hand-in's results as the store keeps them, and back.
std::string resultToJson(const SubmissionResult& result);
SubmissionResult resultFromJson(const std::string& json);

} // namespace zuro::server

#pragma once

// One case of a task run on a machine of its own, a slice at a time: no threads and no
// files, so that the page runs it too.

#include "case_result.h"
#include "task_file.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zuro {

struct Machine;

// The seed of the generator that a case's run starts with: the task's seed, mixed.
uint32_t caseSeed(const TaskCase& taskCase);

// One case run a slice at a time, for a check that shares its thread with a window (the
// editor's event loop, the page's clock): the machine, as at process start, is put back
// once the case is over. Its time limit counts the time spent in its slices; `interrupt`,
// set from another thread, ends it as its time limit would.
class CaseRun {
public:
    CaseRun(Machine& machine, const std::vector<std::string>& program, const TaskCase& taskCase,
            const std::atomic<bool>* interrupt = nullptr);
    CaseRun(const CaseRun&) = delete;
    CaseRun& operator=(const CaseRun&) = delete;
    ~CaseRun();

    // Runs at most `ticks` ticks more; true once the case is over.
    bool advance(uint64_t ticks);
    // How the case went, once advance() has said it is over.
    CaseResult result() const;

private:
    class Run;
    std::unique_ptr<Run> run_;
};

// The seconds from `start` until now, as a case's time is told.
double secondsSince(std::chrono::steady_clock::time_point start);

} // namespace zuro

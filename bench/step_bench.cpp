// Steps per second of the machine on the two shapes of program that matter: a tight loop
// (the same few lines over and over, as a counted loop runs) and a long straight program
// (every step on a new line, so the store is walked from end to end).

#include "commands.h"
#include "cp1251.h"
#include "fake_window.h"
#include "machine.h"
#include "run_cycle.h"
#include "run_history.h"
#include "run_watch.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace zuro;

// A run window that shows nothing: appended lines are dropped, so what is timed is the
// machine and not a text area.
using NullWindow = testing::QuietWindow;

std::vector<std::string> cp1251Lines(std::initializer_list<const char*> utf8) {
    std::vector<std::string> lines;
    for (const char* line : utf8)
        lines.push_back(utf8ToCp1251(line));
    return lines;
}

std::vector<std::string> jumpBackLoop() {
    return cp1251Lines({"ПРИ 1", "ВВХ 1"});
}

// Counts a billion down; each pass is two steps, "МИН" and "ЕСЛ" with "ВВХ" in its sub-step.
std::vector<std::string> countedLoop() {
    return cp1251Lines(
        {"ЗАГ 1000000000", "* начало", "* пропуск", "МИН 1", "ЕСЛ 0", "ВВХ 4", "ВЫВ"});
}

// Arithmetic, stores, indirect loads, comments and no-ops in turn, nothing that jumps.
std::vector<std::string> straightProgram(int lines) {
    const std::vector<std::string> pattern = cp1251Lines(
        {"ПРИ 7", "ПЕР 100", "УМН 3", "ЗАГ №100", "* комментарий", "МИН $1F", "НОН", "ОЧТ"});
    std::vector<std::string> program;
    program.reserve(static_cast<std::size_t>(lines));
    for (int i = 0; i < lines; ++i)
        program.push_back(pattern[static_cast<std::size_t>(i) % pattern.size()]);
    return program;
}

// Ticks until the benchmark has had enough, `batch` at a time as the headless runs make
// them, or one tick() a call, as the window's timer makes them, for a batch of 0. A run that
// ended is sent back to its start with its lines as they were decoded, so no run start is
// timed.
void runTicks(benchmark::State& state, const std::vector<std::string>& program, uint64_t batch) {
    auto machine = std::make_unique<Machine>();
    NullWindow window(program);
    RunCycle cycle(*machine, window, [] { return 12345u; });
    cycle.output().keepLines(false);
    cycle.runStart(window.editor);
    for (auto _ : state) {
        if (!cycle.ticksDue()) {
            machine->lineCounter() = 0;
            cycle.restore({cycle.steps(), 0, RunState::Running});
        }
        if (batch == 0)
            cycle.tick();
        else
            cycle.tickMany(batch);
    }
    benchmark::DoNotOptimize(machine->AKK);
    const auto steps = static_cast<int64_t>(cycle.steps());
    state.SetItemsProcessed(steps);
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}

constexpr uint64_t kOneTickACall = 0;
constexpr uint64_t kBatch = 1000;

// «ПРИ 1», «ВВХ 1»: every step jumps back and adds in the same step.
void BM_TickLoopJumpBack(benchmark::State& state) {
    runTicks(state, jumpBackLoop(), kOneTickACall);
}
BENCHMARK(BM_TickLoopJumpBack);

// A counted loop closed by "ЕСЛ" and a jump in its sub-step.
void BM_TickCountedLoop(benchmark::State& state) {
    runTicks(state, countedLoop(), kOneTickACall);
}
BENCHMARK(BM_TickCountedLoop);

// 32000 lines performed once each, in order.
void BM_TickStraightProgram(benchmark::State& state) {
    runTicks(state, straightProgram(kStoreLines - 1), kOneTickACall);
}
BENCHMARK(BM_TickStraightProgram);

void BM_BatchLoopJumpBack(benchmark::State& state) {
    runTicks(state, jumpBackLoop(), kBatch);
}
BENCHMARK(BM_BatchLoopJumpBack);

void BM_BatchCountedLoop(benchmark::State& state) {
    runTicks(state, countedLoop(), kBatch);
}
BENCHMARK(BM_BatchCountedLoop);

void BM_BatchStraightProgram(benchmark::State& state) {
    runTicks(state, straightProgram(kStoreLines - 1), kBatch);
}
BENCHMARK(BM_BatchStraightProgram);

// The step alone, without the tick around it, on the jump-back loop.
void BM_KommandLoop(benchmark::State& state) {
    auto machine = std::make_unique<Machine>();
    const std::vector<std::string> program = jumpBackLoop();
    NullWindow window(program);
    for (std::size_t i = 0; i < program.size(); ++i)
        machine->PROG.write(static_cast<int32_t>(i + 1), program[i]);
    int64_t steps = 0;
    for (auto _ : state) {
        machine->lineCounter() = 2;
        KOMMAND(*machine, window);
        ++steps;
    }
    benchmark::DoNotOptimize(machine->AKK);
    state.counters["steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_KommandLoop);

// The first step back after the fastest pace, which performs the latest stretch again: the
// longest there is, on a loop that writes a cell every second tick.
void BM_FirstStepBackAfterStretches(benchmark::State& state) {
    auto machine = std::make_unique<Machine>();
    const std::vector<std::string> program = cp1251Lines({"ПРИ 1", "ПЕР 1", "ВВХ 2"});
    NullWindow window(program);
    RunWatch watch;
    RunHistory history(*machine, window, watch);
    RunCycle cycle(*machine, history.window(), [] { return 12345u; });
    for (auto _ : state) {
        state.PauseTiming();
        history.runStart(cycle, program);
        history.tickMany(cycle, 2 * RunHistory::kStretchTicks);
        state.ResumeTiming();
        benchmark::DoNotOptimize(history.stepBack(cycle));
    }
}
BENCHMARK(BM_FirstStepBackAfterStretches)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

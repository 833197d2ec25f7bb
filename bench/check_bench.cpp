// zuro-run --check on a class-sized batch: 1000 copies of a 20-line program against a task
// of 4 cases, timed as a whole process (reading the files, the runs, the report), once with
// --jobs 1 and once with --jobs set to the number of cores. Prints submissions per second of
// each and the speed-up of the second over the first.

#include "cp1251.h"
#include "start_zuro_run.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSubmissions = 1000;

// The sum of 1 to N in a counted loop: 20 lines, about 8 steps per number.
const std::vector<std::string> kProgram = {"* сумма чисел от 1 до N",
                                           "ВВД N?",
                                           "ПЕР 1",
                                           "ОЧТ",
                                           "ПЕР 2",
                                           "* начало",
                                           "* пропуск",
                                           "ЗАГ №2",
                                           "ПРИ №1",
                                           "ПЕР 2",
                                           "ЗАГ №1",
                                           "МИН 1",
                                           "ПЕР 1",
                                           "ЕСЛ 0",
                                           "ВВХ 9",
                                           "ПСТ СУММА:",
                                           "ЗАГ №2",
                                           "ВЫВ",
                                           "* конец",
                                           "НОН"};

constexpr const char* kTask = R"(title = "Сумма от 1 до N"
steps = 100000

[[case]]
input = ["1"]
output = ["СУММА:", "1"]

[[case]]
input = ["10"]
output = ["СУММА:", "55"]

[[case]]
input = ["100"]
output = ["СУММА:", "5050"]

[[case]]
input = ["200"]
output = ["СУММА:", "20100"]
)";

// The batch, written once: the task file and a folder of submissions.
const fs::path& batch() {
    static const fs::path folder = [] {
        const fs::path root = fs::temp_directory_path() / "zuro-check-bench";
        fs::remove_all(root);
        fs::create_directories(root / "class");
        std::ofstream(root / "task.toml") << kTask;
        std::string bytes;
        for (std::size_t i = 0; i < kProgram.size(); ++i)
            bytes += (i ? "\r\n" : "") + zuro::utf8ToCp1251(kProgram[i]);
        for (int i = 0; i < kSubmissions; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "pupil%04d.ZUR", i);
            std::ofstream(root / "class" / name, std::ios::binary) << bytes;
        }
        return root;
    }();
    return folder;
}

// Starts zuro-run --check on the submissions with its report thrown away.
pid_t startCheck(int jobs, const std::vector<std::string>& submissions) {
    std::vector<std::string> arguments = {"--check", (batch() / "task.toml").string(), "--jobs",
                                          std::to_string(jobs)};
    arguments.insert(arguments.end(), submissions.begin(), submissions.end());
    return startZuroRun(arguments);
}

// Every case must pass.
void awaitCheck(pid_t child) {
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error("zuro-run --check failed on the benchmark batch");
}

// The batch's files split into `parts` groups of nearly equal size.
std::vector<std::vector<std::string>> split(int parts) {
    std::vector<std::vector<std::string>> groups(static_cast<std::size_t>(parts));
    for (int i = 0; i < kSubmissions; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "pupil%04d.ZUR", i);
        groups[static_cast<std::size_t>(i % parts)].push_back((batch() / "class" / name).string());
    }
    return groups;
}

// As nproc counts them, and as zuro-run's default of --jobs does.
unsigned cores() {
    cpu_set_t set;
    if (::sched_getaffinity(0, sizeof set, &set) == 0)
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

void countSubmissions(benchmark::State& state) {
    state.counters["submissions/s"] = benchmark::Counter(
        static_cast<double>(kSubmissions) * static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate);
}

void BM_CheckBatch(benchmark::State& state) {
    const std::vector<std::string> folder = {(batch() / "class").string()};
    const int jobs = static_cast<int>(state.range(0));
    for (auto _ : state)
        awaitCheck(startCheck(jobs, folder));
    countSubmissions(state);
}

void BM_CheckBatchInSeparateProcesses(benchmark::State& state) {
    const auto groups = split(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        std::vector<pid_t> children;
        for (const auto& group : groups)
            children.push_back(startCheck(1, group));
        for (const pid_t child : children)
            awaitCheck(child);
    }
    countSubmissions(state);
}

// Keeps each benchmark's wall time per iteration to compare them at the end.
class SpeedUpReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration)
                seconds_[run.run_name.function_name + "/" + run.run_name.args] =
                    run.real_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }

    const std::map<std::string, double>& seconds() const { return seconds_; }

private:
    std::map<std::string, double> seconds_;
};

} // namespace

BENCHMARK(BM_CheckBatch)
    ->ArgName("jobs")
    ->Arg(1)
    ->Arg(static_cast<int64_t>(cores()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);
BENCHMARK(BM_CheckBatchInSeparateProcesses)
    ->ArgName("processes")
    ->Arg(static_cast<int64_t>(cores()))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SpeedUpReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const std::string n = std::to_string(cores());
    const std::string one = "BM_CheckBatch/jobs:1";
    const std::string all = "BM_CheckBatch/jobs:" + n;
    const std::string processes = "BM_CheckBatchInSeparateProcesses/processes:" + n;
    const auto& seconds = reporter.seconds();
    if (seconds.count(one) && seconds.count(all) && cores() > 1) {
        std::cout << "\n"
                  << kSubmissions << " submissions of " << kProgram.size() << " lines, 4 cases, "
                  << n << " cores: " << kSubmissions / seconds.at(one)
                  << " submissions/s with --jobs 1, " << kSubmissions / seconds.at(all)
                  << " with --jobs " << n << ": speed-up " << seconds.at(one) / seconds.at(all)
                  << "x\n";
        if (seconds.count(processes))
            std::cout << n << " separate processes of --jobs 1 at once: speed-up "
                      << seconds.at(one) / seconds.at(processes)
                      << "x (what this machine gives to independent work)\n";
    }
    benchmark::Shutdown();
    return 0;
}

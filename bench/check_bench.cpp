// zuro-run --check on a class-sized batch: 1000 copies of a 20-line program against a task
// of 4 cases, timed as a whole process (reading the files, the runs, the report), once with
// --jobs 1 and once with --jobs set to the number of cores. Prints submissions per second of
// each and the speed-up of the second over the first.
//
// Then what a class's worst submissions cost: the peak memory of 15 endless printing loops
// with a step limit of 10^7, checked 15 at a time; and the time limit against the time a
// case took, for a tight loop, an endless printer and a 60 MB operand read at every step.
//
// With ZURO_RUN_BEFORE naming another build of zuro-run (an older commit built in a folder
// of its own), the two take turns in one run: submissions a second of both at 1, 8 and 15
// jobs and the ratio, and the peak memory of both on a pupil printing a 1 MB line in a
// loop, on 60 endless printers of 60 000-character lines at 15 jobs in every report format
// and on 10^5 small submissions. Without it, the figures of this build alone.

#include "cp1251.h"
#include "start_zuro_run.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sched.h>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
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

// The build to set against this one; empty when there is none.
const std::string& runnerBefore() {
    static const std::string runner = [] {
        const char* path = std::getenv("ZURO_RUN_BEFORE");
        return std::string(path ? path : "");
    }();
    return runner;
}

// The wall time of one check of the whole batch by `runner`.
double timedCheck(const std::string& runner, int jobs) {
    const auto start = std::chrono::steady_clock::now();
    awaitCheck(startZuroRun({"--check", (batch() / "task.toml").string(), "--jobs",
                             std::to_string(jobs), (batch() / "class").string()},
                            "/dev/null", runner));
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Both builds in turns, so that a change in the machine's load touches both alike.
void BM_CheckBatchBeforeAndAfter(benchmark::State& state) {
    const int jobs = static_cast<int>(state.range(0));
    double before = 0;
    double after = 0;
    for (auto _ : state) {
        before += timedCheck(runnerBefore(), jobs);
        after += timedCheck(ZURO_RUN, jobs);
    }
    const double checked = kSubmissions * static_cast<double>(state.iterations());
    state.counters["before_subs/s"] = checked / before;
    state.counters["after_subs/s"] = checked / after;
    state.counters["after/before"] = before / after;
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

// A task of one case and the folder of its submissions, each `copies` times the program.
fs::path worstBatch(const std::string& name, const std::string& task,
                    const std::string& programBytes, int copies) {
    const fs::path root = fs::temp_directory_path() / ("zuro-check-bench-" + name);
    fs::remove_all(root);
    fs::create_directories(root / "class");
    std::ofstream(root / "task.toml") << task;
    for (int i = 0; i < copies; ++i)
        std::ofstream(root / "class" / ("pupil" + std::to_string(i) + ".ZUR"), std::ios::binary)
            << programBytes;
    return root;
}

// Runs zuro-run --check --report json on the batch; gives its peak resident size in
// kilobytes, as /usr/bin/time -v reports it, and its report.
std::pair<long, std::string> checkWorst(const fs::path& root, int jobs) {
    const std::string report = (root / "report.json").string();
    const pid_t child = startZuroRun({"--check", (root / "task.toml").string(), "--report", "json",
                                      "--jobs", std::to_string(jobs), (root / "class").string()},
                                     report);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status))
        throw std::runtime_error("zuro-run --check did not run to its end");
    std::ifstream in(report);
    return {usage.ru_maxrss, std::string(std::istreambuf_iterator<char>(in), {})};
}

// The "seconds" of each case in a JSON report.
std::vector<double> caseSeconds(const std::string& report) {
    std::vector<double> seconds;
    const std::string key = "\"seconds\": ";
    for (std::size_t at = report.find(key); at != std::string::npos; at = report.find(key, at + 1))
        seconds.push_back(std::stod(report.substr(at + key.size(), 20)));
    return seconds;
}

void BM_EndlessPrintersPeakMemory(benchmark::State& state) {
    const fs::path root =
        worstBatch("printers", "steps = 10000000\nseconds = 600\n[[case]]\noutput = [\"1\"]\n",
                   zuro::utf8ToCp1251("ВЫВ\r\nВВХ 1"), 15);
    long peak = 0;
    for (auto _ : state)
        peak = std::max(peak, checkWorst(root, 15).first);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    fs::remove_all(root);
}

// The peak resident size in megabytes of `runner` checking the batch.
double peakMegabytes(const std::string& runner, const fs::path& root, const std::string& format,
                     int jobs) {
    const pid_t child = startZuroRun({"--check", (root / "task.toml").string(), "--report", format,
                                      "--jobs", std::to_string(jobs), (root / "class").string()},
                                     "/dev/null", runner);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status))
        throw std::runtime_error("zuro-run --check did not run to its end");
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

struct MemoryCase {
    const char* name;
    const char* task;
    int lineLength; // of the line the program prints in a loop; 0 for a small program
    int copies;
    const char* format;
    int jobs;
};

const MemoryCase kMemoryCases[] = {
    {"looper_1MB_line", "steps = 3000\nseconds = 600\n[[case]]\noutput = [\"1\"]\n", 1 << 20, 1,
     "json", 1},
    {"printers_60x60000_text", "steps = 2000\nseconds = 600\n[[case]]\noutput = [\"1\"]\n", 60'000,
     60, "text", 15},
    {"printers_60x60000_json", "steps = 2000\nseconds = 600\n[[case]]\noutput = [\"1\"]\n", 60'000,
     60, "json", 15},
    {"printers_60x60000_junit", "steps = 2000\nseconds = 600\n[[case]]\noutput = [\"1\"]\n", 60'000,
     60, "junit", 15},
    {"printers_60x60000_tap", "steps = 2000\nseconds = 600\n[[case]]\noutput = [\"1\"]\n", 60'000,
     60, "tap", 15},
    {"printers_60x60000_csv", "steps = 2000\nseconds = 600\n[[case]]\noutput = [\"1\"]\n", 60'000,
     60, "csv", 15},
    {"small_100000", "[[case]]\ninput = [\"21\"]\noutput = [\"42\"]\n", 0, 100'000, "text", 15},
};

void BM_PeakMemory(benchmark::State& state) {
    const MemoryCase& c = kMemoryCases[state.range(0)];
    const std::string program = c.lineLength
                                    ? zuro::utf8ToCp1251("ПСТ ") +
                                          std::string(static_cast<std::size_t>(c.lineLength), 'x') +
                                          "\r\n" + zuro::utf8ToCp1251("ВВХ 1")
                                    : zuro::utf8ToCp1251("ВВД Число?\r\nУМН 2\r\nВЫВ");
    const fs::path root = worstBatch(c.name, c.task, program, c.copies);
    double before = 0;
    double after = 0;
    for (auto _ : state) {
        if (!runnerBefore().empty())
            before = std::max(before, peakMegabytes(runnerBefore(), root, c.format, c.jobs));
        after = std::max(after, peakMegabytes(ZURO_RUN, root, c.format, c.jobs));
    }
    state.SetLabel(c.name);
    if (!runnerBefore().empty())
        state.counters["before_MB"] = before;
    state.counters["after_MB"] = after;
    fs::remove_all(root);
}

const char* const kSlowPrograms[] = {"tight loop", "endless printer", "60 MB operand"};

std::string slowProgram(int which) {
    switch (which) {
    case 0:
        return zuro::utf8ToCp1251("НОН\r\nВВХ 1");
    case 1:
        return zuro::utf8ToCp1251("ПСТ строка\r\nВВХ 1");
    default:
        return zuro::utf8ToCp1251("ЗАГ ") + std::string(60'000'000, '0') + "1\r\n" +
               zuro::utf8ToCp1251("ВВХ 1");
    }
}

// The time a case took against its limit; the limit holds when the ratio stays below
// 1.1 + 0.05 s / limit.
void BM_TimeLimitHolds(benchmark::State& state) {
    const int which = static_cast<int>(state.range(0));
    const double limit = static_cast<double>(state.range(1)) / 1000;
    const fs::path root = worstBatch("time",
                                     "steps = 10000000000\nseconds = " + std::to_string(limit) +
                                         "\n[[case]]\noutput = []\n",
                                     slowProgram(which), 1);
    double worst = 0;
    for (auto _ : state)
        for (const double seconds : caseSeconds(checkWorst(root, 1).second))
            worst = std::max(worst, seconds);
    state.SetLabel(kSlowPrograms[which]);
    state.counters["limit_s"] = limit;
    state.counters["case_s"] = worst;
    state.counters["case/limit"] = worst / limit;
    fs::remove_all(root);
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

// First, while this process is small: a child's peak resident size counts what it shared
// with this process until it started zuro-run.
BENCHMARK(BM_PeakMemory)
    ->DenseRange(0, static_cast<int>(std::size(kMemoryCases)) - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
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
BENCHMARK(BM_EndlessPrintersPeakMemory)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_TimeLimitHolds)
    ->ArgNames({"program", "limit_ms"})
    ->ArgsProduct({{0, 1, 2}, {100, 1000, 5000}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    if (!runnerBefore().empty())
        benchmark::RegisterBenchmark("BM_CheckBatchBeforeAndAfter", BM_CheckBatchBeforeAndAfter)
            ->ArgName("jobs")
            ->Arg(1)
            ->Arg(8)
            ->Arg(15)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->MinTime(4.0);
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

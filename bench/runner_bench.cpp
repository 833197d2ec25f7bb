// zuro-run on a program that fills the whole store: reading the 32000-line file, loading it
// and running it to the end, timed as a whole process, with the process's peak memory.
// An empty program gives the cost of starting the process at all. An endless printer sends
// 10^6 lines into a pipe, which the benchmark reads as a script would: the cost of writing
// the output out.

#include "cp1251.h"
#include "start_zuro_run.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A program file of `lines` lines: arithmetic, stores, indirect loads, comments and every
// eighth line an output line.
fs::path writeProgram(int lines) {
    const char* const pattern[] = {
        "ПРИ 7", "ПЕР 100", "УМН 3", "ЗАГ №100", "* комментарий к строке", "МИН $1F", "НОН", "ВЫВ"};
    std::string bytes;
    for (int i = 0; i < lines; ++i) {
        if (i)
            bytes += "\r\n";
        bytes += zuro::utf8ToCp1251(pattern[i % 8]);
    }
    const fs::path file =
        fs::temp_directory_path() / ("zuro-bench-" + std::to_string(lines) + ".ZUR");
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

// Runs zuro-run on the file with its output thrown away and returns its peak resident size
// in kilobytes; fails on any exit status but 0.
long runZuro(const std::vector<std::string>& arguments) {
    const pid_t child = startZuroRun(arguments);
    int status = 0;
    rusage usage{};
    if (::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        throw std::runtime_error("zuro-run failed");
    return usage.ru_maxrss;
}

void runBench(benchmark::State& state, int lines, bool final) {
    const fs::path file = writeProgram(lines);
    std::vector<std::string> arguments;
    if (final)
        arguments.push_back("--final");
    arguments.push_back(file.string());
    long peak = 0;
    for (auto _ : state)
        peak = std::max(peak, runZuro(arguments));
    fs::remove(file);
    state.counters["peak_MB"] = static_cast<double>(peak) / 1024.0;
    state.counters["lines"] = lines;
}

void BM_ZuroRunEmptyProgram(benchmark::State& state) {
    runBench(state, 0, false);
}
// «ВЫВ», then «ВВХ 1», whose step lands on «ВЫВ» and performs it too: a line per step.
void BM_ZuroRunMillionLinesIntoAPipe(benchmark::State& state) {
    const fs::path file = fs::temp_directory_path() / "zuro-bench-printer.ZUR";
    std::ofstream(file, std::ios::binary) << zuro::utf8ToCp1251("ВЫВ\r\nВВХ 1");
    const std::string command = std::string(ZURO_RUN) + " --max-steps 1000000 " + file.string();
    std::vector<char> buffer(1 << 16);
    for (auto _ : state) {
        std::FILE* pipe = ::popen(command.c_str(), "r");
        std::size_t lines = 0;
        for (std::size_t got; (got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0;)
            lines +=
                static_cast<std::size_t>(std::count(buffer.begin(), buffer.begin() + got, '\n'));
        const int status = ::pclose(pipe);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 4 || lines != 1'000'000)
            throw std::runtime_error("the printer did not print 10^6 lines up to its step limit");
    }
    fs::remove(file);
    state.counters["lines/s"] = benchmark::Counter(1e6 * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ZuroRunMillionLinesIntoAPipe)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK(BM_ZuroRunEmptyProgram)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZuroRun32000Lines(benchmark::State& state) {
    runBench(state, 32000, false);
}
BENCHMARK(BM_ZuroRun32000Lines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZuroRun32000LinesFinal(benchmark::State& state) {
    runBench(state, 32000, true);
}
BENCHMARK(BM_ZuroRun32000LinesFinal)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();

#pragma once

// zuro-run (ZURO_RUN) started as a separate process for the benchmarks that time it whole.

#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <unistd.h> // environ
#include <vector>

// Starts zuro-run (or another build of it, `runner`) with the arguments, nothing on its
// standard input and its standard output into the file (thrown away by default); its
// standard error stays the benchmark's. Throws when it cannot start.
inline pid_t startZuroRun(const std::vector<std::string>& arguments,
                          const std::string& output = "/dev/null",
                          const std::string& runner = ZURO_RUN) {
    std::vector<std::string> words = {runner};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = 0;
    const int spawned =
        posix_spawn(&child, runner.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " + runner);
    return child;
}

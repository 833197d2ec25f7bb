#pragma once

// zuro-run started as a user or a teacher starts it: the built program (ZURO_RUN) with
// arguments, a standard input and a current folder, its exit status and both output
// streams collected.

#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <thread>
#include <unistd.h> // environ
#include <vector>

namespace zuro::testing {

struct Outcome {
    int status = -1; // the exit status, or 128 + the signal that ended it
    std::string out;
    std::string err;
};

// Runs zuro-run in `folder` with the arguments, `input` as its standard input. Its output
// streams are collected in files, so no pipe can fill up and block it, and a run that never
// ends (a fault that loops) is killed, so the test fails instead of hanging.
inline Outcome runZuroIn(const std::filesystem::path& folder,
                         const std::vector<std::string>& arguments, std::string_view input = "") {
    TemporaryFolder streams("zuro-run");
    const std::string in = (streams.path() / "in").string();
    const std::string out = (streams.path() / "out").string();
    const std::string err = (streams.path() / "err").string();
    writeBytes(in, input);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string directory = folder.string();
    posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
    std::vector<std::string> words = {ZURO_RUN};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    const int spawned = posix_spawn(&child, ZURO_RUN, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        throw std::runtime_error("cannot start " ZURO_RUN);
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "zuro-run did not end within 120 seconds";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Outcome outcome;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.out = readBytes(out);
    outcome.err = readBytes(err);
    return outcome;
}

// The same in the test's own current folder.
inline Outcome runZuro(const std::vector<std::string>& arguments, std::string_view input = "") {
    return runZuroIn(".", arguments, input);
}

} // namespace zuro::testing

/*
 * Reads the task folder into a map and swaps that map in whole, so a request holding the pointer
 * from tasks() keeps reading the list it began with. reload() parses without the lock and takes it
 * to compare and swap; a task file that does not parse throws before that, and the old list stays.
 */
#include "tasks.h"

#include <filesystem>
#include <tuple>

namespace fs = std::filesystem;

namespace zuro::server {

namespace {

bool sameCases(const Task& a, const Task& b) {
    const auto fields = [](const TaskCase& c) {
        return std::tie(c.name, c.input, c.output, c.steps, c.seconds, c.comparison, c.seed,
                        c.points, c.hidden);
    };
    // A new title counts as a change too, and so does another order of the same cases.
    if (a.title != b.title || a.cases.size() != b.cases.size())
        return false;
    for (std::size_t i = 0; i < a.cases.size(); ++i)
        if (fields(a.cases[i]) != fields(b.cases[i]))
            return false;
    return true;
}

} // namespace

// The empty list gives the first reload() something to compare with.
TaskList::TaskList(std::string folder)
    : folder_(std::move(folder)), tasks_(std::make_shared<Tasks>()) {
    reload();
}

std::vector<std::string> TaskList::reload() {
    auto fresh = std::make_shared<Tasks>();
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_, error)) {
        const fs::path path = entry.path();
        if (entry.is_directory() && fs::is_regular_file(path / "task.toml"))
            fresh->emplace(path.filename().string(), readTaskFile((path / "task.toml").string()));
        else if (entry.is_regular_file() && path.extension() == ".toml")
            fresh->emplace(path.stem().string(), readTaskFile(path.string()));
    }
    if (error)
        throw TaskFileError(
            {{0, "cannot read the tasks folder " + folder_ + ": " + error.message()}});
    const std::lock_guard lock(mutex_);
    // New and changed names come first, removed ones after them, both in name order.
    std::vector<std::string> changed;
    for (const auto& [name, task] : *fresh)
        if (const auto old = tasks_->find(name);
            old == tasks_->end() || !sameCases(old->second, task))
            changed.push_back(name);
    for (const auto& [name, task] : *tasks_)
        if (!fresh->contains(name))
            changed.push_back(name);
    tasks_ = std::move(fresh);
    return changed;
}

std::shared_ptr<const TaskList::Tasks> TaskList::tasks() const {
    const std::lock_guard lock(mutex_);
    return tasks_;
}

} // namespace zuro::server

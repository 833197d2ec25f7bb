#pragma once

#include "task_file.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zuro::server {

// The class's tasks, read from a folder: DIR/NAME/task.toml or DIR/NAME.toml is the task
// NAME. Requests name a task only by a name in this list, never by a path.
class TaskList {
public:
    using Tasks = std::map<std::string, Task>;

    explicit TaskList(std::string folder);

    // Reads the folder again; returns the names of the tasks whose cases changed, came or
    // went. Throws TaskFileError for a task file that does not parse, keeping the old list.
    std::vector<std::string> reload();

    std::shared_ptr<const Tasks> tasks() const;

private:
    std::string folder_;
    mutable std::mutex mutex_;
    std::shared_ptr<const Tasks> tasks_;
};

} // namespace zuro::server

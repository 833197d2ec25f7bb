#pragma once

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

// A memory figure of this process from /proc/self/status in kB: "VmRSS:" (resident now) or
// "VmHWM:" (the peak so far); -1 when it cannot be read.
inline long statusKilobytes(const char* field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return -1;
}

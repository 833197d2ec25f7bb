#pragma once

// A program file as the editor saves it: Windows-1251 lines joined by CR LF.

#include "cp1251.h"
#include "temporary_folder.h"

#include <filesystem>
#include <string>
#include <vector>

namespace zuro::testing {

inline void saveProgram(const std::filesystem::path& file,
                        const std::vector<std::string>& utf8Lines) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8Lines.size(); ++i)
        bytes += (i ? "\r\n" : "") + zuro::utf8ToCp1251(utf8Lines[i]);
    writeBytes(file, bytes);
}

} // namespace zuro::testing

// The program-file reader on arbitrary bytes: the line-break conversion and the split into
// program lines against the reference, the same bytes read back from a real file (also with
// a capacity below their size), and a written file read back as the text that was saved.

#include "error.h"
#include "program_file.h"
#include "reference.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// A private folder in memory when the system has one, removed at exit.
const fs::path& workFolder() {
    static const fs::path folder = [] {
        const fs::path base =
            fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path path = base / ("zuro-fuzz-file-" + std::to_string(::getpid()));
        fs::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(workFolder(), ignored);
        });
        return path;
    }();
    return folder;
}

std::string fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void putBytes(const fs::path& path, std::string_view bytes) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0)
        fail("cannot prepare the input file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    const std::string text = zuro::normaliseLineBreaks(bytes);
    if (text != zuro::reference::normalise(bytes))
        fail("normaliseLineBreaks differs from the reference");
    if (zuro::programLines(text) != zuro::reference::lines(text))
        fail("programLines differs from the reference");

    const fs::path input = workFolder() / "input.ZUR";
    putBytes(input, bytes);
    if (zuro::readProgramFile(input) != text)
        fail("readProgramFile differs from normaliseLineBreaks");

    // A capacity taken from the input: a file above it is refused, one within it is read.
    const std::size_t capacity = size == 0 ? 0 : data[0] % (size + 2);
    try {
        const std::string limited = zuro::readProgramFile(input, capacity);
        if (size > capacity)
            fail("a file above the capacity was read");
        if (limited != text)
            fail("a file within the capacity was read differently");
    } catch (const zuro::ZuroError& error) {
        if (size <= capacity || std::string_view(error.what()) != "Text exceeds memo capacity")
            fail("wrong refusal of a file");
    }

    // Saving writes CR LF breaks and nothing else; opening gives back the saved text, which
    // has no CR and no NUL left. The second save replaces the first file.
    const fs::path saved = workFolder() / "saved.ZUR";
    zuro::writeProgramFile(saved, text);
    if (fileBytes(saved) != zuro::reference::withCrLf(text))
        fail("writeProgramFile wrote other bytes");
    if (zuro::readProgramFile(saved) != text)
        fail("round trip through a program file changed the text");
    const std::string firstHalf = text.substr(0, text.size() / 2);
    zuro::writeProgramFile(saved, firstHalf);
    if (zuro::readProgramFile(saved) != firstHalf)
        fail("a replaced program file reads wrong");

    // Nothing but the two files is left in the folder: no temporary file survives a save.
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(workFolder()))
        ++entries;
    if (entries != 2)
        fail("a save left a file behind");
    return 0;
}

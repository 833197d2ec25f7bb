// Program files under faults: what the user reads for each refusal, and that no existing
// file is ever left partly written, replaced against its permissions, or removed.
//
// Permissions do not bind root, and the tests run as root on the build machines. Every test
// whose fault is a permission therefore runs its action as the unprivileged user 65534 in a
// child process when it runs as root, and in this process otherwise; both ways meet the same
// fault. A write that stops short is made by a file-size limit in a child process, which
// binds root too.

#include "error.h"
#include "program_file.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <grp.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zuro {
namespace {

namespace fs = std::filesystem;

constexpr uid_t kNobody = 65534;

std::string failureOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const ZuroError& error) {
        return error.what();
    }
    return "(no failure)";
}

// The failure text of an action run in a child process, after `prepare` has set the child
// up; the child's own exit never runs this process's destructors or leak checks.
std::string failureInChild(const std::function<void()>& prepare,
                           const std::function<void()>& action) {
    int channel[2];
    if (::pipe(channel) != 0)
        return "(no pipe)";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        prepare();
        const std::string failure = failureOf(action);
        const ssize_t ignored = ::write(channel[1], failure.data(), failure.size());
        (void)ignored;
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string failure;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0)
        failure.append(buffer, static_cast<std::size_t>(got));
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "(child ended abnormally)";
    return failure;
}

// Runs the action where file permissions bind (see the top of the file).
std::string failureWithoutPrivileges(const std::function<void()>& action) {
    if (::geteuid() != 0)
        return failureOf(action);
    return failureInChild(
        [] {
            if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
                ::setresuid(kNobody, kNobody, kNobody) != 0)
                ::_exit(1);
        },
        action);
}

// The action with every write beyond `bytes` bytes of a file failing, as on a full disk.
std::string failureWithFileLimit(rlim_t bytes, const std::function<void()>& action) {
    return failureInChild(
        [bytes] {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            ::getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = bytes;
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(1);
        },
        action);
}

// Bytes read by this process so far, as the kernel counts them.
long long bytesReadSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "rchar:")
            return value;
    }
    return -1;
}

class FileFaults : public ::testing::Test {
protected:
    FileFaults() {
        // The unprivileged user must reach the files inside.
        fs::permissions(dir, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                 fs::perms::group_read | fs::perms::others_read);
    }

    std::string path(const std::string& name) const { return folder.file(name); }

    static void put(const std::string& file, std::string_view bytes) {
        testing::writeBytes(file, bytes);
    }

    static std::string bytesOf(const std::string& file) { return testing::readBytes(file); }

    std::vector<std::string> names() const { return folder.names(); }

    testing::TemporaryFolder folder{"zuro-faults"};
    const fs::path& dir = folder.path();
};

using Names = std::vector<std::string>;

TEST_F(FileFaults, PathsThatNameNoReadableFile) {
    put(path("plain.ZUR"), "ПСТ");
    fs::create_symlink(dir / "gone.ZUR", dir / "dangling.ZUR");
    const std::string longName = path(std::string(300, 'a') + ".ZUR");
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {path("plain.ZUR") + "/inner.ZUR", "Not a directory"},
        {longName, "File name too long"},
        {path("dangling.ZUR"), "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(failureOf([&] { readProgramFile(c.path); }),
                  "Cannot open file \"" + c.path + "\". " + c.reason);
    }
}

TEST_F(FileFaults, UnreadableFileIsRefused) {
    const std::string file = path("secret.ZUR");
    put(file, "ПСТ тайна");
    ::chmod(file.c_str(), 0);
    EXPECT_EQ(failureWithoutPrivileges([&] { readProgramFile(file); }),
              "Cannot open file \"" + file + "\". Permission denied");
    ::chmod(file.c_str(), 0644);
    EXPECT_EQ(bytesOf(file), "ПСТ тайна");
}

TEST_F(FileFaults, UnwritableFolderKeepsTheEarlierFile) {
    const std::string file = path("kept.ZUR");
    put(file, "earlier\r\n");
    ::chmod(file.c_str(), 0666);
    ::chmod(dir.c_str(), 0555);
    EXPECT_EQ(failureWithoutPrivileges([&] { writeProgramFile(file, "later"); }),
              "Cannot create file \"" + file + "\". Permission denied");
    ::chmod(dir.c_str(), 0755);
    EXPECT_EQ(bytesOf(file), "earlier\r\n");
    EXPECT_EQ(names(), Names{"kept.ZUR"});
}

// Saving replaces the file by renaming a new one over it, which the folder alone permits: a
// read-only file in a writable folder was silently replaced, and the new file then even
// belonged to the user who saved it.
TEST_F(FileFaults, ReadOnlyFileIsNotReplaced) {
    const std::string file = path("protected.ZUR");
    put(file, "earlier");
    ::chmod(file.c_str(), 0444);
    ::chmod(dir.c_str(), 0777);
    EXPECT_EQ(failureWithoutPrivileges([&] { writeProgramFile(file, "later"); }),
              "Cannot create file \"" + file + "\". Permission denied");
    ::chmod(dir.c_str(), 0755);
    EXPECT_EQ(bytesOf(file), "earlier");
    EXPECT_EQ(names(), Names{"protected.ZUR"});
    struct stat status {};
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_uid, ::geteuid());
}

TEST_F(FileFaults, FullDeviceGivesTheStreamError) {
    EXPECT_EQ(failureOf([] { writeProgramFile("/dev/full", "ПСТ a\nВЫВ"); }), "Stream write error");
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// The link and the file it points to both survive a save that stops short; a save that
// completes replaces the file and leaves the link a link.
TEST_F(FileFaults, SaveThroughALinkKeepsTheLink) {
    const std::string target = path("real.ZUR");
    const std::string link = path("link.ZUR");
    put(target, "earlier");
    fs::create_symlink(target, link);

    EXPECT_EQ(failureWithFileLimit(16, [&] { writeProgramFile(link, std::string(4096, 'x')); }),
              "Stream write error");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(bytesOf(target), "earlier");
    EXPECT_EQ(names(), (Names{"link.ZUR", "real.ZUR"}));

    writeProgramFile(link, "later\n");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(bytesOf(target), "later\r\n");
    EXPECT_EQ(names(), (Names{"link.ZUR", "real.ZUR"}));
}

// A file of 100 MiB is refused on its size alone: reading it would take the time and the
// memory the refusal is there to save.
TEST_F(FileFaults, HugeFileIsRefusedWithoutBeingRead) {
    const std::string file = path("huge.ZUR");
    {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
        ASSERT_GE(fd, 0);
        constexpr std::string_view kStart = "PST a\r\n";
        ASSERT_EQ(::pwrite(fd, kStart.data(), kStart.size(), 0),
                  static_cast<ssize_t>(kStart.size()));
        ASSERT_EQ(::ftruncate(fd, 100LL << 20), 0);
        ::close(fd);
    }
    const long long before = bytesReadSoFar();
    EXPECT_EQ(failureOf([&] { readProgramFile(file); }), "Text exceeds memo capacity");
    EXPECT_LT(bytesReadSoFar() - before, 1 << 20);
    EXPECT_EQ(fs::file_size(file), 100u << 20);
}

TEST_F(FileFaults, CapacityIsTheLargestFileRead) {
    const std::string file = path("full.ZUR");
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "a\r\nb", 4, 0), 4);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kEditorCapacity)), 0);
    // The rest of the file is NUL bytes, which end the text.
    EXPECT_EQ(readProgramFile(file), "a\nb");
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(kEditorCapacity) + 1), 0);
    ::close(fd);
    EXPECT_EQ(failureOf([&] { readProgramFile(file); }), "Text exceeds memo capacity");
}

TEST_F(FileFaults, EndlessDeviceStopsAtTheCapacity) {
    EXPECT_EQ(failureOf([] { readProgramFile("/dev/zero", 1 << 20); }),
              "Text exceeds memo capacity");
}

// Opening waited for a writer that never came, and the window with it.
TEST_F(FileFaults, NamedPipeWithoutAWriterReadsAsEmpty) {
    const std::string fifo = path("pipe.ZUR");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    std::promise<std::string> read;
    std::future<std::string> text = read.get_future();
    std::thread reader([&] { read.set_value(readProgramFile(fifo)); });
    const bool answered = text.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!answered) {
        // Free the reader so the test can end: a writer that closes at once.
        ::close(::open(fifo.c_str(), O_WRONLY));
    }
    reader.join();
    EXPECT_TRUE(answered) << "reading a named pipe without a writer waited";
    EXPECT_EQ(text.get(), "");
}

// A writer that is still connected is waited for, also when it writes only later.
TEST_F(FileFaults, NamedPipeGivesWhatItsWriterWrites) {
    const std::string fifo = path("pipe.ZUR");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // A second reader lets the writer connect before the program file is opened.
    const int holder = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(holder, 0);
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::write(writer, "A\r\n", 3), 3);
    std::thread later([writer] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(::write(writer, "B\r", 2), 2);
        ::close(writer);
    });
    EXPECT_EQ(readProgramFile(fifo), "A\nB\n");
    later.join();
    ::close(holder);
}

} // namespace
} // namespace zuro

// Program files under faults: what the user reads for each refusal, and that no existing
// file is ever replaced against its permissions, removed, cut off from its other names or
// given to the saver, nor left partly written where it could be replaced.
//
// Permissions do not bind root, and the tests run as root on the build machines. Every test
// whose fault is a permission therefore runs its action as the unprivileged user 65534 in a
// child process when it runs as root, and in this process otherwise; both ways meet the same
// fault. A write that stops short is made by a file-size limit in a child process, which
// binds root too. Keeping another user's ownership needs root, so those tests are skipped
// elsewhere.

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
#include <optional>
#include <set>
#include <string>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/user.h>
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

// In a child process of root: becomes the unprivileged user, with `groups` as its only
// supplementary groups. Elsewhere permissions bind already, and nothing changes.
void becomeUnprivileged(const std::vector<gid_t>& groups = {}) {
    if (::geteuid() != 0)
        return;
    if (::setgroups(groups.size(), groups.data()) != 0 ||
        ::setresgid(kNobody, kNobody, kNobody) != 0 || ::setresuid(kNobody, kNobody, kNobody) != 0)
        ::_exit(1);
}

// In a child process: every write beyond `bytes` bytes of a file fails, as on a full disk.
void limitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = bytes;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
        ::_exit(1);
}

// Runs the action where file permissions bind (see the top of the file).
std::string failureWithoutPrivileges(const std::function<void()>& action) {
    if (::geteuid() != 0)
        return failureOf(action);
    return failureInChild([] { becomeUnprivileged(); }, action);
}

std::string failureWithFileLimit(rlim_t bytes, const std::function<void()>& action) {
    return failureInChild([bytes] { limitFileSize(bytes); }, action);
}

struct stat statusOf(const std::string& file) {
    struct stat status {};
    if (::stat(file.c_str(), &status) != 0)
        ADD_FAILURE() << "no status of " << file;
    return status;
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
        {path("gone.ZUR"), "No such file or directory"},
        {path("dangling.ZUR"), "The name is a link to a missing file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(failureOf([&] { readProgramFile(c.path); }),
                  "Cannot open file \"" + c.path + "\". " + c.reason);
    }
}

// The editor opened a named pipe and waited while its writer stayed; a device or a socket
// is refused as well, at once and without being opened, whatever holds its other end.
TEST_F(FileFaults, EditorOpensOnlyRegularFiles) {
    const std::string fifo = path("pipe.ZUR");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    const int holder = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    const int writer = ::open(fifo.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    const std::string socketFile = path("socket.ZUR");
    const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    socketFile.copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 1), 0);
    fs::create_symlink(fifo, dir / "link.ZUR");

    for (const std::string& file :
         {fifo, socketFile, path("link.ZUR"), std::string("/dev/zero"), std::string("/dev/tty")}) {
        SCOPED_TRACE(file);
        std::promise<std::string> read;
        std::future<std::string> failure = read.get_future();
        std::thread reader([&] {
            read.set_value(
                failureOf([&] { readProgramFile(file, kEditorCapacity, FileKinds::RegularOnly); }));
        });
        const bool answered =
            failure.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
        if (!answered) // free the reader so the test can end
            ::close(writer);
        reader.join();
        ASSERT_TRUE(answered) << "opening waited";
        EXPECT_EQ(failure.get(),
                  "Cannot open file \"" + file + "\". The name is not a regular file");
    }
    ::close(writer);
    ::close(holder);
    ::close(server);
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

// A folder that refuses new names leaves nothing to write to in place: no new file, and no
// file that may not be written.
TEST_F(FileFaults, ReadOnlyFolderRefusesWhatCannotBeWrittenInPlace) {
    put(path("protected.ZUR"), "earlier");
    ::chmod(path("protected.ZUR").c_str(), 0444);
    ::chmod(dir.c_str(), 0555);
    for (const std::string name : {"new.ZUR", "protected.ZUR"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(failureWithoutPrivileges([&] { writeProgramFile(path(name), "later"); }),
                  "Cannot create file \"" + path(name) + "\". Permission denied");
    }
    ::chmod(dir.c_str(), 0755);
    EXPECT_EQ(bytesOf(path("protected.ZUR")), "earlier");
    EXPECT_EQ(names(), Names{"protected.ZUR"});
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

struct InPlaceCase {
    const char* name;
    bool readOnlyFolder; // the saver may not create files beside it
    bool hardLink;       // "other.ZUR" names the same file
    bool throughSymlink; // saved through "link.ZUR", which points to it
    rlim_t fileLimit;    // writes beyond this many bytes of a file fail; 0: none
};

void PrintTo(const InPlaceCase& c, std::ostream* out) {
    *out << c.name;
}

class InPlaceSave : public FileFaults, public ::testing::WithParamInterface<InPlaceCase> {};

// A writable file in a folder that refuses the temporary file, or one with other hard links,
// is written again: same inode, every name sees the new text, and a write that stops short
// leaves the earlier text.
TEST_P(InPlaceSave, WritesTheSameFile) {
    const InPlaceCase& c = GetParam();
    const std::string file = path("kept.ZUR");
    const std::string earlier = "an earlier text, longer than the later one\r\n";
    put(file, earlier);
    ::chmod(file.c_str(), 0666);
    Names expectedNames{"kept.ZUR"};
    if (c.hardLink) {
        fs::create_hard_link(file, dir / "other.ZUR");
        expectedNames.push_back("other.ZUR");
    }
    std::string saved = file;
    if (c.throughSymlink) {
        fs::create_symlink(file, dir / "link.ZUR");
        saved = path("link.ZUR");
        expectedNames.push_back("link.ZUR");
    }
    std::sort(expectedNames.begin(), expectedNames.end());
    const struct stat before = statusOf(file);
    if (c.readOnlyFolder)
        ::chmod(dir.c_str(), 0555);

    const std::string failure = failureInChild(
        [&] {
            if (c.fileLimit != 0)
                limitFileSize(c.fileLimit);
            if (c.readOnlyFolder)
                becomeUnprivileged();
        },
        [&] { writeProgramFile(saved, "ПСТ later\nВЫВ\n"); });
    ::chmod(dir.c_str(), 0755);

    const std::string bytes = "ПСТ later\r\nВЫВ\r\n";
    EXPECT_EQ(failure, c.fileLimit != 0 ? "Stream write error" : "(no failure)");
    EXPECT_EQ(bytesOf(file), c.fileLimit != 0 ? earlier : bytes);
    const struct stat after = statusOf(file);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    if (c.hardLink) {
        EXPECT_EQ(bytesOf(path("other.ZUR")), bytesOf(file));
    }
    if (c.throughSymlink) {
        EXPECT_TRUE(fs::is_symlink(saved));
    }
    EXPECT_EQ(names(), expectedNames);
}

INSTANTIATE_TEST_SUITE_P(
    Files, InPlaceSave,
    ::testing::Values(InPlaceCase{"ReadOnlyFolder", true, false, false, 0},
                      InPlaceCase{"ReadOnlyFolderThroughALink", true, false, true, 0},
                      InPlaceCase{"ReadOnlyFolderWriteStopsShort", true, false, false, 16},
                      InPlaceCase{"HardLink", false, true, false, 0},
                      InPlaceCase{"HardLinkThroughALink", false, true, true, 0},
                      InPlaceCase{"HardLinkWriteStopsShort", false, true, false, 16}),
    [](const auto& info) { return std::string(info.param.name); });

// In a sticky folder only a file's owner may rename over it; another user who may write the
// file saves it in place, and it stays its owner's.
TEST_F(FileFaults, StickyFolderSavesAnotherUsersFileInPlace) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user";
    const std::string file = path("shared.ZUR");
    put(file, "earlier");
    ::chmod(file.c_str(), 0666);
    ::chmod(dir.c_str(), 01777);
    const struct stat before = statusOf(file);
    EXPECT_EQ(failureWithoutPrivileges([&] { writeProgramFile(file, "later"); }), "(no failure)");
    EXPECT_EQ(bytesOf(file), "later");
    const struct stat after = statusOf(file);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(names(), Names{"shared.ZUR"});
}

class ReplacedFile : public FileFaults, public ::testing::WithParamInterface<mode_t> {};

// The new file that replaces one of another user takes its owner, group and mode, the
// set-user-ID and set-group-ID bits included.
TEST_P(ReplacedFile, KeepsOwnerGroupAndMode) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const std::string file = path("theirs.ZUR");
    put(file, "earlier");
    ASSERT_EQ(::chown(file.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(file.c_str(), GetParam()), 0);
    const struct stat before = statusOf(file);
    writeProgramFile(file, "later\n");
    const struct stat after = statusOf(file);
    EXPECT_NE(after.st_ino, before.st_ino) << "written in place instead of replaced";
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
    EXPECT_EQ(after.st_mode & 07777, GetParam());
    EXPECT_EQ(bytesOf(file), "later\r\n");
    EXPECT_EQ(names(), Names{"theirs.ZUR"});
}

INSTANTIATE_TEST_SUITE_P(Modes, ReplacedFile, ::testing::Values(0640, 06750), [](const auto& info) {
    return info.param == 0640 ? std::string("ReadWrite") : std::string("SetIdBits");
});

// A saver who may write another user's file but not give a new file to that user: saving
// over it once made the saver its owner. It is written in place instead, and stays its
// owner's, with its group and mode, whether the saver may write it as a member of its group
// or as anyone.
struct ForeignOwnerCase {
    const char* name;
    mode_t mode;
    std::vector<gid_t> saverGroups;
};

class ForeignOwner : public FileFaults, public ::testing::WithParamInterface<ForeignOwnerCase> {};

TEST_P(ForeignOwner, FileIsWrittenInPlaceAndKeepsItsOwner) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs a file of another user, made as root";
    ASSERT_EQ(::chown(dir.c_str(), kNobody, kNobody), 0); // the saver may write the folder
    const std::string file = path("theirs.ZUR");
    put(file, "earlier, longer than what replaces it");
    ASSERT_EQ(::chown(file.c_str(), 1234, 5678), 0);
    ASSERT_EQ(::chmod(file.c_str(), GetParam().mode), 0);
    const struct stat before = statusOf(file);
    const std::vector<gid_t> groups = GetParam().saverGroups;
    EXPECT_EQ(failureInChild([groups] { becomeUnprivileged(groups); },
                             [&] { writeProgramFile(file, "later\n"); }),
              "(no failure)");
    const struct stat after = statusOf(file);
    EXPECT_EQ(after.st_ino, before.st_ino) << "replaced by a file of the saver's";
    EXPECT_EQ(after.st_uid, 1234u);
    EXPECT_EQ(after.st_gid, 5678u);
    EXPECT_EQ(after.st_mode & 07777, GetParam().mode);
    EXPECT_EQ(bytesOf(file), "later\r\n");
    EXPECT_EQ(names(), Names{"theirs.ZUR"});
}

INSTANTIATE_TEST_SUITE_P(Savers, ForeignOwner,
                         ::testing::Values(ForeignOwnerCase{"MemberOfItsGroup", 0664, {5678}},
                                           ForeignOwnerCase{"AnyoneMayWrite", 0666, {}}),
                         [](const auto& info) { return std::string(info.param.name); });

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

// --- interrupted saves ---------------------------------------------------------------------
// The test reads and changes the system calls in x86-64's registers.
#if defined(__x86_64__)

// How a traced save is interrupted at its chosen system call: killed just before it, or the
// call fails as on a full disk.
enum class Interruption { Kill, Fail };

struct TracedSave {
    int calls = 0;       // system calls made, the interrupted one included
    bool killed = false; // killed, by the test or otherwise
    int exitCode = -1;   // 0: saved, 1: the save reported a failure, 2: another failure
};

// The calls a save makes on files and folders. Only these are made to fail: a failing
// memory call would end the process, under a sanitizer's allocator too, not the save.
bool isFileCall(unsigned long long call) {
    static const std::set<unsigned long long> kFileCalls = {
        SYS_open,   SYS_openat,     SYS_read,       SYS_pread64,   SYS_write,      SYS_pwrite64,
        SYS_fsync,  SYS_fdatasync,  SYS_close,      SYS_rename,    SYS_renameat,   SYS_renameat2,
        SYS_unlink, SYS_unlinkat,   SYS_mkdir,      SYS_mkdirat,   SYS_stat,       SYS_lstat,
        SYS_fstat,  SYS_newfstatat, SYS_statx,      SYS_ftruncate, SYS_fchown,     SYS_fchmod,
        SYS_access, SYS_faccessat,  SYS_faccessat2, SYS_readlink,  SYS_readlinkat, SYS_getdents64,
        SYS_getcwd};
    return kFileCalls.count(call) != 0;
}

// Runs the save in a child process traced at each system call; `interruptAt` counts them
// from 1 (for a failure, the file calls only), and 0 lets the save run through, so that its
// calls can be counted.
TracedSave traceSave(const std::function<void()>& prepare, const std::function<void()>& save,
                     int interruptAt, Interruption how) {
    const pid_t child = ::fork();
    if (child == 0) {
        prepare();
        ::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        ::raise(SIGSTOP);
        int code = 0;
        try {
            save();
        } catch (const ZuroError&) {
            code = 1;
        } catch (...) {
            code = 2;
        }
        ::_exit(code);
    }
    TracedSave run;
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSTOPPED(status)) {
        ADD_FAILURE() << "the saving process did not stop to be traced";
        run.killed = true;
        return run;
    }
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    bool atEntry = true;
    bool failAtExit = false;
    int signal = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, signal);
        signal = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status)) {
            run.exitCode = WEXITSTATUS(status);
            return run;
        }
        if (WIFSIGNALED(status)) {
            run.killed = true;
            return run;
        }
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);
            continue;
        }
        user_regs_struct registers{};
        ::ptrace(PTRACE_GETREGS, child, nullptr, &registers);
        const bool counted = how == Interruption::Kill || isFileCall(registers.orig_rax);
        if (atEntry && counted && ++run.calls == interruptAt) {
            if (how == Interruption::Kill) {
                ::kill(child, SIGKILL);
                ::waitpid(child, &status, 0);
                run.killed = true;
                return run;
            }
            registers.orig_rax = static_cast<unsigned long long>(-1); // skip the call
            ::ptrace(PTRACE_SETREGS, child, nullptr, &registers);
            failAtExit = true;
        } else if (!atEntry && failAtExit) {
            registers.rax = static_cast<unsigned long long>(-ENOSPC);
            ::ptrace(PTRACE_SETREGS, child, nullptr, &registers);
            failAtExit = false;
        }
        atEntry = !atEntry;
    }
}

struct SavePathCase {
    const char* name;
    bool hardLink;       // "other.ZUR" names the same file
    bool throughSymlink; // saved through "link.ZUR"
    bool readOnlyFolder; // the saver may write the file, not its folder
    bool foreignOwner;   // the file is another user's, who the saver cannot give a new file
};

void PrintTo(const SavePathCase& c, std::ostream* out) {
    *out << c.name;
}

// A save interrupted at each of its system calls in turn, on each way a save goes: the file
// then holds its earlier text or the new one, whole, or a copy of the earlier text is kept
// and named; and the next save leaves nothing of the interrupted one behind.
class InterruptedSave : public ::testing::TestWithParam<SavePathCase> {
protected:
    void SetUp() override {
        if (GetParam().foreignOwner && ::geteuid() != 0)
            GTEST_SKIP() << "needs a file of another user, made as root";
        fs::permissions(root.path(), fs::perms::all);
        fs::create_directory(state);
        fs::permissions(state, fs::perms::all);
        // Kept copies of a saver that may not write the file's folder go here.
        ::setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
    void TearDown() override { ::unsetenv("XDG_STATE_HOME"); }

    // The folder as each interrupted save finds it: the file with its earlier text, its
    // other names, its owner and the folder's permissions.
    void prepareFiles() {
        const SavePathCase& c = GetParam();
        std::error_code ignored;
        fs::permissions(files, fs::perms::all, ignored);
        fs::remove_all(files);
        fs::remove_all(state / "zuro");
        fs::create_directory(files);
        fs::permissions(files, fs::perms::all);
        testing::writeBytes(file, kEarlier);
        ::chmod(file.c_str(), 0666);
        if (c.hardLink)
            fs::create_hard_link(file, files / "other.ZUR");
        if (c.throughSymlink)
            fs::create_symlink(file, files / "link.ZUR");
        if (c.foreignOwner) {
            ::chown(file.c_str(), 1234, 5678);
            ::chown(files.c_str(), kNobody, kNobody);
        }
        if (c.readOnlyFolder)
            ::chmod(files.c_str(), 0555);
    }

    std::function<void()> saver() const {
        const bool unprivileged = GetParam().readOnlyFolder || GetParam().foreignOwner;
        return [unprivileged] {
            if (unprivileged)
                becomeUnprivileged();
        };
    }

    std::string saved() const {
        return (GetParam().throughSymlink ? files / "link.ZUR" : fs::path(file)).string();
    }

    // The names the folder should hold, and nothing of a save's own.
    Names expectedNames() const {
        Names expected{"kept.ZUR"};
        if (GetParam().hardLink)
            expected.push_back("other.ZUR");
        if (GetParam().throughSymlink)
            expected.push_back("link.ZUR");
        std::sort(expected.begin(), expected.end());
        return expected;
    }

    static Names namesIn(const fs::path& folder) {
        Names found;
        std::error_code ignored;
        for (const auto& entry : fs::directory_iterator(folder, ignored))
            found.push_back(entry.path().filename().string());
        std::sort(found.begin(), found.end());
        return found;
    }

    // What one interrupted save left is whole, and the next save clears it.
    void expectNothingLost(const TracedSave& run, Interruption how) {
        const std::string bytes = testing::readBytes(file);
        const bool whole = bytes == kEarlier || bytes == kLaterBytes;
        if (how == Interruption::Fail) {
            EXPECT_TRUE(run.exitCode == 0 ? bytes == kLaterBytes : whole)
                << "a save that " << (run.exitCode == 0 ? "succeeded" : "failed") << " left "
                << bytes.size() << " bytes";
        }
        const std::optional<std::string> copy = keptCopyOf(file);
        if (!whole) {
            ASSERT_TRUE(copy) << "the file holds " << bytes.size()
                              << " bytes and no copy of its earlier text is kept";
            EXPECT_EQ(testing::readBytes(*copy), kEarlier);
        }
        if (GetParam().hardLink) {
            EXPECT_EQ(testing::readBytes(files / "other.ZUR"), bytes);
        }
        EXPECT_LE(namesIn(files).size() + namesIn(state / "zuro").size(),
                  expectedNames().size() + 3)
            << "an interrupted save left more than its own three files";

        const std::string path = saved();
        EXPECT_EQ(failureInChild(saver(), [&] { writeProgramFile(path, kLatest); }),
                  "(no failure)");
        EXPECT_EQ(testing::readBytes(file), "the latest\r\n");
        EXPECT_EQ(namesIn(files), expectedNames());
        EXPECT_EQ(namesIn(state / "zuro"), Names{});
        EXPECT_FALSE(keptCopyOf(file));
        if (GetParam().throughSymlink) {
            EXPECT_TRUE(fs::is_symlink(files / "link.ZUR"));
        }
    }

    void interruptEveryCall(Interruption how) {
        prepareFiles();
        const std::string path = saved();
        const auto save = [path] { writeProgramFile(path, kLater); };
        const TracedSave whole = traceSave(saver(), save, 0, how);
        ASSERT_EQ(whole.exitCode, 0);
        ASSERT_EQ(testing::readBytes(file), kLaterBytes);
        ASSERT_GT(whole.calls, 3);
        for (int call = 1; call <= whole.calls; ++call) {
            SCOPED_TRACE("interrupted at system call " + std::to_string(call) + " of " +
                         std::to_string(whole.calls));
            prepareFiles();
            const TracedSave run = traceSave(saver(), save, call, how);
            // A run may make a call or two fewer than the counted one (a sanitizer's own, the
            // folder for copies made already): it then ends by itself, saved.
            EXPECT_TRUE(how == Interruption::Kill ? run.killed || run.exitCode == 0 : !run.killed);
            expectNothingLost(run, how);
            if (::testing::Test::HasFailure())
                return;
        }
    }

    static constexpr std::string_view kEarlier = "ПСТ the earlier text\r\nВЫВ\r\n";
    static constexpr std::string_view kLater = "ПСТ a later text, longer than the earlier\nВЫВ\n";
    static constexpr std::string_view kLaterBytes =
        "ПСТ a later text, longer than the earlier\r\nВЫВ\r\n";
    static constexpr std::string_view kLatest = "the latest\n";

    testing::TemporaryFolder root{"zuro-interrupted"};
    const fs::path files = root.path() / "files";
    const fs::path state = root.path() / "state";
    const std::string file = (files / "kept.ZUR").string();
};

TEST_P(InterruptedSave, KilledBeforeEachSystemCall) {
    interruptEveryCall(Interruption::Kill);
}

TEST_P(InterruptedSave, EachSystemCallFailing) {
    interruptEveryCall(Interruption::Fail);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, InterruptedSave,
    ::testing::Values(SavePathCase{"OneName", false, false, false, false},
                      SavePathCase{"ThroughALink", false, true, false, false},
                      SavePathCase{"HardLink", true, false, false, false},
                      SavePathCase{"ReadOnlyFolder", false, false, true, false},
                      SavePathCase{"ReadOnlyFolderThroughALink", false, true, true, false},
                      SavePathCase{"KeptOwner", false, false, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

#endif // __x86_64__

// The save's own files add nothing to the name: a name as long as the folder allows is saved.
TEST_F(FileFaults, LongestNameCanBeSaved) {
    const long longest = ::pathconf(dir.c_str(), _PC_NAME_MAX);
    ASSERT_GT(longest, 4);
    const std::string file = path(std::string(static_cast<std::size_t>(longest) - 4, 'a') + ".ZUR");
    writeProgramFile(file, "first\n");
    writeProgramFile(file, "second\n");
    EXPECT_EQ(bytesOf(file), "second\r\n");
    EXPECT_EQ(names().size(), 1u);
}

} // namespace
} // namespace zuro

#include "program_file.h"

#include "error.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace zuro {

namespace {

// The system's reason with trailing blanks, breaks and full stops removed; the error box
// adds the final full stop itself.
std::string reasonText(int error) {
    std::string reason = std::strerror(error);
    while (!reason.empty() && (reason.back() == ' ' || reason.back() == '.' ||
                               reason.back() == '\n' || reason.back() == '\r'))
        reason.pop_back();
    return reason;
}

[[noreturn]] void cannotOpen(const std::string& path, int error) {
    throw ZuroError("Cannot open file \"" + fullPath(path) + "\". " + reasonText(error));
}

[[noreturn]] void cannotCreate(const std::string& path, int error) {
    throw ZuroError("Cannot create file \"" + fullPath(path) + "\". " + reasonText(error));
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    int release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

std::string withCrLf(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size() + text.size() / 8);
    for (const char c : text) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    return bytes;
}

// Truncates the file and writes it again, keeping its inode: for what cannot or must not be
// replaced by renaming. A write that stops short leaves the file cut short.
void writeInPlace(const std::string& path, const std::string& target, std::string_view bytes) {
    FileDescriptor file(::open(target.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0)
        cannotCreate(path, errno);
    struct stat status {};
    // Only a regular file has data to flush; a device or a pipe may refuse fsync.
    const bool regular = ::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode);
    const bool written = writeAll(file.get(), bytes) && (!regular || ::fsync(file.get()) == 0);
    const bool closed = ::close(file.release()) == 0;
    if (!written || !closed)
        throw ZuroError("Stream write error");
}

// The folder refuses a new name in it, or refuses the rename over the file (a sticky folder,
// a read-only mount, a file mounted on its own), although the file itself may be written.
bool folderRefusesReplacing(int error) {
    return error == EACCES || error == EPERM || error == EROFS || error == EBUSY || error == EXDEV;
}

// Gives the replacement the earlier file's owner and group. False when this process may
// not give them (only root may give a file away, and a user only groups of their own): the
// replacement would take the file from its owner. Done before the mode, because a change of
// owner clears the set-user-ID and set-group-ID bits.
bool keepOwner(int fd, const struct stat& earlier) {
    return ::fchown(fd, earlier.st_uid, earlier.st_gid) == 0;
}

} // namespace

std::string fullPath(const std::string& path) {
    std::error_code error;
    // Absolute and without "." and ".." steps, as the system spells a full path.
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

std::string normaliseLineBreaks(std::string_view bytes) {
    const std::size_t nul = bytes.find('\0');
    if (nul != std::string_view::npos)
        bytes = bytes.substr(0, nul);
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            text += '\n';
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
                ++i;
        } else {
            text += bytes[i];
        }
    }
    return text;
}

std::string readProgramFile(const std::string& path, std::size_t capacity) {
    return normaliseLineBreaks(readProgramBytes(path, capacity));
}

std::string readProgramBytes(const std::string& path, std::size_t capacity) {
    // Opened without waiting, so that a named pipe nobody writes to cannot hang the window;
    // then reads wait as usual, and such a pipe reads as empty.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        cannotOpen(path, errno);
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    struct stat status {};
    if (::fstat(file.get(), &status) != 0)
        cannotOpen(path, errno);
    if (S_ISDIR(status.st_mode))
        cannotOpen(path, EISDIR);
    if (S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) > capacity)
        throw ZuroError("Text exceeds memo capacity");

    // Read up to one byte past the capacity: a pipe or device has no size to check first.
    // A regular file gets one byte more than its size, so the read that finds its end needs
    // no larger buffer.
    std::string bytes;
    bytes.resize(S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) + 1 : 65536);
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size())
            bytes.resize(std::min(capacity + 1, bytes.size() * 2 + 1));
        const ssize_t got = ::read(file.get(), bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            cannotOpen(path, errno);
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
        if (used > capacity)
            throw ZuroError("Text exceeds memo capacity");
    }
    bytes.resize(used);
    return bytes;
}

void writeProgramFile(const std::string& path, std::string_view text) {
    const std::string bytes = withCrLf(text);

    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    if (exists && S_ISDIR(status.st_mode))
        cannotCreate(path, EISDIR);
    if (exists && !S_ISREG(status.st_mode)) {
        writeInPlace(path, path, bytes);
        return;
    }

    // Replace the file a link points to, not the link.
    std::string target = path;
    if (exists) {
        std::error_code error;
        const auto resolved = std::filesystem::canonical(path, error);
        if (!error)
            target = resolved.string();
    }
    // Renaming over a file needs only the folder's permission; a file the user may not write
    // stays as it is, as it would if it were opened for writing.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        cannotCreate(path, errno);
    // A new file would take this name away from the file's other names.
    if (exists && status.st_nlink > 1) {
        writeInPlace(path, target, bytes);
        return;
    }

    std::string temporary = target + ".XXXXXX";
    FileDescriptor file(::mkstemp(temporary.data()));
    if (file.get() < 0) {
        const int error = errno;
        if (exists && folderRefusesReplacing(error)) {
            writeInPlace(path, target, bytes);
            return;
        }
        cannotCreate(path, error);
    }
    // Where the owner cannot be kept, the file keeps its inode, and so its owner, instead.
    if (exists && !keepOwner(file.get(), status)) {
        ::close(file.release());
        ::unlink(temporary.c_str());
        writeInPlace(path, target, bytes);
        return;
    }
    const mode_t umaskValue = ::umask(0);
    ::umask(umaskValue);
    ::fchmod(file.get(), exists ? (status.st_mode & 07777) : (0666 & ~umaskValue));

    const bool written = writeAll(file.get(), bytes) && ::fsync(file.get()) == 0;
    const bool closed = ::close(file.release()) == 0;
    if (!written || !closed) {
        ::unlink(temporary.c_str());
        throw ZuroError("Stream write error");
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        if (exists && folderRefusesReplacing(error)) {
            writeInPlace(path, target, bytes);
            return;
        }
        cannotCreate(path, error);
    }
}

std::vector<std::string> programLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

} // namespace zuro

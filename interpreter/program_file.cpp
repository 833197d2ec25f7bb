#include "program_file.h"

#include "error.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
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

} // namespace

// The system says only that there is no such file, also of a name that is there but links
// to nothing.
std::string openFailureReason(const std::string& path, int error) {
    struct stat status {};
    if (error == ENOENT && ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode))
        return "The name is a link to a missing file";
    return reasonText(error);
}

namespace {

[[noreturn]] void cannotOpen(const std::string& path, const std::string& reason) {
    throw ZuroError("Cannot open file \"" + fullPath(path) + "\". " + reason);
}

[[noreturn]] void cannotOpen(const std::string& path, int error) {
    cannotOpen(path, openFailureReason(path, error));
}

// A named pipe, a device or a socket: reading it may wait for as long as its other end likes.
constexpr const char* kNotRegular = "The name is not a regular file";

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

// Writes the bytes from the descriptor's offset on, through any short or interrupted write.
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

// Truncates a device or a pipe and writes to it: it has no content to keep or replace.
void writeToDevice(const std::string& path, std::string_view bytes) {
    FileDescriptor file(::open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
    if (file.get() < 0)
        cannotCreate(path, errno);
    const bool written = writeAll(file.get(), bytes);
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

std::string folderOf(const std::string& file) {
    const std::size_t slash = file.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : file.substr(0, slash);
}

// Sixteen hex digits that stand for the file's full path (FNV-1a): the save's own files
// have names of a fixed length, so that a name as long as the folder allows can be saved,
// and the next save of the same file finds what an interrupted one left.
std::string digestOf(std::string_view text) {
    uint64_t hash = 14695981039346656037ull;
    for (const unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string digits(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4)
        digits[static_cast<std::size_t>(i)] = kHex[hash & 0xF];
    return digits;
}

// Makes a rename or a removal in the folder survive a crash of the system.
void syncFolder(const std::string& folder) {
    const FileDescriptor handle(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (handle.get() >= 0)
        ::fsync(handle.get());
}

void removeFile(const std::string& file) {
    if (::unlink(file.c_str()) == 0)
        syncFolder(folderOf(file));
}

// The new text is written beside the file under this name, then renamed over it.
std::string temporaryNameOf(const std::string& target) {
    return folderOf(target) + "/.zuro-save-" + digestOf(target);
}

// Folders of this user's own for copies the file's folder cannot take: the state folder,
// and one in the system's temporary folder for a user without a home to write to.
std::vector<std::string> ownCopyFolders() {
    std::vector<std::string> folders;
    if (const char* xdg = std::getenv("XDG_STATE_HOME"); xdg && xdg[0] == '/')
        folders.push_back(std::string(xdg) + "/zuro");
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        folders.push_back(std::string(home) + "/.local/state/zuro");
    folders.push_back("/tmp/zuro-kept-" + std::to_string(::geteuid()));
    return folders;
}

// True when the folder is there, or made, and is this user's own: in the system's temporary
// folder anybody may make it first, or make it a link.
bool ownFolder(const std::string& folder) {
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    struct stat status {};
    return ::lstat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
           status.st_uid == ::geteuid();
}

// Where a copy of the file's earlier text is kept while it is written in place: beside it,
// else in a folder of the user's own when the file's folder takes no new file.
std::vector<std::string> keptCopyPlaces(const std::string& target) {
    const std::string name = "/.zuro-kept-" + digestOf(target);
    std::vector<std::string> places{folderOf(target) + name};
    for (const std::string& folder : ownCopyFolders())
        places.push_back(folder + name);
    return places;
}

// The file a save writes, by its one full path: a link followed, and for a new file the
// full path of its folder.
std::string targetOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code error;
    if (const fs::path resolved = fs::canonical(path, error); !error)
        return resolved.string();
    const fs::path given(path);
    if (const fs::path folder =
            fs::canonical(given.parent_path().empty() ? "." : given.parent_path(), error);
        !error)
        return (folder / given.filename()).string();
    return fullPath(path);
}

std::string existingTargetOf(const std::string& path) {
    std::error_code error;
    const std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (error)
        cannotCreate(path, error.value());
    return resolved.string();
}

bool isFile(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

std::optional<std::string> existingKeptCopy(const std::string& target) {
    for (const std::string& place : keptCopyPlaces(target)) {
        if (isFile(place))
            return place;
    }
    return std::nullopt;
}

// Reads from the descriptor's offset to the end, or until `most` bytes are read, into a
// buffer first `expected` bytes long that grows as needed. False, errno telling why, when
// a read fails.
bool readUpTo(int fd, std::string& bytes, std::size_t expected, std::size_t most) {
    bytes.resize(std::min(expected, most));
    std::size_t used = 0;
    while (used < most) {
        if (used == bytes.size())
            bytes.resize(std::min(most, bytes.size() * 2 + 1));
        const ssize_t got = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got == 0)
            break;
        used += static_cast<std::size_t>(got);
    }
    bytes.resize(used);
    return true;
}

// The whole of a file just opened. One byte more than its size is asked for, so that the
// read that finds its end needs no larger buffer.
bool readAll(int fd, std::string& bytes) {
    struct stat status {};
    return ::fstat(fd, &status) == 0 &&
           readUpTo(fd, bytes, static_cast<std::size_t>(status.st_size) + 1, bytes.max_size());
}

// A new file with exactly these bytes, synced; false, and nothing left, when it cannot be
// made. A file of that name left by an interrupted save goes first.
bool createSynced(const std::string& file, std::string_view bytes, mode_t mode) {
    ::unlink(file.c_str());
    FileDescriptor handle(
        ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (handle.get() < 0)
        return false;
    const bool written = writeAll(handle.get(), bytes) && ::fsync(handle.get()) == 0;
    if (::close(handle.release()) == 0 && written)
        return true;
    ::unlink(file.c_str());
    return false;
}

// A complete copy of the earlier text, under its final name only once it is whole and
// synced: a copy under that name is one an interrupted save may need. A copy that an earlier
// interrupted save kept stays, with its text: the file's own may be cut short. Returns the
// copy and the text it holds.
std::pair<std::string, std::string> keepCopy(const std::string& target, std::string earlier) {
    if (const auto kept = existingKeptCopy(target)) {
        const FileDescriptor copy(::open(kept->c_str(), O_RDONLY | O_CLOEXEC));
        std::string text;
        if (copy.get() >= 0 && readAll(copy.get(), text))
            return {*kept, text};
    }
    const std::vector<std::string> places = keptCopyPlaces(target);
    for (const std::string& place : places) {
        const std::string part = place + ".part";
        if ((place != places.front() && !ownFolder(folderOf(place))) ||
            !createSynced(part, earlier, 0600))
            continue;
        if (::rename(part.c_str(), place.c_str()) == 0) {
            syncFolder(folderOf(place));
            return {place, std::move(earlier)};
        }
        ::unlink(part.c_str());
    }
    throw ZuroError("Stream write error");
}

// Writes the bytes over the file from its start and cuts it to their length, synced.
bool overwrite(int fd, std::string_view bytes) {
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, bytes) &&
           ::ftruncate(fd, static_cast<off_t>(bytes.size())) == 0 && ::fsync(fd) == 0;
}

// Writes the file again, keeping its inode: for what must not be replaced by renaming. A
// complete copy of the earlier text is kept first; a write that fails puts the earlier text
// back, and the copy goes only once the file holds the one text or the other, synced.
void writeInPlace(const std::string& path, const std::string& target, std::string_view bytes) {
    FileDescriptor file(::open(target.c_str(), O_RDWR | O_CLOEXEC));
    if (file.get() < 0)
        cannotCreate(path, errno);
    std::string current;
    if (!readAll(file.get(), current))
        cannotCreate(path, errno);
    const auto [copy, earlier] = keepCopy(target, std::move(current));
    if (overwrite(file.get(), bytes)) {
        removeFile(copy);
        return;
    }
    if (!overwrite(file.get(), earlier))
        throw ZuroError("Stream write error. The earlier text is kept in \"" + copy + "\"");
    removeFile(copy);
    throw ZuroError("Stream write error");
}

void removeKeptCopies(const std::string& target) {
    for (const std::string& place : keptCopyPlaces(target)) {
        if (isFile(place))
            removeFile(place);
    }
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

std::string readProgramFile(const std::string& path, std::size_t capacity, FileKinds kinds) {
    return normaliseLineBreaks(readProgramBytes(path, capacity, kinds));
}

std::string readProgramBytes(const std::string& path, std::size_t capacity, FileKinds kinds) {
    struct stat status {};
    // Only looked at, not opened: opening a device may wait for it or act on it.
    if (kinds == FileKinds::RegularOnly && ::stat(path.c_str(), &status) == 0 &&
        !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
        cannotOpen(path, kNotRegular);
    // Opened without waiting, so that a named pipe nobody writes to cannot hang the window;
    // then reads wait as usual, and such a pipe reads as empty.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (file.get() < 0)
        cannotOpen(path, errno);
    if (::fstat(file.get(), &status) != 0)
        cannotOpen(path, errno);
    if (S_ISDIR(status.st_mode))
        cannotOpen(path, EISDIR);
    // Looked at again: the name may have changed hands since.
    if (kinds == FileKinds::RegularOnly && !S_ISREG(status.st_mode))
        cannotOpen(path, kNotRegular);
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    if (S_ISREG(status.st_mode) && static_cast<uint64_t>(status.st_size) > capacity)
        throw ZuroError("Text exceeds memo capacity");

    // Read up to one byte past the capacity: a pipe or device has no size to check first.
    // A regular file gets one byte more than its size, so the read that finds its end needs
    // no larger buffer.
    std::string bytes;
    const std::size_t expected =
        S_ISREG(status.st_mode) ? static_cast<std::size_t>(status.st_size) + 1 : 65536;
    if (!readUpTo(file.get(), bytes, expected, capacity + 1))
        cannotOpen(path, errno);
    if (bytes.size() > capacity)
        throw ZuroError("Text exceeds memo capacity");
    return bytes;
}

std::optional<std::string> keptCopyOf(const std::string& path) {
    return existingKeptCopy(targetOf(path));
}

void writeProgramFile(const std::string& path, std::string_view text) {
    const std::string bytes = withCrLf(text);

    struct stat status {};
    const bool exists = ::stat(path.c_str(), &status) == 0;
    // Only a file that is not there may be made anew.
    if (!exists && errno != ENOENT)
        cannotCreate(path, errno);
    if (exists && S_ISDIR(status.st_mode))
        cannotCreate(path, EISDIR);
    if (exists && !S_ISREG(status.st_mode)) {
        writeToDevice(path, bytes);
        return;
    }

    // Replace the file a link points to, not the link.
    const std::string target = exists ? existingTargetOf(path) : targetOf(path);
    // Renaming over a file needs only the folder's permission; a file the user may not write
    // stays as it is, as it would if it were opened for writing.
    if (exists && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        cannotCreate(path, errno);
    // A new file would take this name away from the file's other names.
    if (exists && status.st_nlink > 1) {
        writeInPlace(path, target, bytes);
        return;
    }

    // What an interrupted save of this name left goes first, so that none pile up.
    const std::string temporary = temporaryNameOf(target);
    ::unlink(temporary.c_str());
    FileDescriptor file(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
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
    syncFolder(folderOf(target));
    // The file holds the whole new text: a copy an earlier interrupted save kept is done with.
    removeKeptCopies(target);
}

std::vector<std::string> programLines(std::string_view text) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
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

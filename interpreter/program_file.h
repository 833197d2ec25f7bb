#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

// The editor's capacity: a larger file is refused with "Text exceeds memo capacity".
inline constexpr std::size_t kEditorCapacity = 64u * 1024 * 1024;

// With RegularOnly a named pipe, a device or a socket is refused at once, without being
// opened: the editor must not wait for what holds its other end.
enum class FileKinds { Any, RegularOnly };

// Reads a program file (or a viewer text) as bytes, without code-page conversion. Every
// CR LF, lone CR and lone LF becomes one "\n"; a NUL byte ends the text. Throws ZuroError
// "Cannot open file "PATH". REASON" or "Text exceeds memo capacity".
std::string readProgramFile(const std::string& path, std::size_t capacity = kEditorCapacity,
                            FileKinds kinds = FileKinds::Any);

// The same file's bytes as they are, line breaks and NUL bytes included: what the check
// looks at to tell a picture or an archive from a program.
std::string readProgramBytes(const std::string& path, std::size_t capacity = kEditorCapacity,
                             FileKinds kinds = FileKinds::Any);

// The same conversion for bytes already in memory.
std::string normaliseLineBreaks(std::string_view bytes);

// Why a file cannot be opened, as the messages say it: the system's words for `error`, or
// that the name is a link to a missing file.
std::string openFailureReason(const std::string& path, int error);

// Writes the text ("\n" between lines) with CR LF breaks and nothing added; at no moment
// of it is the earlier file lost. A regular file is written to a temporary file beside it
// that replaces it only when complete and synced; the replacement keeps the earlier file's
// mode, owner and group. A link is followed and the file it names replaced. The file is
// written in place instead when the process may not give a new file its owner or group
// (saving over another user's file must not take it over), when it has other hard links
// (they would lose it), and when its folder refuses the temporary file or the rename but the
// file itself may be written: a complete copy of the earlier text is kept first (beside the
// file, or in the user's state folder), put back when the write fails, and removed once the
// new text is synced. A device or a pipe is written as it is. The save's own files have
// names of a fixed length, and the next save of the same file clears what an interrupted
// one left. Throws ZuroError "Cannot create file "PATH". REASON" or "Stream write error".
void writeProgramFile(const std::string& path, std::string_view text);

// The copy of the earlier text that a save of this file, written in place, kept when it was
// interrupted: the file itself may then be cut short. None once a save has completed.
std::optional<std::string> keptCopyOf(const std::string& path);

// The program lines of a text: split at "\n", an empty last line after a final break not
// counted (so the empty text has none and a single break has one empty line).
std::vector<std::string> programLines(std::string_view text);

// The path as the messages show it: absolute, with no "." or ".." steps; as given when it
// cannot be made absolute.
std::string fullPath(const std::string& path);

} // namespace zuro

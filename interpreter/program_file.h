#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

// The editor's capacity: a larger file is refused with "Text exceeds memo capacity".
inline constexpr std::size_t kEditorCapacity = 64u * 1024 * 1024;

// Reads a program file (or a viewer text) as bytes, without code-page conversion. Every
// CR LF, lone CR and lone LF becomes one "\n"; a NUL byte ends the text. Throws ZuroError
// "Cannot open file "PATH". REASON" or "Text exceeds memo capacity".
std::string readProgramFile(const std::string& path, std::size_t capacity = kEditorCapacity);

// The same file's bytes as they are, line breaks and NUL bytes included: what the check
// looks at to tell a picture or an archive from a program.
std::string readProgramBytes(const std::string& path, std::size_t capacity = kEditorCapacity);

// The same conversion for bytes already in memory.
std::string normaliseLineBreaks(std::string_view bytes);

// Writes the text ("\n" between lines) with CR LF breaks and nothing added. A regular file
// is written to a temporary file beside it that replaces it only when complete, so a failed
// write never leaves a partly written or missing file; the replacement keeps the earlier
// file's mode, owner and group. A link is followed and the file it names replaced. The file
// is written in place instead, truncated first, when the process may not give a new file
// its owner or group (saving over another user's file must not take it over), when it has
// other hard links (they would lose it), when its folder refuses the temporary file or the
// rename but the file itself may be written, and when it is a device or a pipe.
// Throws ZuroError "Cannot create file "PATH". REASON" or "Stream write error".
void writeProgramFile(const std::string& path, std::string_view text);

// The program lines of a text: split at "\n", an empty last line after a final break not
// counted (so the empty text has none and a single break has one empty line).
std::vector<std::string> programLines(std::string_view text);

// The path as the messages show it: absolute, with no "." or ".." steps; as given when it
// cannot be made absolute.
std::string fullPath(const std::string& path);

} // namespace zuro

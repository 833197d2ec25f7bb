#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zuro {

// Something about a submission's file that explains its results: the cases run, but the
// teacher and the pupil should know why they went as they did.
struct FileNote {
    enum class Kind {
        Utf8,        // saved in UTF-8, so its Cyrillic letters run as other characters
        LongProgram, // more lines than the program store holds: only the first ones run
        Empty,       // no program at all: nothing but blanks and line breaks, or nothing
        Binary,      // a picture, an archive or other bytes that are no text
    };
    Kind kind = Kind::Empty;
    std::size_t lines = 0; // LongProgram: the program's lines
    std::string format;    // Binary: "PNG", "ZIP"..., or empty for NUL bytes in a text
};

// The notes on a file of these bytes, which make a program of `programLines` lines.
std::vector<FileNote> notesOnFile(std::string_view bytes, std::size_t programLines);

// The note in the reports' language, and in the pupil's.
std::string noteInEnglish(const FileNote& note);
std::string noteInRussian(const FileNote& note);

// A case gives answers its run never asked for: `asked` of `given`.
std::string unusedAnswersInEnglish(std::size_t asked, std::size_t given);
std::string unusedAnswersInRussian(std::size_t asked, std::size_t given);

// "1 ответ", "3 ответа", "5 ответов": a count with the Russian noun form it takes.
std::string russianCount(std::size_t count, std::string_view one, std::string_view few,
                         std::string_view many);

} // namespace zuro

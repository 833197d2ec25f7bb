/*
 * Finds what about a submission's file explains its results, and words it in English and Russian.
 * notesOnFile looks at the raw bytes and the line count and yields FileNote values without any
 * wording; noteInEnglish and noteInRussian turn a note into a sentence later. A new kind of note
 * therefore needs a case in both. The functions keep no state between calls.
 */
#include "notes.h"

#include "machine.h"
#include "utf8_hint.h"

#include <algorithm>
#include <array>

namespace zuro {

namespace {

struct Signature {
    std::string_view format;
    // Built from a string literal up to its first NUL, so a signature with a zero byte in it would
    // be cut short. A hex escape also swallows the hex digits that follow it, which is why "\x7F"
    // and "ELF" stand as two literals.
    std::string_view bytes;
    // Where the bytes start in the file: a WebP file begins with "RIFF" and a four-byte size, so
    // its own mark comes at 8.
    std::size_t offset = 0;
};

// The first bytes of the files a pupil hands in by mistake: pictures, archives, documents
// and programs of other systems.
constexpr std::array kSignatures = {
    Signature{"PNG", "\x89PNG\r\n\x1A\n"},
    Signature{"JPEG", "\xFF\xD8\xFF"},
    Signature{"GIF", "GIF87a"},
    Signature{"GIF", "GIF89a"},
    Signature{"ZIP", "PK\x03\x04"},
    Signature{"ZIP", "PK\x05\x06"},
    Signature{"PDF", "%PDF-"},
    Signature{"gzip", "\x1F\x8B"},
    Signature{"bzip2", "BZh"},
    Signature{"xz", "\xFD"
                    "7zXZ"},
    Signature{"7z", "7z\xBC\xAF\x27\x1C"},
    Signature{"RAR", "Rar!\x1A\x07"},
    Signature{"WebP", "WEBP", 8},
    Signature{"ELF", "\x7F"
                     "ELF"},
    Signature{"OLE", "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"},
};

// The size is tested before substr, which throws when the offset lies past the end. For WebP the
// file needs at least 8 + 4 = 12 bytes. An empty result means that no signature matched.
std::string binaryFormat(std::string_view bytes) {
    for (const Signature& signature : kSignatures)
        if (bytes.size() >= signature.offset + signature.bytes.size() &&
            bytes.substr(signature.offset, signature.bytes.size()) == signature.bytes)
            return std::string(signature.format);
    return {};
}

// True for an empty file as well, as nothing is found in it.
bool onlyBlanks(std::string_view bytes) {
    return bytes.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Goes from right to left, so an inserted blank does not shift the places still to come: "1234567"
// becomes "1234 567", then "1 234 567". Three digits or fewer stay as they are.
std::string thousands(std::size_t number) {
    std::string digits = std::to_string(number);
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, " ");
    return digits;
}

} // namespace

std::string russianCount(std::size_t count, std::string_view one, std::string_view few,
                         std::string_view many) {
    // The last two digits are looked at first, because 11 to 14 take the `many` form in spite of
    // their last digit: 21 takes `one` and 22 `few`, but 11 and 112 take `many`.
    const std::size_t lastTwo = count % 100;
    const std::size_t last = count % 10;
    const std::string_view word = lastTwo >= 11 && lastTwo <= 14 ? many
                                  : last == 1                    ? one
                                  : last >= 2 && last <= 4       ? few
                                                                 : many;
    return std::to_string(count) + " " + std::string(word);
}

std::vector<FileNote> notesOnFile(std::string_view bytes, std::size_t programLines) {
    std::vector<FileNote> notes;
    if (onlyBlanks(bytes)) {
        notes.push_back({FileNote::Kind::Empty, 0, {}});
        return notes;
    }
    // A known format is looked for before NUL bytes, so that the note can name it; bytes with a
    // NUL but no known signature give a note with an empty format.
    std::string format = binaryFormat(bytes);
    if (!format.empty() || bytes.find('\0') != std::string_view::npos) {
        notes.push_back({FileNote::Kind::Binary, 0, std::move(format)});
        // Nothing further is noted for binary bytes, since encoding and line count mean something
        // only for text.
        return notes;
    }
    if (looksLikeUtf8(bytes))
        notes.push_back({FileNote::Kind::Utf8, 0, {}});
    // Independent of the UTF-8 note, so a file can get both. A program of exactly kStoreLines
    // lines fits and gets no note.
    if (programLines > static_cast<std::size_t>(kStoreLines))
        notes.push_back({FileNote::Kind::LongProgram, programLines, {}});
    return notes;
}

std::string noteInEnglish(const FileNote& note) {
    switch (note.kind) {
    case FileNote::Kind::Utf8:
        return std::string(kUtf8Note);
    case FileNote::Kind::LongProgram:
        return "the program has " + std::to_string(note.lines) + " lines: only the first " +
               thousands(kStoreLines) + " lines run";
    case FileNote::Kind::Empty:
        return "the file is empty: it holds no program";
    case FileNote::Kind::Binary:
        return note.format.empty() ? "the file holds NUL bytes: it is not a program text"
                                   : "the file is a " + note.format + " file, not a program text";
    }
    // Reached only by a value that is none of the enumerators.
    return {};
}

std::string noteInRussian(const FileNote& note) {
    switch (note.kind) {
    case FileNote::Kind::Utf8:
        return std::string(kUtf8Warning);
    case FileNote::Kind::LongProgram:
        // The program's own count takes its noun form from russianCount, while the word after
        // kStoreLines is fixed and has to suit that number if it changes.
        return "в программе " + russianCount(note.lines, "строка", "строки", "строк") +
               ": выполняются только первые " + thousands(kStoreLines) + " строк";
    case FileNote::Kind::Empty:
        return "файл пустой: в нём нет программы";
    case FileNote::Kind::Binary:
        return note.format.empty() ? "в файле есть нулевые байты: это не текст программы"
                                   : "это файл " + note.format + ", а не текст программы";
    }
    return {};
}

// The plural follows `given`, not `asked`: 0 of 1 reads "answer", 1 of 3 reads "answers".
std::string unusedAnswersInEnglish(std::size_t asked, std::size_t given) {
    return "the program asked for " + std::to_string(asked) + " of the " + std::to_string(given) +
           " answer" + (given == 1 ? "" : "s") + " the case gives";
}

std::string unusedAnswersInRussian(std::size_t asked, std::size_t given) {
    // Zero gets a sentence of its own: 0 and 3 end in "3 числа". Otherwise the noun follows
    // `asked`, and `given` stands as a bare number.
    if (asked == 0)
        return "программа не спросила ни одного числа, а проверка даёт " +
               russianCount(given, "число", "числа", "чисел");
    return "программа спросила " + russianCount(asked, "число", "числа", "чисел") +
           ", а проверка даёт " + std::to_string(given);
}

} // namespace zuro

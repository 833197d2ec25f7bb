/*
 * Checks the reading, splitting and writing of program files, using real files in a temporary
 * folder. Reading turns CR LF, a lone CR and a lone LF into one LF and stops at a NUL byte;
 * writing turns LF into CR LF and adds nothing else, so a text without CR or NUL survives the
 * round trip. Failures are compared by the exact text of the ZuroError, which failureOf catches.
 * The line splitting tests work on strings and need no folder.
 */
#include "error.h"
#include "fake_window.h"
#include "program_file.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zuro {
namespace {

namespace fs = std::filesystem;
using testing::cp;

class ProgramFile : public ::testing::Test {
protected:
    std::string path(const std::string& name) const { return folder.file(name); }

    // The qualified name is needed: a plain writeBytes would find this member and call itself
    // without end. The same holds for readBytes below.
    void writeBytes(const std::string& file, std::string_view bytes) const {
        testing::writeBytes(file, bytes);
    }

    std::string readBytes(const std::string& file) const { return testing::readBytes(file); }

    std::vector<std::string> names() const { return folder.names(); }

    // Root passes permission checks, so a test that expects a refusal has to skip itself.
    static bool isRoot() { return ::geteuid() == 0; }

    // Hands the message back as a value to compare. An exception of another type passes through
    // and fails the test.
    template <typename Action> static std::string failureOf(Action&& action) {
        try {
            action();
        } catch (const ZuroError& error) {
            return error.what();
        }
        return "(no failure)";
    }

    testing::TemporaryFolder folder{"zuro-files"};
    // Bound from folder, and members are initialised in the order they are declared, so folder
    // must stay above it.
    const fs::path& dir = folder.path();
};

struct ReadCase {
    const char* name;
    std::string bytes;
    std::string text;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const ReadCase& c, std::ostream* out) {
    *out << c.name;
}

// ProgramFile is already a fixture, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class ProgramFileRead : public ProgramFile, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ProgramFileRead, TurnsEveryBreakIntoOne) {
    const std::string file = path("p.ZUR");
    writeBytes(file, GetParam().bytes);
    EXPECT_EQ(readProgramFile(file), GetParam().text);
    EXPECT_EQ(normaliseLineBreaks(GetParam().bytes), GetParam().text);
}

// A CR takes the LF right after it along, but an LF takes no CR: "\r\r\n" is two breaks and so is
// "\n\r". The NUL cases pass a length, 9 and 4, because a string built from the literal alone
// would stop at the NUL.
INSTANTIATE_TEST_SUITE_P(
    Breaks, ProgramFileRead,
    ::testing::Values(
        ReadCase{"CrLf", "a\r\nb\r\nc", "a\nb\nc"}, ReadCase{"Lf", "a\nb\nc", "a\nb\nc"},
        ReadCase{"LoneCr", "a\rb", "a\nb"}, ReadCase{"LfCrIsTwoBreaks", "a\n\rb", "a\n\nb"},
        ReadCase{"CrCrLf", "a\r\r\nb", "a\n\nb"}, ReadCase{"CrCr", "a\r\rb", "a\n\nb"},
        ReadCase{"FinalBreak", "a\r\n", "a\n"}, ReadCase{"FinalLoneCr", "a\r", "a\n"},
        ReadCase{"Empty", "", ""}, ReadCase{"OnlyBreaks", "\r\n\n\r", "\n\n\n"},
        ReadCase{"NulEndsTheText", std::string("a\r\nb\0c\r\nd", 9), "a\nb"},
        ReadCase{"NulFirst", std::string("\0abc", 4), ""},
        ReadCase{"NoCodePageConversion", cp("ЗАГ 2\r\nПСТ Ёж №5"), cp("ЗАГ 2\nПСТ Ёж №5")},
        ReadCase{"HighBytesKept", "\x98\xB9\xFF\xC0", "\x98\xB9\xFF\xC0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct LinesCase {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
};

void PrintTo(const LinesCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgramLines : public ::testing::TestWithParam<LinesCase> {};

TEST_P(ProgramLines, SplitsAtBreaksWithoutAnEmptyLastLine) {
    EXPECT_EQ(programLines(GetParam().text), GetParam().lines);
}

// A break ends a line instead of opening a new one, so "a\n" is one line and "a\n\n" is two, the
// second empty. An empty text has no lines, while a single break makes one empty line.
INSTANTIATE_TEST_SUITE_P(Texts, ProgramLines,
                         ::testing::Values(LinesCase{"Empty", "", {}},
                                           LinesCase{"OneBreak", "\n", {""}},
                                           LinesCase{"OneLine", "a", {"a"}},
                                           LinesCase{"FinalBreak", "a\n", {"a"}},
                                           LinesCase{"EmptyLastLine", "a\n\n", {"a", ""}},
                                           LinesCase{"TwoLines", "a\nb", {"a", "b"}},
                                           LinesCase{"LeadingEmptyLine", "\na", {"", "a"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramFile, MissingFileNamesItsFullPathAndTheReason) {
    EXPECT_EQ(failureOf([&] { readProgramFile(path("missing.ZUR")); }),
              "Cannot open file \"" + path("missing.ZUR") + "\". No such file or directory");
}

TEST_F(ProgramFile, RelativeNameIsShownAsAFullPath) {
    const fs::path before = fs::current_path();
    fs::current_path(dir);
    fs::create_directory(dir / "sub");
    const std::string failure = failureOf([&] { readProgramFile("missing.ZUR"); });
    const std::string roundabout = failureOf([&] { readProgramFile("./sub/../missing.ZUR"); });
    // The working folder belongs to the whole process, so it is put back before the checks.
    fs::current_path(before);
    EXPECT_EQ(failure,
              "Cannot open file \"" + path("missing.ZUR") + "\". No such file or directory");
    EXPECT_EQ(roundabout, failure);
}

// On Linux a folder can be opened for reading without an error, so a failed open alone would not
// produce this message.
TEST_F(ProgramFile, FolderCannotBeOpened) {
    fs::create_directory(dir / "sub");
    EXPECT_EQ(failureOf([&] { readProgramFile(path("sub")); }),
              "Cannot open file \"" + path("sub") + "\". Is a directory");
}

TEST_F(ProgramFile, UnreadableFileCannotBeOpened) {
    if (isRoot())
        GTEST_SKIP() << "permissions do not apply to root";
    const std::string file = path("secret.ZUR");
    writeBytes(file, "ПСТ");
    ::chmod(file.c_str(), 0);
    EXPECT_EQ(failureOf([&] { readProgramFile(file); }),
              "Cannot open file \"" + file + "\". Permission denied");
}

TEST_F(ProgramFile, TextBeyondTheCapacityIsRefused) {
    const std::string file = path("big.ZUR");
    writeBytes(file, "0123456789");
    EXPECT_EQ(readProgramFile(file, 10), "0123456789");
    // The capacity is inclusive: ten bytes fit in 10, an eleventh is refused.
    writeBytes(file, "0123456789A");
    EXPECT_EQ(failureOf([&] { readProgramFile(file, 10); }), "Text exceeds memo capacity");
}

struct WriteCase {
    const char* name;
    std::string text;
    std::string bytes;
};

void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

class ProgramFileWrite : public ProgramFile, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(ProgramFileWrite, WritesCrLfAndNothingMore) {
    const std::string file = path("out.ZUR");
    writeProgramFile(file, GetParam().text);
    EXPECT_EQ(readBytes(file), GetParam().bytes);
    EXPECT_EQ(readProgramFile(file), GetParam().text);
    EXPECT_EQ(names(), std::vector<std::string>{"out.ZUR"});
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ProgramFileWrite,
    ::testing::Values(WriteCase{"Empty", "", ""}, WriteCase{"OneLine", "a", "a"},
                      WriteCase{"TwoLines", "a\nb", "a\r\nb"},
                      WriteCase{"FinalBreak", "a\n", "a\r\n"},
                      WriteCase{"EmptyLines", "\n\n", "\r\n\r\n"},
                      WriteCase{"Cyrillic", cp("ЗАГ 2\nВЫВ"), cp("ЗАГ 2\r\nВЫВ")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProgramFile, WriteReplacesAnExistingFile) {
    const std::string file = path("old.ZUR");
    // Longer than the new text, so a write that did not shorten the file would leave an old tail.
    writeBytes(file, "a much longer earlier text\r\n");
    writeProgramFile(file, "new");
    EXPECT_EQ(readBytes(file), "new");
    EXPECT_EQ(names(), std::vector<std::string>{"old.ZUR"});
}

TEST_F(ProgramFile, EveryByteButTheBreaksAndNulSurvivesWriteAndRead) {
    std::string text;
    // An int counter, since an 8-bit one could not reach 256 and the loop would not end. NUL is
    // left out because reading stops there, CR because it would come back as LF.
    for (int byte = 1; byte < 256; ++byte) {
        if (byte != '\r' && byte != '\n')
            text += static_cast<char>(byte);
    }
    text += "\nsecond line";
    writeProgramFile(path("all.ZUR"), text);
    EXPECT_EQ(readProgramFile(path("all.ZUR")), text);
}

TEST_F(ProgramFile, WriteIntoAMissingFolderFails) {
    const std::string file = path("nope/x.ZUR");
    EXPECT_EQ(failureOf([&] { writeProgramFile(file, "a"); }),
              "Cannot create file \"" + file + "\". No such file or directory");
}

TEST_F(ProgramFile, WriteOverAFolderFails) {
    fs::create_directory(dir / "sub");
    EXPECT_EQ(failureOf([&] { writeProgramFile(path("sub"), "a"); }),
              "Cannot create file \"" + path("sub") + "\". Is a directory");
    EXPECT_TRUE(fs::is_directory(dir / "sub"));
}

// A write that stops short (here: a file size limit, which binds root too) reports the
// stream error and leaves the earlier file as it was, with no partial file beside it.
TEST_F(ProgramFile, WriteThatStopsShortKeepsTheEarlierFile) {
    const std::string file = path("kept.ZUR");
    writeBytes(file, "earlier");
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    // Going over the limit raises SIGXFSZ, which by default kills the process; when it is ignored,
    // the write fails with an error instead.
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = before;
    // Only the soft limit goes down, because a process without privileges could not raise a
    // lowered hard limit again. The 7 bytes of the earlier file fit in 16, the 1000 new ones do
    // not.
    small.rlim_cur = 16;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    // The message is kept and the limit and handler are restored before the checks, since the
    // limit would also bind test output written to a file.
    const std::string failure = failureOf([&] { writeProgramFile(file, std::string(1000, 'x')); });
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_EQ(failure, "Stream write error");
    EXPECT_EQ(readBytes(file), "earlier");
    EXPECT_EQ(names(), std::vector<std::string>{"kept.ZUR"});
}

} // namespace
} // namespace zuro

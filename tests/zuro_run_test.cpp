// zuro-run as a user meets it: the built program is started with arguments, a standard input
// and program files, and its standard output, standard error and exit status are checked.
// The example programs in examples/ are run the same way against their expected output.

#include "cp1251.h"
#include "run_zuro.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sys/wait.h>

namespace {

namespace fs = std::filesystem;

// The closing line that the tests expect from --final once a program has run to its end. A run cut
// short by the step limit or by the end of its input prints no such line, so each test adds it
// only where it belongs.
const std::string kEnd = "ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ";

using zuro::testing::Outcome;
using zuro::testing::readBytes;
using zuro::testing::runZuro;
using zuro::testing::TemporaryFolder;
using zuro::testing::writeBytes;

// Ends every line with a break, the last one too, so an empty list stands for no output at all and
// {""} for one empty line.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// GoogleTest builds a new fixture for each test, so the program files of one test are never seen
// by another.
class ZuroRun : public ::testing::Test {
protected:
    // A program file of UTF-8 lines, saved as the editor saves it.
    std::string program(const std::string& name, const std::vector<std::string>& lines) {
        std::string bytes;
        // The break goes between lines, not after the last: two lines "a" and "b" become a CR LF
        // b, and an empty list becomes an empty file.
        for (std::size_t i = 0; i < lines.size(); ++i)
            bytes += (i ? "\r\n" : "") + zuro::utf8ToCp1251(lines[i]);
        const fs::path file = folder.path() / name;
        writeBytes(file, bytes);
        // The returned path is both the argument for runZuro() and the prefix the tests expect in
        // front of ":line:" in error reports.
        return file.string();
    }

    TemporaryFolder folder;
};

// Lines around and beyond the size of zuro-run's output buffer, in characters of one, two
// and three bytes of UTF-8, each come out whole and in order, whether streamed or kept.
TEST_F(ZuroRun, LongLinesComeOutWholeAcrossTheOutputBuffer) {
    std::vector<std::string> lines;
    std::vector<std::string> printed;
    // With three bytes a character, 21845 characters would come to 65535 bytes, and with two
    // bytes, 32768 would come to 65536. The digits mixed in below make the real lengths somewhat
    // smaller.
    for (const std::size_t characters : {16383u, 16384u, 21845u, 32768u, 65536u, 70001u}) {
        for (const std::string character : {"a", "Ж", "№"}) {
            std::string text;
            // The fourth of every seven characters is a one-byte digit. Seven characters of «№»
            // then take 19 bytes and seven of «Ж» take 13, so the multi-byte characters keep
            // shifting against any fixed block size instead of always starting on a multiple of
            // their own length.
            for (std::size_t i = 0; i < characters; ++i)
                text += i % 7 == 3 ? std::string("1") : character;
            lines.push_back("ПСТ " + text);
            printed.push_back(text);
        }
    }
    // A short line, the lowest 32-bit number, follows the long ones and must not be lost or joined
    // to them.
    lines.push_back("ЗАГ -2147483648");
    lines.push_back("ВЫВ");
    printed.push_back("-2147483648");
    const auto file = program("long.ZUR", lines);
    EXPECT_EQ(runZuro({file}).out, joined(printed));
    printed.push_back(kEnd);
    EXPECT_EQ(runZuro({"--final", file}).out, joined(printed));
}

// ОЧС empties the output area, but lines already streamed stay written: all three come out here,
// while the same program under --final in the next test leaves only the last.
TEST_F(ZuroRun, StreamsOutputLinesWithoutTheEndMessage) {
    const auto file = program("p.ZUR", {"ПСТ Привет", "ЗАГ 42", "ВЫВ", "ОЧС", "ПСТ после"});
    const Outcome run = runZuro({file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, joined({"Привет", "42", "после"}));
    EXPECT_EQ(run.err, "");
}

TEST_F(ZuroRun, FinalPrintsTheOutputAreaAsItStandsWithTheEndMessage) {
    const auto file = program("p.ZUR", {"ПСТ Привет", "ЗАГ 42", "ВЫВ", "ОЧС", "ПСТ после"});
    const Outcome run = runZuro({"--final", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, joined({"после", kEnd}));
}

TEST_F(ZuroRun, FinalPrintsTheOutputOfEachRun) {
    const auto first = program("a.ZUR", {"ПСТ a"});
    const auto second = program("b.ZUR", {"ПСТ b"});
    // The option stands between the two files and still covers the first. The second block holds
    // no "a", so each run starts with an empty output area.
    const Outcome run = runZuro({first, "--final", second});
    EXPECT_EQ(run.out, joined({"a", kEnd, "b", kEnd}));
}

TEST_F(ZuroRun, EmptyProgramPrintsOnlyTheEndMessageInTheFinalOutput) {
    const auto file = program("empty.ZUR", {});
    EXPECT_EQ(runZuro({file}).out, "");
    EXPECT_EQ(runZuro({"--final", file}).out, joined({kEnd}));
}

// --final kept every line until the end: ten million lines for an endless printer. It
// prints what the output area holds, the lines the run window keeps (the last 100 000; the
// oldest 10 000 go on reaching 110 000), then the end message.
TEST_F(ZuroRun, FinalPrintsTheLastHundredThousandLines) {
    const auto file =
        program("count.ZUR", {"ЗАГ 0", "*", "*", "ПРИ 1", "ВЫВ", "ЕСЛ 150000", "ВВХ 5"});
    const Outcome run = runZuro({"--final", file});
    EXPECT_EQ(run.status, 0);
    // The 100 000 numbers kept and the end message make 100 001 line breaks.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 100'001);
    EXPECT_TRUE(run.out.starts_with("50001\n50002\n")) << run.out.substr(0, 40);
    EXPECT_TRUE(run.out.ends_with("149999\n150000\n" + kEnd + "\n"));
}

// Standard output goes through a buffer; it is written out before each prompt and each
// error report, so one terminal shows both streams in the order they were written.
TEST_F(ZuroRun, OutputAndErrorsInterleaveInTheOrderWritten) {
    const auto file = program("p.ZUR", {"ПСТ до", "ДЕЛ 0", "ПСТ между", "ВВД Число?", "ВЫВ"});
    writeBytes(folder.path() / "answers", "7\n");
    // runZuro() hands back the two streams apart, which hides their order. Here the shell sends
    // both into one pipe, so the text read is in the order it was written.
    const std::string command =
        std::string(ZURO_RUN) + " " + file + " < " + (folder.path() / "answers").string() + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    // The pipe has been read to its end before it is closed. The exit status is 1 because ДЕЛ 0
    // failed, although the run went on and ended normally.
    EXPECT_EQ(WEXITSTATUS(::pclose(pipe)), 1);
    EXPECT_EQ(text, joined({"до", file + ":2: Division by zero.", "между", "Число?", "7"}));
}

// One step limit with what it must lead to; the test appends the program file after the arguments.
struct LimitCase {
    const char* name;
    std::vector<std::string> arguments; // before the file
    int status;
    std::vector<std::string> out;
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.name;
}

class ZuroRunLimit : public ZuroRun, public ::testing::WithParamInterface<LimitCase> {};

// «ПСТ a», «ПСТ b», «ВВХ 2»: the jump back performs «ПСТ a» in its own step, forever.
TEST_P(ZuroRunLimit, StopsAtTheStepLimit) {
    const auto file = program("loop.ZUR", {"ПСТ a", "ПСТ b", "ВВХ 2"});
    auto arguments = GetParam().arguments;
    arguments.push_back(file);
    // With five steps: a, b, then the jump that prints a itself, b, and the jump again, so "a b a
    // b a". If a jump used up a step of its own, five steps would print only four lines.
    const Outcome run = runZuro(arguments);
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.out, joined(GetParam().out));
}

// "FiveFinal" expects no end message, as the limit stops the run before its end. "Zero" performs
// no step at all and still exits with 4.
INSTANTIATE_TEST_SUITE_P(
    Limits, ZuroRunLimit,
    ::testing::Values(
        LimitCase{"Five", {"--max-steps", "5"}, 4, {"a", "b", "a", "b", "a"}},
        LimitCase{"FiveFinal", {"--final", "--max-steps", "5"}, 4, {"a", "b", "a", "b", "a"}},
        LimitCase{"Zero", {"--max-steps", "0"}, 4, {}},
        LimitCase{"One", {"--max-steps", "1"}, 4, {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Neighbouring seeds start unrelated runs: the first draw of a die for the seeds 0 to 12.
TEST_F(ZuroRun, NeighbouringSeedsDrawUnrelatedNumbers) {
    // ЗАГ sets the range and РАЗ replaces it with a number from 1 to that range. For seed 0 the
    // first S, by the rule given at SeedFixesTheRandomNumbers, is 1260956958, about 0.29 of 2^32:
    // a range of 6 gives 1 + 1 = 2, and the range of 10 used there gives 2 + 1 = 3.
    const auto die = program("die.ZUR", {"ЗАГ 6", "РАЗ", "ВЫВ"});
    const struct {
        const char* seed;
        const char* draw;
    } table[] = {{"0", "2"},  {"1", "6"},  {"2", "1"}, {"3", "1"}, {"4", "4"},
                 {"5", "5"},  {"6", "4"},  {"7", "2"}, {"8", "4"}, {"9", "3"},
                 {"10", "3"}, {"11", "1"}, {"12", "4"}};
    std::set<std::string> draws;
    for (const auto& row : table) {
        const std::string out = runZuro({"--seed", row.seed, die}).out;
        EXPECT_EQ(out, joined({row.draw})) << "--seed " << row.seed;
        draws.insert(out);
    }
    // Checks the spread apart from the exact table: were the expected draws ever replaced,
    // neighbouring seeds would still have to give at least five different results.
    EXPECT_GE(draws.size(), 5u);
}

// Two lines take exactly two steps. Using up the limit is no failure as long as no further step is
// due, so the status is 0 and not 4.
TEST_F(ZuroRun, LimitThatLetsTheProgramEndIsNotReached) {
    const auto file = program("two.ZUR", {"ПСТ a", "ПСТ b"});
    const Outcome run = runZuro({"--max-steps", "2", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, joined({"a", "b"}));
}

// Expected draws worked out apart from the program: S starts as the splitmix64 finaliser
// of the seed (its high half), then S := S × 134775813 + 1, high half of range × S, plus one.
TEST_F(ZuroRun, SeedFixesTheRandomNumbers) {
    // The range is loaded again before each draw because РАЗ leaves its result in the accumulator;
    // without that the second draw would take 52 as its range.
    const auto hundred = program("h.ZUR", {"ЗАГ 100", "РАЗ", "ВЫВ", "ЗАГ 100", "РАЗ", "ВЫВ"});
    const auto ten =
        program("t.ZUR", {"ЗАГ 10", "РАЗ", "ВЫВ", "ЗАГ 10", "РАЗ", "ВЫВ", "ЗАГ 10", "РАЗ", "ВЫВ"});
    EXPECT_EQ(runZuro({"--seed", "12345", hundred}).out, joined({"52", "40"}));
    EXPECT_EQ(runZuro({"--seed", "0", ten}).out, joined({"3", "8", "9"}));
    // Every run start seeds again, so two runs draw the same numbers.
    EXPECT_EQ(runZuro({"--seed", "12345", hundred, hundred}).out, joined({"52", "40", "52", "40"}));
}

TEST_F(ZuroRun, TraceShowsLineTextAndAccumulatorBeforeEachStep) {
    const auto file = program("p.ZUR", {"ЗАГ 2", "ВЫВ", "ПСТ Ёж"});
    const Outcome run = runZuro({"--trace", file});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, joined({"2", "Ёж"}));
    EXPECT_EQ(run.err, joined({"1: ЗАГ 2  [AKK=0]", "2: ВЫВ  [AKK=2]", "3: ПСТ Ёж  [AKK=2]"}));
}

// The failed division leaves the accumulator at 1, which the next line prints; the failure shows
// only in the report and in status 1.
TEST_F(ZuroRun, FailedStepIsReportedWithFileAndLineAndTheRunGoesOn) {
    const auto file = program("p.ZUR", {"ЗАГ 1", "ДЕЛ 0", "ВЫВ"});
    const Outcome run = runZuro({file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, joined({"1"}));
    EXPECT_EQ(run.err, file + ":2: Division by zero.\n");
}

TEST_F(ZuroRun, FailureAfterAJumpNamesTheLineTheStepStartedOn) {
    const auto file = program("p.ZUR", {"ВНЗ 2", "*", "ПРИ x", "ПСТ after"});
    const Outcome run = runZuro({file});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, joined({"after"}));
    EXPECT_EQ(run.err, file + ":1: 'x' is not a valid integer value.\n");
}

// The input is passed on byte for byte, with its breaks or without; the printed text is without
// its break, which the test adds.
struct AnswerCase {
    const char* name;
    std::string input;
    std::string printed;
};

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

class ZuroRunAnswer : public ZuroRun, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ZuroRunAnswer, OneLineOfInputIsTheAnswer) {
    // The 9 loaded first shows whether the answer was taken: an empty line must print 0, and a 9
    // would mean that the accumulator was left alone.
    const auto file = program("ask.ZUR", {"ЗАГ 9", "ВВД Число?", "ВЫВ"});
    const Outcome run = runZuro({file}, GetParam().input);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, GetParam().printed + "\n");
    EXPECT_EQ(run.err, "Число?\n");
}

// "HexWithoutFinalBreak" covers two things at once: $ marks a hexadecimal number, so $10 is 16,
// and input that ends without a break still counts as a line.
INSTANTIATE_TEST_SUITE_P(Answers, ZuroRunAnswer,
                         ::testing::Values(AnswerCase{"Number", "5\n", "5"},
                                           AnswerCase{"EmptyIsZero", "\n", "0"},
                                           AnswerCase{"CrLf", "7\r\n", "7"},
                                           AnswerCase{"LeadingBlanksAndSign", "  -3\n", "-3"},
                                           AnswerCase{"HexWithoutFinalBreak", "$10", "16"},
                                           AnswerCase{"OnlyTheFirstLine", "4\n5\n", "4"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ZuroRun, RejectedAnswerIsReportedAndTheRunGoesOn) {
    const auto file = program("ask.ZUR", {"ЗАГ 9", "ВВД Q", "ВЫВ", "ВВД R", "ВЫВ"});
    // The rejected line is used up: the first ВЫВ prints the 9 still in the accumulator, and the
    // second request reads the next line, 4, instead of "abc" again.
    const Outcome run = runZuro({file}, "abc\n4\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, joined({"9", "4"}));
    EXPECT_EQ(run.err, "Q\n" + file + ":2: 'abc' is not a valid integer value.\nR\n");
}

TEST_F(ZuroRun, RejectedAnswerWithANulByteIsReportedWhole) {
    const auto file = program("ask.ZUR", {"ВВД Q"});
    // The length is given because a string built from the literal alone would stop at the NUL and
    // send "12", a valid answer.
    const Outcome run = runZuro({file}, std::string("12\0ab\n", 6));
    EXPECT_EQ(run.status, 1);
    // Whole, and shown as the terminal cannot show a NUL byte.
    EXPECT_EQ(run.err, "Q\n" + file + ":1: '12\\x00ab' is not a valid integer value.\n");
}

// Running out of input ends the run with status 3 at the request itself. Under --final the lines
// printed so far still come out, but without the end message.
TEST_F(ZuroRun, EndOfInputAtAnInputRequestStopsTheRun) {
    const auto file = program("ask.ZUR", {"ПСТ before", "ВВД Q", "ПСТ never"});
    const Outcome run = runZuro({file}, "");
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.out, joined({"before"}));
    const Outcome final = runZuro({"--final", file}, "");
    EXPECT_EQ(final.status, 3);
    EXPECT_EQ(final.out, joined({"before"}));
}

// Cells and the store lines above a shorter program carry over from one file to the next.
TEST_F(ZuroRun, MachineStateCarriesFromOneFileToTheNext) {
    const auto first =
        program("a.ZUR", {"ЗАГ 7", "ПЕР 100", "ВНЗ 5", "*", "*", "*", "ПСТ seven", "*"});
    const auto second = program("b.ZUR", {"ЗАГ №100", "ВЫВ", "ВНЗ 4"});
    EXPECT_EQ(runZuro({second}).out, joined({"0"}));
    const Outcome run = runZuro({first, second});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, joined({"7", "seven"}));
}

struct ExitCase {
    const char* name;
    std::vector<std::string> files; // names of the programs below, "missing" for none
    std::vector<std::string> options;
    int status;
    std::string out;
};

void PrintTo(const ExitCase& c, std::ostream* out) {
    *out << c.name;
}

class ZuroRunExit : public ZuroRun, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(ZuroRunExit, StatusAndWhichFilesRan) {
    // Each case writes all the programs and picks among them by key; at() throws on a name that is
    // not in the map, so a misspelt case fails. The "missing" path is never written.
    std::map<std::string, std::string> files = {
        {"ok", program("ok.ZUR", {"ПСТ ok"})},
        {"ok2", program("ok2.ZUR", {"ПСТ ok2"})},
        {"fail", program("fail.ZUR", {"ПСТ fail", "ДЕЛ 0"})},
        {"ask", program("ask.ZUR", {"ВВД Q", "ПСТ asked"})},
        {"loop", program("loop.ZUR", {"ПСТ loop", "ВВХ 1"})},
        {"missing", (folder.path() / "missing.ZUR").string()},
    };
    std::vector<std::string> arguments = GetParam().options;
    for (const std::string& name : GetParam().files)
        arguments.push_back(files.at(name));
    // The input is empty, so "ask" stops at its request.
    const Outcome run = runZuro(arguments, "");
    EXPECT_EQ(run.status, GetParam().status);
    EXPECT_EQ(run.out, GetParam().out);
}

// A failed step lets the later files run and keeps the status at 1 even if they end normally.
// Statuses 2, 3 and 4 stop the rest and take the place of an earlier 1. In
// "StepLimitAfterAFailure" the count starts afresh for each file: "fail" takes two steps, yet
// "loop" still gets its full three.
INSTANTIATE_TEST_SUITE_P(
    Statuses, ZuroRunExit,
    ::testing::Values(
        ExitCase{"AllEnd", {"ok", "ok2"}, {}, 0, "ok\nok2\n"},
        ExitCase{"FailureThenNormalEnd", {"fail", "ok"}, {}, 1, "fail\nok\n"},
        ExitCase{"InputEndsAfterAFailure", {"fail", "ask", "ok"}, {}, 3, "fail\n"},
        ExitCase{"StepLimitAfterAFailure",
                 {"fail", "loop", "ok"},
                 {"--max-steps", "3"},
                 4,
                 "fail\nloop\nloop\nloop\n"},
        ExitCase{"InputEndStopsTheRest", {"ask", "ok"}, {}, 3, ""},
        ExitCase{"StepLimitStopsTheRest", {"loop", "ok"}, {"--max-steps", "2"}, 4, "loop\nloop\n"},
        ExitCase{"MissingFileStopsTheRest", {"ok", "missing", "ok2"}, {}, 2, "ok\n"},
        ExitCase{"MissingFileAfterAFailure", {"fail", "missing"}, {}, 2, "fail\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A file that cannot be opened is reported under the program's own name, not as file and line like
// a failed step.
TEST_F(ZuroRun, MissingFileIsReportedWithItsFullPath) {
    const std::string missing = (folder.path() / "missing.ZUR").string();
    const Outcome run = runZuro({missing});
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "zuro-run: Cannot open file \"" + missing + "\". No such file or directory.\n");
}

struct UsageCase {
    const char* name;
    std::vector<std::string> arguments; // "FILE" stands for a program that prints
};

void PrintTo(const UsageCase& c, std::ostream* out) {
    *out << c.name;
}

class ZuroRunUsage : public ZuroRun, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(ZuroRunUsage, BadArgumentsRunNothingAndExitTwo) {
    const auto file = program("p.ZUR", {"ПСТ ran"});
    std::vector<std::string> arguments = GetParam().arguments;
    // The cases are fixed before any test has a folder, so the real path can only be filled in
    // here.
    std::replace(arguments.begin(), arguments.end(), std::string("FILE"), file);
    const Outcome run = runZuro(arguments);
    EXPECT_EQ(run.status, 2);
    // Nothing may run even where FILE comes before the bad argument, as in "UnknownOption" and
    // "SeedMissing": the whole command line has to be checked before the first program starts.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find("zuro-run: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Usage: zuro-run"), std::string::npos) << run.err;
}

// 4294967296 is 2^32, one more than an unsigned 32-bit seed can hold.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ZuroRunUsage,
    ::testing::Values(UsageCase{"NoFile", {}}, UsageCase{"OnlyOptions", {"--final", "--trace"}},
                      UsageCase{"UnknownOption", {"FILE", "--bogus"}},
                      UsageCase{"SeedNotANumber", {"--seed", "abc", "FILE"}},
                      UsageCase{"SeedNegative", {"--seed", "-1", "FILE"}},
                      UsageCase{"SeedTooLarge", {"--seed", "4294967296", "FILE"}},
                      UsageCase{"SeedWithTrailingText", {"--seed", "12x", "FILE"}},
                      UsageCase{"SeedMissing", {"FILE", "--seed"}},
                      UsageCase{"LimitNotANumber", {"--max-steps", "many", "FILE"}},
                      UsageCase{"LimitNegative", {"--max-steps", "-5", "FILE"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Help that was asked for goes to standard output with status 0, while the usage text after bad
// arguments goes to standard error with status 2.
TEST_F(ZuroRun, HelpDescribesTheOptions) {
    const Outcome run = runZuro({"--help"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out.rfind("Usage: zuro-run", 0), 0u) << run.out;
    for (const char* option : {"--seed", "--max-steps", "--final", "--trace"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// The example programs, each run with the fixed seed and its answers against the output
// kept beside it.
std::vector<std::string> exampleNames() {
    // Called while GoogleTest registers the tests, before any of them runs. A new .ZUR file in the
    // folder therefore becomes a test without a change here.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ZURO_EXAMPLES)) {
        if (entry.path().extension() == ".ZUR")
            names.push_back(entry.path().stem().string());
    }
    // A directory is listed in no particular order; sorting keeps the order of the tests the same
    // everywhere.
    std::sort(names.begin(), names.end());
    return names;
}

class Example : public ::testing::TestWithParam<std::string> {
protected:
    // The extension includes its dot, as in ".input".
    fs::path file(const std::string& extension) const {
        return fs::path(ZURO_EXAMPLES) / (GetParam() + extension);
    }
};

TEST_P(Example, PrintsItsExpectedOutput) {
    ASSERT_TRUE(fs::exists(file(".expected"))) << "no expected output beside " << GetParam();
    // The answers are optional. An example that asks for input but has no .input file meets the
    // end of input, exits with 3 and fails the status check.
    const std::string input = fs::exists(file(".input")) ? readBytes(file(".input")) : "";
    // The expected outputs belong to this seed; with another, any example that draws random
    // numbers would print something else.
    const Outcome run = runZuro({"--seed", "2024", file(".ZUR").string()}, input);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, readBytes(file(".expected")));
}

// Saved as the editor saves: Windows-1251 bytes, every break a CR LF, no NUL.
TEST_P(Example, IsAProgramFileAsTheEditorSavesIt) {
    const std::string bytes = readBytes(file(".ZUR"));
    ASSERT_FALSE(bytes.empty());
    // The checks in this loop are ASSERTs, so the first bad byte ends the test with its offset
    // instead of one failure for each byte after it.
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        ASSERT_NE(bytes[i], '\0') << "at " << i;
        if (bytes[i] == '\r') {
            ASSERT_TRUE(i + 1 < bytes.size() && bytes[i + 1] == '\n') << "lone CR at " << i;
        }
        if (bytes[i] == '\n') {
            ASSERT_TRUE(i > 0 && bytes[i - 1] == '\r') << "lone LF at " << i;
        }
    }
    // Equal bytes after the trip to UTF-8 and back mean that the conversions lose nothing of the
    // file. The byte 0x98, which has no character in Windows-1251, is checked separately.
    EXPECT_EQ(zuro::utf8ToCp1251(zuro::cp1251ToUtf8(bytes)), bytes);
    EXPECT_EQ(bytes.find('\x98'), std::string::npos);
}

// The file stem becomes the test's name, and GoogleTest accepts only letters, digits and
// underscores there, so example files must be named accordingly.
INSTANTIATE_TEST_SUITE_P(Programs, Example, ::testing::ValuesIn(exampleNames()),
                         [](const auto& info) { return info.param; });

} // namespace

// Checking submissions against a task: the task file and its errors, the status of a case,
// the comparison rules, the four reports read back by their own readers, and zuro-run
// --check and --lint as a teacher starts them.

#include "check.h"
#include "cp1251.h"
#include "machine.h"
#include "report.h"
#include "run_zuro.h"
#include "saved_program.h"
#include "task_file.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using zuro::CaseStatus;
using zuro::testing::Outcome;
using zuro::testing::readBytes;
using zuro::testing::runZuro;
using zuro::testing::runZuroIn;
using zuro::testing::saveProgram;
using zuro::testing::TemporaryFolder;
using zuro::testing::writeBytes;

// What a shell command prints on both streams.
std::string commandOutput(const std::string& command) {
    // Standard error is joined to standard output, so a tool's complaint shows up in the text a
    // test compares. Output longer than the buffer arrives in pieces and is put together again.
    std::FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    ::pclose(pipe);
    return text;
}

// Program lines written in UTF-8, as the machine holds them: Windows-1251.
std::vector<std::string> program(const std::vector<std::string>& utf8Lines) {
    // runCase takes lines in the machine's own encoding, while expected output in these tests
    // stays in UTF-8.
    std::vector<std::string> lines;
    for (const std::string& line : utf8Lines)
        lines.push_back(zuro::utf8ToCp1251(line));
    return lines;
}

// --- the task file -----------------------------------------------------------------------

TEST(TaskFile, ReadsTheCasesWithTheTaskSettingsAsTheirDefaults) {
    // The first case gives no limits, comparison or seed and must take them from the top of the
    // file. The second gives its own for all four, and leaves out the name and the input.
    const zuro::Task task = zuro::parseTask(R"(title = "Удвоение"
steps = 500
seconds = 2.5
compare = "trim"
seed = 7

[[case]]
name = "двадцать один"
input = ["21"]
output = ["42"]

[[case]]
output = []
steps = 1
seconds = 1
compare = "exact"
seed = 4294967295
)",
                                            "doubling.toml");
    EXPECT_EQ(task.title, "Удвоение");
    ASSERT_EQ(task.cases.size(), 2u);
    const zuro::TaskCase& first = task.cases[0];
    EXPECT_EQ(first.name, "двадцать один");
    EXPECT_EQ(first.input, std::vector<std::string>{"21"});
    EXPECT_EQ(first.output, std::vector<std::string>{"42"});
    EXPECT_EQ(first.steps, 500u);
    // 2.5 has an exact binary form, so plain equality is enough.
    EXPECT_EQ(first.seconds, 2.5);
    EXPECT_EQ(first.comparison, zuro::Comparison::Trim);
    EXPECT_EQ(first.seed, 7u);
    const zuro::TaskCase& second = task.cases[1];
    // A case without a name is called after its place, counted from 1.
    EXPECT_EQ(second.name, "case 2");
    EXPECT_TRUE(second.input.empty());
    EXPECT_EQ(second.steps, 1u);
    EXPECT_EQ(second.seconds, 1);
    EXPECT_EQ(second.comparison, zuro::Comparison::Exact);
    // The largest seed allowed, 2^32 - 1. The SeedTooLarge row below is one more and is refused.
    EXPECT_EQ(second.seed, 4294967295u);
}

// Pins the values used when the file is silent: a million steps, ten seconds, exact comparison,
// seed 1 and an empty place for nothing else. The title "sum" is the path without its folder and
// extension.
TEST(TaskFile, DefaultsWithoutSettingsAndTitleFromTheFileName) {
    const zuro::Task task = zuro::parseTask("[[case]]\noutput = [\"1\"]\n", "tasks/sum.toml");
    EXPECT_EQ(task.title, "sum");
    ASSERT_EQ(task.cases.size(), 1u);
    EXPECT_EQ(task.cases[0].steps, 1'000'000u);
    EXPECT_EQ(task.cases[0].seconds, 10);
    EXPECT_EQ(task.cases[0].comparison, zuro::Comparison::Exact);
    EXPECT_EQ(task.cases[0].seed, 1u);
}

// Every limit a task file accepts is one the clock can keep: a day at most, and a negative
// zero is no limit below nothing.
TEST(TaskFile, TheLongestTimeLimitIsADayAndANegativeZeroIsZero) {
    // 86400 is 24 × 60 × 60, so the first case sits exactly on the limit; the row
    // SecondsBeyondADay goes half a second over it.
    const zuro::Task task = zuro::parseTask(
        "seconds = 86400\n[[case]]\noutput = []\n[[case]]\noutput = []\nseconds = -0.0\n",
        "t.toml");
    EXPECT_EQ(task.cases[0].seconds, zuro::kMostCaseSeconds);
    EXPECT_EQ(task.cases[1].seconds, 0);
    // -0.0 == 0 holds, so the line above cannot tell the two zeros apart; the sign bit can.
    EXPECT_FALSE(std::signbit(task.cases[1].seconds));
}

// One faulty task file and where its first problem must be reported. Lines count from 1. An empty
// message matches any text, so such a row checks the line alone.
struct BadTask {
    const char* name;
    const char* text;
    int line;
    const char* message; // a piece of it
};

// Lets GoogleTest print a row by its name when a test fails, instead of dumping its bytes. The
// other PrintTo functions below serve their own tables in the same way.
void PrintTo(const BadTask& c, std::ostream* out) {
    *out << c.name;
}

class TaskFileProblem : public ::testing::TestWithParam<BadTask> {};

// Looks at the first problem only; a file with several is covered by
// EveryProblemIsReportedInLineOrder.
TEST_P(TaskFileProblem, IsReportedAtItsLine) {
    try {
        zuro::parseTask(GetParam().text, "task.toml");
        // FAIL returns from the test without throwing, so the handler below does not swallow it.
        FAIL() << "the task file was accepted";
    } catch (const zuro::TaskFileError& error) {
        ASSERT_FALSE(error.problems().empty());
        EXPECT_EQ(error.problems()[0].line, GetParam().line);
        EXPECT_NE(error.problems()[0].message.find(GetParam().message), std::string::npos)
            << error.problems()[0].message;
    }
}

constexpr const char* kCase = "[[case]]\noutput = [\"1\"]\n";

INSTANTIATE_TEST_SUITE_P(
    Problems, TaskFileProblem,
    ::testing::Values(
        BadTask{"Syntax", "title = \"x\"\nsteps = = 5\n", 2, ""},
        BadTask{"UnterminatedArray", "[[case]]\noutput = [\"1\",\n", 2, ""},
        BadTask{"NotUtf8", "title = \"\xC0\xC1\"\n", 1, ""},
        BadTask{"UnknownKey", "title = \"x\"\nstep = 5\n[[case]]\noutput = []\n", 2,
                "unknown key 'step'"},
        BadTask{"UnknownCaseKey", "[[case]]\noutput = []\nexpected = [\"1\"]\n", 3,
                "unknown key 'expected' in a [[case]]"},
        BadTask{"StepsAsText", "steps = \"many\"\n[[case]]\noutput = []\n", 1,
                "'steps' must be a whole number, not a string"},
        BadTask{"SecondsAsText", "[[case]]\noutput = []\nseconds = \"5\"\n", 3,
                "'seconds' must be a number of seconds"},
        BadTask{"TitleAsNumber", "title = 5\n[[case]]\noutput = []\n", 1,
                "'title' must be a string, not a whole number"},
        BadTask{"OutputAsText", "[[case]]\noutput = \"42\"\n", 2,
                "'output' must be an array of strings"},
        BadTask{"AnswerAsNumber", "[[case]]\ninput = [\n  \"1\",\n  2,\n]\noutput = []\n", 4,
                "every element of 'input' must be a string, not a whole number"},
        BadTask{"CaseAsTable", "[case]\noutput = []\n", 1, "'case' must be an array of tables"},
        BadTask{"CaseWithoutOutput", "title = \"x\"\n\n[[case]]\nname = \"a\"\ninput = []\n", 3,
                "this [[case]] has no 'output'"},
        BadTask{"SecondCaseWithoutOutput", "[[case]]\noutput = []\n\n[[case]]\nname = \"b\"\n", 4,
                "has no 'output'"},
        BadTask{"NegativeSteps", "steps = -1\n[[case]]\noutput = []\n", 1,
                "'steps' must be at least 1"},
        BadTask{"NegativeCaseSeconds", "[[case]]\noutput = []\nseconds = -0.5\n", 3,
                "'seconds' must not be negative"},
        BadTask{"NotANumberOfSeconds", "seconds = nan\n[[case]]\noutput = []\n", 1,
                "'seconds' must be a number of seconds, not nan (not a number)"},
        BadTask{"UnknownComparison", "compare = \"loose\"\n[[case]]\noutput = []\n", 1,
                "'compare' must be \"exact\" or \"trim\""},
        BadTask{"SeedTooLarge", "seed = 4294967296\n[[case]]\noutput = []\n", 1,
                "'seed' must be from 0 to 4294967295"},
        BadTask{"NoCase", "title = \"x\"\n", 1, "the task has no [[case]]"},
        BadTask{"EmptyCaseList", "title = \"x\"\ncase = []\n", 2, "'case' holds no case"},
        BadTask{"ZeroSteps", "[[case]]\noutput = []\nsteps = 0\n", 3, "'steps' must be at least 1"},
        BadTask{"AnswerWithATrailingBlank", "[[case]]\ninput = [\"2 \"]\noutput = []\n", 2,
                "the answer \"2 \" is no integer a program can read"},
        BadTask{"AnswerInWords", "[[case]]\ninput = [\"1\",\n  \"два\"]\noutput = []\n", 3,
                "the answer \"два\" is no integer"},
        BadTask{"ExpectedLineOutsideWindows1251", "[[case]]\noutput = [\"готово ✓\"]\n", 2,
                "holds a character that Windows-1251 lacks, so no ЗУРО program can print it"},
        BadTask{"AnswerOutsideWindows1251", "[[case]]\ninput = [\"½\"]\noutput = []\n", 2,
                "so no ЗУРО program can read it"},
        BadTask{"EmptyCaseName", "[[case]]\nname = \"\"\noutput = []\n", 2,
                "'name' must not be empty or only blanks: reports tell cases by their names"},
        BadTask{"BlankCaseName", "[[case]]\noutput = []\nname = \" \\t \"\n", 3,
                "'name' must not be empty or only blanks"},
        BadTask{"EmptyTitle", "\ntitle = \"\"\n[[case]]\noutput = []\n", 2,
                "'title' must not be empty or only blanks: reports name the task by it"},
        BadTask{"BlankTitle", "title = \"   \"\n[[case]]\noutput = []\n", 1,
                "'title' must not be empty or only blanks"},
        BadTask{"SecondsBeyondADay", "[[case]]\noutput = []\nseconds = 86400.5\n", 3,
                "'seconds' must be at most 86400 (one day), not 86400.5"},
        BadTask{"SecondsThatOverflowTheClock", "seconds = 1e10\n[[case]]\noutput = []\n", 1,
                "'seconds' must be at most 86400 (one day), not 1e+10"},
        BadTask{"HugeSeconds", "seconds = 1e300\n[[case]]\noutput = []\n", 1,
                "at most 86400 (one day), not 1e+300"},
        BadTask{"InfiniteSeconds", "[[case]]\noutput = []\nseconds = inf\n", 3,
                "'seconds' must be at most 86400 (one day), not infinite"},
        BadTask{"WholeSecondsBeyondADay", "seconds = 86401\n[[case]]\noutput = []\n", 1,
                "at most 86400 (one day), not 86401"},
        BadTask{"DuplicateCaseNames",
                "[[case]]\nname = \"a\"\noutput = []\n\n[[case]]\nname = \"a\"\noutput = []\n", 5,
                "the case name \"a\" is taken by the [[case]] at line 1"},
        BadTask{"NegativePoints", "[[case]]\noutput = []\npoints = -1\n", 3,
                "'points' must be a whole number from 0 to 1000000"},
        BadTask{"PointsAsText", "[[case]]\noutput = []\npoints = \"2\"\n", 3,
                "'points' must be a whole number"},
        BadTask{"UnterminatedString", "title = \"Удвоение\n[[case]]\noutput = []\n", 1,
                "a string is not closed: end it with \" on the same line"},
        BadTask{"NaNInCapitals", "seconds = NaN\n[[case]]\noutput = []\n", 1,
                "a number is misspelt"},
        BadTask{"DeepInlineTables",
                "[[case]]\noutput = []\nx = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = "
                "{a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a = {a "
                "= {a = {a = {a = {a = {a = {a = {a = 1}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}}\n",
                3, "keys and values nest deeper than 32 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

// A key of 40 000 dotted parts made the parser recurse until the stack ran out; the depth
// is measured before the parser sees the text. Dots inside strings, comments and numbers
// are no levels.
TEST(TaskFile, NestingIsBoundedBeforeTheParserRuns) {
    std::string deep = "title = \"x\"\n[[case]]\noutput = []\na";
    for (int i = 0; i < 40'000; ++i)
        deep += ".a";
    deep += " = 1\n";
    try {
        zuro::parseTask(deep, "task.toml");
        FAIL() << "the task file was accepted";
    } catch (const zuro::TaskFileError& error) {
        // Exactly one problem: the parser's own errors must not follow the one about depth.
        ASSERT_EQ(error.problems().size(), 1u);
        EXPECT_EQ(error.problems()[0].line, 4);
        EXPECT_NE(error.problems()[0].message.find("nest deeper"), std::string::npos);
    }
    // The counterpart: dots in a string, in a comment and in a number, far more than 32 of them in
    // all, and the file must still be accepted.
    std::string dotted = "title = \"a.b.c.d\" # e.f.g.h\nseconds = 2.5\n[[case]]\noutput = [";
    for (int i = 0; i < 40; ++i)
        dotted += "\"" + std::string(40, '.') + "\", ";
    // A multi-line literal string whose dots stand on two lines, then a comment made of dots. With
    // the forty strings before it the array holds 41 elements.
    dotted += "'''.\n.'''] # " + std::string(100, '.') + "\n";
    EXPECT_EQ(zuro::parseTask(dotted, "task.toml").cases.at(0).output.size(), 41u);
}

TEST(TaskFile, CasesArePointsWorthOneUnlessTheySayOtherwise) {
    const zuro::Task task = zuro::parseTask(
        "[[case]]\noutput = []\n[[case]]\noutput = []\npoints = 3\n[[case]]\noutput = "
        "[]\npoints = 0\n",
        "task.toml");
    ASSERT_EQ(task.cases.size(), 3u);
    EXPECT_EQ(task.cases[0].points, 1u);
    EXPECT_EQ(task.cases[1].points, 3u);
    EXPECT_EQ(task.cases[2].points, 0u);
    // 1 + 3 + 0: a case without `points` counts as one, and a case may be worth nothing.
    EXPECT_EQ(zuro::mostPoints(task), 4u);
}

// Keys are kept sorted by name, not by line; the problems come in line order all the same.
TEST(TaskFile, EveryProblemIsReportedInLineOrder) {
    try {
        zuro::parseTask("title = 1\nsteps = -5\n[[case]]\nzzz = 1\naaa = 2\n", "task.toml");
        FAIL() << "the task file was accepted";
    } catch (const zuro::TaskFileError& error) {
        std::vector<int> lines;
        for (const auto& problem : error.problems())
            lines.push_back(problem.line);
        EXPECT_EQ(lines, (std::vector<int>{1, 2, 3, 4, 5}));
    }
}

// --- one case ----------------------------------------------------------------------------

zuro::TaskCase taskCase(std::vector<std::string> input, std::vector<std::string> output) {
    zuro::TaskCase c;
    c.name = "case";
    c.input = std::move(input);
    c.output = std::move(output);
    c.steps = 10'000;
    c.seconds = 10;
    c.seed = 1;
    return c;
}

// A program in UTF-8 with its answers, the expected lines and how the run must end. `line` counts
// from 1 and is empty when no line is to blame.
struct StatusCase {
    const char* name;
    std::vector<std::string> program;
    std::vector<std::string> input;
    std::vector<std::string> output;
    CaseStatus status;
    std::optional<int32_t> line;
    const char* message; // a piece of it; nullptr when there is none
};

void PrintTo(const StatusCase& c, std::ostream* out) {
    *out << c.name;
}

// GoogleTest builds the fixture anew for each row, so no row sees a machine another has used.
class CaseRun : public ::testing::TestWithParam<StatusCase> {
protected:
    std::unique_ptr<zuro::Machine> machine = std::make_unique<zuro::Machine>();
};

TEST_P(CaseRun, EndsWithItsStatus) {
    const StatusCase& c = GetParam();
    const zuro::CaseResult result =
        zuro::runCase(*machine, program(c.program), taskCase(c.input, c.output));
    // Names are compared rather than the enum values, so a failure prints words.
    EXPECT_EQ(zuro::statusName(result.status), zuro::statusName(c.status));
    EXPECT_EQ(result.line, c.line);
    // Without an expected message the result must have none at all; an unexpected one fails the
    // row.
    if (c.message)
        EXPECT_NE(result.message.value_or("").find(c.message), std::string::npos)
            << result.message.value_or("(none)");
    else
        EXPECT_EQ(result.message, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Statuses, CaseRun,
    ::testing::Values(
        StatusCase{"Pass",
                   {"ВВД Число?", "УМН 2", "ВЫВ"},
                   {"21"},
                   {"42"},
                   CaseStatus::Pass,
                   std::nullopt,
                   nullptr},
        StatusCase{"PassWithoutTheEndMessage", {}, {}, {}, CaseStatus::Pass, std::nullopt, nullptr},
        StatusCase{"ClearedLinesDoNotCount",
                   {"ПСТ a", "ОЧС", "ПСТ b"},
                   {},
                   {"b"},
                   CaseStatus::Pass,
                   std::nullopt,
                   nullptr},
        StatusCase{"EveryAnswerInTurn",
                   {"ВВД a", "ПЕР 1", "ВВД b", "МИН №1", "ВЫВ"},
                   {"2", "10"},
                   {"8"},
                   CaseStatus::Pass,
                   std::nullopt,
                   nullptr},
        StatusCase{"UnusedAnswersDoNotMatter",
                   {"ПСТ x"},
                   {"1", "2"},
                   {"x"},
                   CaseStatus::Pass,
                   std::nullopt,
                   nullptr},
        StatusCase{"WrongOutput",
                   {"ВВД Число?", "ПРИ 2", "ВЫВ"},
                   {"21"},
                   {"42"},
                   CaseStatus::Wrong,
                   std::nullopt,
                   nullptr},
        StatusCase{
            "FewerLines", {"ПСТ a"}, {}, {"a", "b"}, CaseStatus::Wrong, std::nullopt, nullptr},
        StatusCase{"FailedStep",
                   {"ЗАГ 1", "ДЕЛ 0", "ВЫВ"},
                   {},
                   {"1"},
                   CaseStatus::Error,
                   2,
                   "Division by zero."},
        StatusCase{"FailureAtTheLineTheStepStartedOn",
                   {"ВНЗ 2", "*", "ПРИ x"},
                   {},
                   {},
                   CaseStatus::Error,
                   1,
                   "'x' is not a valid integer value."},
        StatusCase{"OnlyTheFirstFailure", {"ПРИ a", "ПРИ b"}, {}, {}, CaseStatus::Error, 1, "'a'"},
        StatusCase{"RejectedAnswer",
                   {"ВВД Число?", "ВЫВ"},
                   {"пять"},
                   {"0"},
                   CaseStatus::Error,
                   1,
                   "'пять' is not a valid integer value."},
        StatusCase{"FailureBeforeTheStepLimit",
                   {"ДЕЛ 0", "ВВХ 1"},
                   {},
                   {},
                   CaseStatus::Error,
                   1,
                   "Division by zero."},
        StatusCase{"StepLimit",
                   {"ПСТ a", "НОН", "ВВХ 1"},
                   {},
                   {"a"},
                   CaseStatus::Steps,
                   3,
                   "the step limit of 10000 steps stopped the run"},
        StatusCase{"AnswersRunOut",
                   {"ВВД a", "ВВД b", "ВЫВ"},
                   {"1"},
                   {"1"},
                   CaseStatus::Input,
                   2,
                   "no answer left for the input request \"b\" (1 given)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CaseRunLimits, TheStepLimitCountsSteps) {
    auto machine = std::make_unique<zuro::Machine>();
    zuro::TaskCase c = taskCase({}, {"a", "a", "a"});
    c.steps = 3; // the three lines run, and the end comes without a fourth step
    const auto lines = program({"ПСТ a", "ПСТ a", "ПСТ a"});
    EXPECT_EQ(zuro::runCase(*machine, lines, c).status, CaseStatus::Pass);
    // One step fewer: the third line never runs. Two of three lines also differ from what is
    // expected, but the limit takes precedence over "wrong".
    c.steps = 2;
    const zuro::CaseResult limited = zuro::runCase(*machine, lines, c);
    EXPECT_EQ(limited.status, CaseStatus::Steps);
    EXPECT_EQ(limited.steps, 2u);
    EXPECT_EQ(limited.output, (std::vector<std::string>{"a", "a"}));
}

TEST(CaseRunLimits, TheTimeLimitStopsAnEndlessLoop) {
    auto machine = std::make_unique<zuro::Machine>();
    zuro::TaskCase c = taskCase({}, {});
    // Takes the step limit out of play, so the clock alone can end the loop.
    c.steps = UINT64_MAX;
    c.seconds = 0.05;
    const zuro::CaseResult result = zuro::runCase(*machine, program({"НОН", "ВВХ 1"}), c);
    EXPECT_EQ(result.status, CaseStatus::Time);
    // The run must not be stopped early; the reported time is never below the limit.
    EXPECT_GE(result.seconds, 0.05);
    EXPECT_GT(result.steps, 0u);
    EXPECT_NE(result.message.value_or("").find("the time limit of 0.05 s"), std::string::npos);
}

// An endless printing loop kept every line until the run ended: hundreds of megabytes for
// one pupil. The case keeps the expected lines and 100 more, and counts the rest.
TEST(CaseRunLimits, KeepsTheExpectedLinesAndAHundredMoreAndCountsTheRest) {
    auto machine = std::make_unique<zuro::Machine>();
    zuro::TaskCase c = taskCase({}, {"1", "2"});
    c.steps = 100'000;
    // Each turn adds 1 and prints it. The jump runs the addition within its own step, so a turn
    // costs two steps and 100 000 steps print 50 000 lines.
    const zuro::CaseResult result = zuro::runCase(*machine, program({"ПРИ 1", "ВЫВ", "ВВХ 2"}), c);
    EXPECT_EQ(result.status, CaseStatus::Steps);
    // Two expected lines and a hundred more. The program prints its own line numbers, so a last
    // line of "102" shows that the first lines were kept and none was dropped between them.
    ASSERT_EQ(result.output.size(), 102u);
    EXPECT_EQ(result.output.front(), "1");
    EXPECT_EQ(result.output.back(), "102");
    EXPECT_EQ(result.outputLines, 50'000u);
}

// A limit beyond what the clock's type holds overflowed into the past, so every case that
// took more than a millisecond ended as "time".
TEST(CaseRunLimits, ALongTimeLimitLetsTheRunEnd) {
    auto machine = std::make_unique<zuro::Machine>();
    // 200 000 turns of a counted loop: some milliseconds.
    const auto lines =
        program({"ЗАГ 200000", "*", "*", "НОН", "МИН 1", "ЕСЛ 0", "ВВХ 5", "ПСТ готово"});
    // parseTask refuses the last three limits, but runCase can be called with them directly.
    // HUGE_VAL is infinity, the far end of the range.
    for (const double seconds : {zuro::kMostCaseSeconds, 1e10, 1e300, HUGE_VAL}) {
        zuro::TaskCase c = taskCase({}, {"готово"});
        // Far above what the 200 000 turns need, so the time limit is the one on trial.
        c.steps = 10'000'000;
        c.seconds = seconds;
        EXPECT_EQ(zuro::statusName(zuro::runCase(*machine, lines, c).status), "pass") << seconds;
    }
}

// A megabyte line printed in a loop kept 101 megabyte lines: a case keeps its expected
// bytes and 64 KiB more, and still compares every line whole.
TEST(CaseRunLimits, KeepsTheExpectedBytesAndABoundMoreAndComparesEveryLineWhole) {
    auto machine = std::make_unique<zuro::Machine>();
    const std::string wide(300'000, 'x');
    zuro::TaskCase c = taskCase({}, {wide, wide});
    c.steps = 1'000'000;
    // Both lines are expected ones, 600 000 bytes together. They must be kept and compared
    // although they are far larger than the 64 KiB allowed beyond the expected bytes.
    const auto twice = program({"ПСТ " + wide, "ПСТ " + wide});
    EXPECT_EQ(zuro::statusName(zuro::runCase(*machine, twice, c).status), "pass");

    // The same line printed 50 times, then once with one more character.
    const auto looped = program(
        {"ЗАГ 50", "*", "*", "ПСТ " + wide, "МИН 1", "ЕСЛ 0", "ВВХ 5", "ПСТ " + wide + "y"});
    // Three of the 51 printed lines are expected; from the fourth on only the extra bytes remain.
    c.output = {wide, wide, wide};
    const zuro::CaseResult result = zuro::runCase(*machine, looped, c);
    EXPECT_EQ(zuro::statusName(result.status), "wrong");
    EXPECT_EQ(result.outputLines, 51u);
    std::size_t kept = 0;
    for (const std::string& line : result.output)
        kept += line.size();
    // The three expected lines make 900 000 bytes, and the output is cut exactly at the bound
    // beyond them, in the middle of a line.
    EXPECT_EQ(kept, 3 * wide.size() + zuro::kBytesKeptBeyondExpected);
    ASSERT_TRUE(result.difference);
    // The fourth line is the first with nothing to match it. Its kept text is cut at the bound,
    // while gotCharacters still gives its full 300 000 characters.
    EXPECT_EQ(result.difference->line, 4u);
    EXPECT_EQ(result.difference->got, wide.substr(0, zuro::kBytesKeptBeyondExpected));
    EXPECT_EQ(result.gotCharacters, wide.size());

    // Only the last line differs, far past the kept bytes.
    c.output.assign(51, wide);
    const zuro::CaseResult last = zuro::runCase(*machine, looped, c);
    ASSERT_TRUE(last.difference);
    EXPECT_EQ(last.difference->line, 51u);
    EXPECT_EQ(last.gotCharacters, wide.size() + 1);
}

// Under "trim" the lines past the kept ones still count: blanks only, they vanish as
// trailing empty lines; anything else makes the output longer than expected.
TEST(CaseRunLimits, TrimComparesTheLinesPastTheKeptOnes) {
    auto machine = std::make_unique<zuro::Machine>();
    zuro::TaskCase c = taskCase({}, {"a"});
    c.comparison = zuro::Comparison::Trim;
    c.steps = 1'000'000;
    // «a», then 500 lines of blanks from a counted loop.
    const std::vector<std::string> blanks = {"ПСТ a", "ЗАГ 500", "*",     "*",
                                             "ПСТ  ", "МИН 1",   "ЕСЛ 0", "ВВХ 5"};
    // Under "trim" the 500 blank lines are trailing empties and fall away, so "a" alone is left to
    // match.
    EXPECT_EQ(zuro::runCase(*machine, program(blanks), c).status, CaseStatus::Pass);
    std::vector<std::string> textAtTheEnd = blanks;
    textAtTheEnd.push_back("ПСТ b");
    const zuro::CaseResult wrong = zuro::runCase(*machine, program(textAtTheEnd), c);
    EXPECT_EQ(wrong.status, CaseStatus::Wrong);
    // "a", 500 blank lines and "b".
    EXPECT_EQ(wrong.outputLines, 502u);
    // One expected line and a hundred more. The "b" that makes the output wrong is not among them.
    EXPECT_EQ(wrong.output.size(), 101u);
    const auto difference =
        zuro::firstDifference(c.output, wrong.output, c.comparison, wrong.nonBlankLinesCut);
    ASSERT_TRUE(difference);
    // With text further down, the blank lines are no longer trailing, so the first of them is
    // already one line too many. It is trimmed to an empty string.
    EXPECT_EQ(difference->line, 2u);
    EXPECT_EQ(difference->got, "");
}

// A program whose steps are cheap, print, or take long each; together they show that the stop does
// not depend on the speed of a step.
struct SlowCase {
    const char* name;
    std::vector<std::string> program; // UTF-8; "{operand}" stands for a long number
};

void PrintTo(const SlowCase& c, std::ostream* out) {
    *out << c.name;
}

class TimeLimit : public ::testing::TestWithParam<SlowCase> {};

// The clock was read every 4096 ticks, so a limit of 0.1 s let a run of slow steps go on
// for minutes. The bound here is loose on purpose: bench/check_bench measures how close the
// stop comes to the limit.
TEST_P(TimeLimit, StopsTheRunSoonAfterTheLimit) {
    std::vector<std::string> lines;
    for (std::string line : GetParam().program) {
        // Nine is the length of "{operand}". Six million zeros and a 1 have the value 1, but the
        // digits must be read each time the line runs, which makes one step slow.
        if (const std::size_t at = line.find("{operand}"); at != std::string::npos)
            line.replace(at, 9, std::string(6'000'000, '0') + "1");
        lines.push_back(zuro::utf8ToCp1251(line));
    }
    auto machine = std::make_unique<zuro::Machine>();
    zuro::TaskCase c = taskCase({}, {});
    // No step limit in practice, so a run that ends at all was ended by the clock.
    c.steps = UINT64_MAX;
    c.seconds = 0.1;
    const zuro::CaseResult result = zuro::runCase(*machine, lines, c);
    EXPECT_EQ(result.status, CaseStatus::Time);
    EXPECT_GE(result.seconds, 0.1);
    EXPECT_LT(result.seconds, 2.0);
}

INSTANTIATE_TEST_SUITE_P(Programs, TimeLimit,
                         ::testing::Values(SlowCase{"TightLoop", {"НОН", "ВВХ 1"}},
                                           SlowCase{"EndlessPrinter", {"ПСТ строка", "ВВХ 1"}},
                                           SlowCase{"LongOperand", {"ЗАГ {operand}", "ВВХ 1"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Each case sees the machine as at process start, whatever the case before left in it.
TEST(CaseRunLimits, EveryCaseRunsOnAFreshMachine) {
    auto machine = std::make_unique<zuro::Machine>();
    // Leaves 7 in cell 100 and «ПСТ left over» at store line 5.
    zuro::runCase(*machine, program({"ЗАГ 7", "ПЕР 100", "*", "*", "ПСТ left over"}),
                  taskCase({}, {}));
    // Jumps past its own end to line 5, then prints cell 100.
    const zuro::CaseResult result =
        zuro::runCase(*machine, program({"ЗАГ №100", "ВЫВ", "ВНЗ 1"}), taskCase({}, {"0"}));
    // A cell left over would print 7, and a store line left over would add "left over" to the
    // output. The fresh machine gives a single 0.
    EXPECT_EQ(result.output, std::vector<std::string>{"0"});
    EXPECT_EQ(result.status, CaseStatus::Pass);
}

// A "ПЕР" that takes its cell's number from a cell can write any cell; a run that did
// leaves none of them behind either.
TEST(CaseRunLimits, CellsWrittenThroughACellAreClearedToo) {
    auto machine = std::make_unique<zuro::Machine>();
    // Cell 1 := 20000, cell 20000 := 9, cell 300 := 5.
    zuro::runCase(*machine, program({"ЗАГ 20000", "ПЕР 1", "ЗАГ 9", "ПЕР №1", "ЗАГ 5", "ПЕР 300"}),
                  taskCase({}, {}));
    // Reads back the cell that held the number, the cell written through it and one written
    // directly. Each must be 0 again.
    const zuro::CaseResult result =
        zuro::runCase(*machine, program({"ЗАГ №1", "ВЫВ", "ЗАГ №20000", "ВЫВ", "ЗАГ №300", "ВЫВ"}),
                      taskCase({}, {"0", "0", "0"}));
    EXPECT_EQ(result.output, (std::vector<std::string>{"0", "0", "0"}));
}

// Draws worked out apart from the program: S starts as the splitmix64 finaliser of the seed
// (its high half), then S := S × 134775813 + 1, high half of 100 × S, plus one.
TEST(CaseRunLimits, TheSeedMakesRandomNumbersRepeatable) {
    auto machine = std::make_unique<zuro::Machine>();
    // Two draws in one run: the generator's state moves on, so the second differs from the first.
    // Plus one puts a draw for 100 between 1 and 100.
    const auto lines = program({"ЗАГ 100", "РАЗ", "ВЫВ", "ЗАГ 100", "РАЗ", "ВЫВ"});
    zuro::TaskCase c = taskCase({}, {});
    // The case expects no output, so its status is not looked at; what counts is the printed
    // lines. The second run has the same lines and a new seed, and nothing of the first run's
    // state.
    EXPECT_EQ(zuro::runCase(*machine, lines, c).output, (std::vector<std::string>{"90", "35"}));
    c.seed = 12345;
    EXPECT_EQ(zuro::runCase(*machine, lines, c).output, (std::vector<std::string>{"52", "40"}));
}

// --- comparison --------------------------------------------------------------------------

struct CompareCase {
    // One pair of outputs and the verdict under each of the two rules. Texts are UTF-8 on both
    // sides.
    const char* name;
    std::vector<std::string> expected;
    std::vector<std::string> output;
    bool exactEqual;
    bool trimEqual;
};

void PrintTo(const CompareCase& c, std::ostream* out) {
    *out << c.name;
}

class Comparison : public ::testing::TestWithParam<CompareCase> {};

TEST_P(Comparison, ExactAndTrim) {
    const CompareCase& c = GetParam();
    // firstDifference returns an empty optional for equal outputs, so `!` reads as "equal".
    EXPECT_EQ(!zuro::firstDifference(c.expected, c.output, zuro::Comparison::Exact), c.exactEqual);
    EXPECT_EQ(!zuro::firstDifference(c.expected, c.output, zuro::Comparison::Trim), c.trimEqual);
}

// The comparison a case makes as its lines come finds what firstDifference finds on all of
// them, after a clear of the output area too.
TEST_P(Comparison, LineByLineFindsTheSameDifference) {
    const CompareCase& c = GetParam();
    for (const auto rule : {zuro::Comparison::Exact, zuro::Comparison::Trim}) {
        zuro::OutputComparison comparison(c.expected, rule, zuro::kBytesKeptBeyondExpected);
        // This line must leave no trace. If clear() forgot only the text and not the position, the
        // lines after it would be compared one place too low.
        comparison.add("left before a clear");
        comparison.clear();
        for (const std::string& line : c.output)
            comparison.add(zuro::utf8ToCp1251(line));
        const auto whole = zuro::firstDifference(c.expected, c.output, rule);
        const auto lineByLine = comparison.difference();
        // Asserted, not expected: the lines below dereference both results.
        ASSERT_EQ(lineByLine.has_value(), whole.has_value());
        if (whole) {
            EXPECT_EQ(lineByLine->line, whole->line);
            EXPECT_EQ(lineByLine->expected, whole->expected);
            EXPECT_EQ(lineByLine->got, whole->got);
        }
    }
}

// "trim" forgives blanks at the end of a line and empty lines at the end of the output, on either
// side. Blanks at the front or inside a line count under both rules. In EmptyLinesThenText the
// empty lines stop being trailing once "b" follows, and in WrongThenOnlyBlanks the missing "b" is
// not made good by blanks.
INSTANTIATE_TEST_SUITE_P(
    Rules, Comparison,
    ::testing::Values(CompareCase{"Same", {"a", "b"}, {"a", "b"}, true, true},
                      CompareCase{"TrailingBlank", {"42"}, {"42 "}, false, true},
                      CompareCase{"TrailingTab", {"42"}, {"42\t"}, false, true},
                      CompareCase{"ExpectedWithTrailingBlank", {"a  "}, {"a"}, false, true},
                      CompareCase{"LeadingBlank", {"42"}, {" 42"}, false, false},
                      CompareCase{"BlankInside", {"a b"}, {"a  b"}, false, false},
                      CompareCase{"TrailingEmptyLines", {"a"}, {"a", "", "  "}, false, true},
                      CompareCase{"EmptyLineInside", {"a", "b"}, {"a", "", "b"}, false, false},
                      CompareCase{"MissingLine", {"a", "b"}, {"a"}, false, false},
                      CompareCase{"ExtraLine", {"a"}, {"a", "b"}, false, false},
                      CompareCase{"NothingAgainstAnEmptyLine", {}, {""}, false, true},
                      CompareCase{"EmptyLinesThenText", {"a"}, {"a", "", " ", "b"}, false, false},
                      CompareCase{"WrongThenOnlyBlanks", {"a", "b"}, {"a", "", " "}, false, false},
                      CompareCase{
                          "EmptyExpectedLineMissing", {"a", "", "b"}, {"a", ""}, false, false},
                      CompareCase{"ShortByTrailingEmpties", {"a", "", ""}, {"a"}, false, true},
                      CompareCase{"CaseMatters", {"Да"}, {"ДА"}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Comparison, TheFirstDifferenceNamesItsLineAndBothSides) {
    const auto difference =
        zuro::firstDifference({"1", "2", "3"}, {"1", "2 ", "4"}, zuro::Comparison::Trim);
    ASSERT_TRUE(difference);
    EXPECT_EQ(difference->line, 3u);
    EXPECT_EQ(difference->expected, "3");
    EXPECT_EQ(difference->got, "4");
    const auto missing = zuro::firstDifference({"1", "2"}, {"1"}, zuro::Comparison::Exact);
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->line, 2u);
    EXPECT_EQ(missing->expected, "2");
    // A line that was never printed is nullopt, not an empty string: reports can say "no line"
    // instead of showing an empty one.
    EXPECT_EQ(missing->got, std::nullopt);
}

// --- zuro-run as a teacher starts it -----------------------------------------------------

constexpr const char* kDoublingTask = R"(title = "Удвоение"
steps = 1000

[[case]]
name = "двадцать один"
input = ["21"]
output = ["42"]

[[case]]
name = "минус пять"
input = ["-5"]
output = ["-10"]
)";

// A folder with the doubling task in it. Tests that need another task write their own over it or
// beside it.
class Check : public ::testing::Test {
protected:
    void SetUp() override { writeBytes(folder.path() / "task.toml", kDoublingTask); }

    // Saves a program and returns its full path. Tests that run inside the folder ignore the path
    // and use the bare name, so that reports show just that.
    std::string file(const std::string& name, const std::vector<std::string>& lines) {
        saveProgram(folder.path() / name, lines);
        return (folder.path() / name).string();
    }

    std::string task() const { return (folder.path() / "task.toml").string(); }

    TemporaryFolder folder;
};

TEST_F(Check, ExitsZeroWhenEveryCasePassedAndFiveWhenAnyDidNot) {
    const auto good = file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    // Prints 42 whatever it reads: right for 21, wrong for -5. One failed case in one submission
    // is enough for status 5.
    const auto half = file("half.ZUR", {"ВВД Число?", "ПСТ 42"});
    EXPECT_EQ(runZuro({"--check", task(), good}).status, 0);
    const Outcome both = runZuro({"--check", task(), good, half});
    EXPECT_EQ(both.status, 5);
    // A pupil's failure is a result and not an error of the command, so standard error stays
    // empty.
    EXPECT_EQ(both.err, "");
}

TEST_F(Check, TextReportHasARowPerSubmissionAndExplainsTheFailures) {
    const auto good = file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    // For 21 this prints 21 + 21 = 42, the expected line, and then divides by zero. Both cases
    // must be errors all the same: right output does not outweigh a failed step.
    const auto bad = file("bad.ZUR", {"ВВД Число?", "ПРИ 21", "ВЫВ", "ДЕЛ 0"});
    const Outcome run = runZuroIn(folder.path(), {"--check", "task.toml", "good.ZUR", "bad.ZUR"});
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.out, R"(Task "Удвоение": 2 cases, 2 submissions, 2 points

submission  1      2      passed  points
good.ZUR    pass   pass   2/2     2/2
bad.ZUR     error  error  0/2     0/2

Cases: 1 двадцать один; 2 минус пять

bad.ZUR, case 1 "двадцать один": error
  line 4: Division by zero.
bad.ZUR, case 2 "минус пять": error
  line 4: Division by zero.

1 of 2 submissions passed every case; 2 of 4 cases passed

Passed per case:
  1  двадцать один  1 of 2
  2  минус пять     1 of 2
)");
}

TEST_F(Check, TextReportShowsTheFirstDifferingLine) {
    writeBytes(folder.path() / "lines.toml",
               "[[case]]\nname = \"три строки\"\noutput = [\"a\", \"b\", \"c\"]\n");
    file("short.ZUR", {"ПСТ a", "ПСТ B"});
    const Outcome run = runZuroIn(folder.path(), {"--check", "lines.toml", "short.ZUR"});
    EXPECT_NE(run.out.find("short.ZUR, case 1 \"три строки\": wrong\n"
                           "  output line 2: expected \"b\", got \"B\"\n"),
              std::string::npos)
        << run.out;
}

TEST_F(Check, AnUnreadableSubmissionFailsEveryCase) {
    const Outcome run = runZuroIn(folder.path(), {"--check", "task.toml", "missing.ZUR"});
    // The run goes through and counts the missing file as failed in both cases; status 2 is kept
    // for a command line or a task that cannot be used.
    EXPECT_EQ(run.status, 5);
    EXPECT_NE(run.out.find("missing.ZUR  unreadable  unreadable  0/2     0/2"), std::string::npos)
        << run.out;
    // Named as on the command line, as its row names it.
    EXPECT_NE(run.out.find("  Cannot open file \"missing.ZUR\". No such file or directory.\n"),
              std::string::npos)
        << run.out;
}

TEST_F(Check, JsonReportReadsBack) {
    file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    // Echoes the answer and then jumps back to the printing line for ever, so it ends at the
    // task's limit of 1000 steps.
    file("loop.ZUR", {"ВВД Число?", "ВЫВ", "ВВХ 1"});
    const Outcome run = runZuroIn(
        folder.path(), {"--check", "task.toml", "--report", "json", "good.ZUR", "loop.ZUR"});
    EXPECT_EQ(run.status, 5);
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["task"], "Удвоение");
    // Counts submissions that passed every case, not cases; the looping one passes none.
    EXPECT_EQ(report["passed"], 1);
    EXPECT_EQ(report["total"], 2);
    ASSERT_EQ(report["submissions"].size(), 2u);

    const nlohmann::json& good = report["submissions"][0];
    EXPECT_EQ(good["file"], "good.ZUR");
    EXPECT_EQ(good["passed"], 2);
    EXPECT_EQ(good["total"], 2);
    const nlohmann::json& pass = good["cases"][0];
    EXPECT_EQ(pass["name"], "двадцать один");
    EXPECT_EQ(pass["status"], "pass");
    // One step per line of the program.
    EXPECT_EQ(pass["steps"], 3);
    EXPECT_TRUE(pass["seconds"].is_number());
    EXPECT_EQ(pass["expected"], nlohmann::json::array({"42"}));
    EXPECT_EQ(pass["output"], nlohmann::json::array({"42"}));
    EXPECT_EQ(pass["output_lines"], 1);
    EXPECT_EQ(good["points"], 2);
    EXPECT_EQ(good["max_points"], 2);
    // A passed case still has both fields, as null, so a reader need not test whether they exist.
    EXPECT_TRUE(pass["message"].is_null());
    EXPECT_TRUE(pass["line"].is_null());

    // The second case, whose answer is -5.
    const nlohmann::json& steps = report["submissions"][1]["cases"][1];
    EXPECT_EQ(steps["status"], "steps");
    EXPECT_EQ(steps["steps"], 1000);
    EXPECT_EQ(steps["line"], 3);
    EXPECT_EQ(steps["message"], "the step limit of 1000 steps stopped the run");
    // ВЫВ runs within each step of «ВВХ 1»: 999 lines, of which the report keeps the first
    // 100 beyond the one expected.
    EXPECT_EQ(steps["output"].size(), 101u);
    EXPECT_EQ(steps["output"][100], "-5");
    // Step 1 reads, step 2 prints, and the other 998 steps are jumps that print once each.
    EXPECT_EQ(steps["output_lines"], 999);
    EXPECT_EQ(report["submissions"][1]["points"], 0);
}

// Pupils' output may hold quotes, markup and control characters; a file name need not be
// UTF-8. The XML must stay well-formed all the same.
TEST_F(Check, JUnitReportIsWellFormedXml) {
    file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    file("odd.ZUR", {"ПСТ <b>&\"x\"</b>", "ПСТ \x01\x1f", "ВЫВ"});
    // The byte FF cannot occur in UTF-8, so this name has to be made printable before it goes into
    // the XML.
    file("odd\xff.ZUR", {"ПСТ 1"});
    const Outcome run =
        runZuroIn(folder.path(), {"--check", "task.toml", "--report", "junit", "good.ZUR",
                                  "odd.ZUR", "odd\xff.ZUR", "missing.ZUR"});
    EXPECT_EQ(run.status, 5);
    writeBytes(folder.path() / "report.xml", run.out);
    // Runs one query over the saved report and drops the newline xmllint puts after the answer, so
    // that results compare directly.
    const auto xpath = [&](const std::string& expression) {
        const std::string command = "xmllint --xpath '" + expression + "' " +
                                    (folder.path() / "report.xml").string() + " 2>&1";
        std::FILE* pipe = ::popen(command.c_str(), "r");
        std::string text;
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        ::pclose(pipe);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        return text;
    };
    EXPECT_EQ(xpath("count(/testsuites/testsuite)"), "4");
    EXPECT_EQ(xpath("count(//testcase)"), "8");
    // Two programs that ran and printed the wrong thing, two cases each, are failures. The missing
    // file's two cases are errors, which JUnit counts apart; hence 4 and 2 here.
    EXPECT_EQ(xpath("count(//testcase/failure)"), "4");
    EXPECT_EQ(xpath("sum(/testsuites/testsuite/@failures)"), "4");
    EXPECT_EQ(xpath("count(//testcase/error)"), "2");
    EXPECT_EQ(xpath("sum(/testsuites/testsuite/@errors)"), "2");
    EXPECT_EQ(xpath("string(/testsuites/@tests)"), "8");
    EXPECT_EQ(xpath("string(/testsuites/testsuite[4]/@errors)"), "2");
    EXPECT_EQ(xpath("string(/testsuites/testsuite[2]/@name)"), "odd.ZUR");
    EXPECT_EQ(xpath("string(/testsuites/testsuite[2]/testcase[1]/failure/@type)"), "wrong");
    // The query returns the attribute decoded, so quotes and markup must come back exactly as the
    // pupil printed them.
    EXPECT_EQ(xpath("string(/testsuites/testsuite[2]/testcase[1]/failure/@message)"),
              "output line 1: expected \"42\", got \"<b>&\"x\"</b>\"");
    EXPECT_EQ(xpath("string(/testsuites/testsuite[4]/testcase[2]/error/@type)"), "unreadable");
    // XML has no way to write the two control characters, so each becomes U+FFFD. The 0 comes from
    // the last line of the program, which prints the untouched number.
    EXPECT_EQ(xpath("string(/testsuites/testsuite[2]/testcase[1]/system-out)"),
              "<b>&\"x\"</b>\n\uFFFD\uFFFD\n0\n");
    EXPECT_EQ(xpath("count(/testsuites/testsuite[1]/testcase[failure])"), "0");
}

// U+FFFE and U+FFFF made xmllint refuse the file, and a line break in a case name went raw
// into an attribute, where a reader takes it for a blank.
TEST_F(Check, JUnitAttributesKeepLineBreaksAndLoseWhatXmlForbids) {
    // The doubled backslashes leave the escapes for the TOML parser to read: the characters
    // themselves end up in the title and the name.
    writeBytes(folder.path() / "task.toml",
               "title = \"t\\uFFFF\"\n[[case]]\nname = \"two\\nlines\\tand\\uFFFE\"\n"
               "output = [\"1\"]\n");
    file("p.ZUR", {"ПСТ 2"});
    const Outcome run =
        runZuroIn(folder.path(), {"--check", "task.toml", "--report", "junit", "p.ZUR"});
    writeBytes(folder.path() / "report.xml", run.out);
    const std::string report = (folder.path() / "report.xml").string();
    // With --noout xmllint prints nothing unless the document is not well-formed.
    EXPECT_EQ(commandOutput("xmllint --noout " + report), "");
    // A reader turns a raw line break or tab in an attribute into a blank. Getting both back shows
    // they were written as character references.
    EXPECT_EQ(commandOutput("xmllint --xpath 'string(//testcase/@name)' " + report),
              "two\nlines\tand\uFFFD\n");
    EXPECT_EQ(commandOutput("xmllint --xpath 'string(/testsuites/@name)' " + report), "t\uFFFD\n");
    EXPECT_EQ(
        commandOutput("xmllint --xpath 'string(//property[@name=\"points\"]/@value)' " + report),
        "0\n");
}

// TAP::Parser, the reader behind prove, reads the plan, the test points and the YAML
// diagnostics back.
TEST_F(Check, TapReportReadsBackThroughTapParser) {
    file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    // "#" can open a directive in a TAP line, and the backslash is TAP's escape, so both the name
    // and the output test the escaping.
    file("odd #1.ZUR", {"ПСТ \"q\" \\ #", "ПСТ \x01"});
    const Outcome run = runZuroIn(
        folder.path(), {"--check", "task.toml", "--report", "tap", "good.ZUR", "odd #1.ZUR"});
    EXPECT_EQ(run.status, 5);
    writeBytes(folder.path() / "report.tap", run.out);
    const std::string script = R"(
use TAP::Parser;
local $/;
open my $in, '<', $ARGV[0] or die;
my $parser = TAP::Parser->new({ tap => scalar <$in> });
while (my $result = $parser->next) {
    if ($result->is_test) {
        printf "%s %d %s\n", ($result->is_ok ? 'ok' : 'not-ok'), $result->number,
            ($result->has_skip || $result->has_todo) ? 'directive' : 'plain';
    }
    if ($result->is_yaml) {
        my $data = $result->data;
        printf "yaml %s [%s] [%s]\n", $data->{status}, join('|', @{ $data->{output} }),
            join(',', map { sprintf '%02x', ord } split //, $data->{output}[1]);
    }
}
printf "version %s plan %s passed %d failed %d errors %d\n", $parser->version, $parser->plan,
    scalar($parser->passed), scalar($parser->failed), scalar($parser->parse_errors);
)";
    writeBytes(folder.path() / "read.pl", script);
    const std::string command = "perl " + (folder.path() / "read.pl").string() + " " +
                                (folder.path() / "report.tap").string() + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    ::pclose(pipe);
    // Two submissions with two cases each make the plan 1..4. The good one gives points 1 and 2;
    // the odd one gives 3 and 4, each followed by its block, and the control character comes back
    // as code 01.
    EXPECT_EQ(text, "ok 1 plain\n"
                    "ok 2 plain\n"
                    "not-ok 3 plain\n"
                    "yaml wrong [\"q\" \\ #|\x01] [01]\n"
                    "not-ok 4 plain\n"
                    "yaml wrong [\"q\" \\ #|\x01] [01]\n"
                    "version 13 plan 1..4 passed 2 failed 2 errors 0\n");
}

// Every entry named *.ZUR is a row, so the report counts the whole class; one that is no
// program file says why.
TEST_F(Check, AFolderStandsForItsProgramsInNameOrder) {
    fs::create_directory(folder.path() / "class");
    // A folder whose own name ends in .ZUR: it is one unreadable row, and the program inside it
    // must not become another.
    fs::create_directory(folder.path() / "class" / "nested.ZUR");
    // The target does not exist, so the link dangles.
    fs::create_symlink("gone.ZUR", folder.path() / "class" / "link.ZUR");
    for (const char* name : {"b.zur", "a.ZUR", "C.Zur", "notes.txt", "d.ZUR.bak"})
        saveProgram(folder.path() / "class" / name, {"ПСТ 1"});
    saveProgram(folder.path() / "class" / "nested.ZUR" / "e.ZUR", {"ПСТ 1"});
    const Outcome run = runZuroIn(
        folder.path(), {"--check", "task.toml", "--report", "json", "class", "class/a.ZUR"});
    const nlohmann::json report = nlohmann::json::parse(run.out);
    std::vector<std::string> files;
    for (const auto& submission : report["submissions"])
        files.push_back(submission["file"]);
    // Names are ordered and matched without regard to case: C.Zur comes after b.zur and counts as
    // a program. The file given again by itself is a row of its own at its place among the
    // arguments, which makes six.
    EXPECT_EQ(files,
              (std::vector<std::string>{"class/a.ZUR", "class/b.zur", "class/C.Zur",
                                        "class/link.ZUR", "class/nested.ZUR", "class/a.ZUR"}));
    EXPECT_EQ(report["total"], 6);
    // What is in the folder but is no program is listed and not graded, so a misnamed hand-in does
    // not vanish silently.
    EXPECT_EQ(report["other_files"],
              (std::vector<std::string>{"class/d.ZUR.bak", "class/notes.txt"}));
    const nlohmann::json& link = report["submissions"][3]["cases"][0];
    EXPECT_EQ(link["status"], "unreadable");
    EXPECT_NE(link["message"].get<std::string>().find("a link to a missing file"),
              std::string::npos)
        << link;
    const nlohmann::json& nested = report["submissions"][4]["cases"][0];
    EXPECT_EQ(nested["status"], "unreadable");
    EXPECT_NE(nested["message"].get<std::string>().find("It is a folder, not a regular file"),
              std::string::npos)
        << nested;
}

// One pupil's empty folder stopped the whole class with exit 2 and no report.
TEST_F(Check, AFolderWithoutProgramsIsAnUnreadableRowAndTheRestIsChecked) {
    fs::create_directory(folder.path() / "empty");
    file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    const Outcome run = runZuroIn(folder.path(), {"--check", "task.toml", "empty", "good.ZUR"});
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.err, "");
    // The folder keeps its place among the arguments as a row under its own name, and the next
    // submission is graded as usual.
    EXPECT_NE(run.out.find("empty       unreadable  unreadable  0/2     0/2\n"
                           "good.ZUR    pass   pass   2/2     2/2\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("  the folder holds no .ZUR file.\n"), std::string::npos) << run.out;
}

// A named pipe with a writer that never writes hung the batch for ever; it is opened
// without waiting and refused, as a device or a folder is.
TEST_F(Check, ASubmissionThatIsNoRegularFileIsUnreadableWithoutWaiting) {
    const fs::path pipe = folder.path() / "pipe.ZUR";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for both directions does not block on Linux. With this end open, a reader
    // would wait for data for ever instead of seeing the end of the file.
    const int writer = ::open(pipe.c_str(), O_RDWR); // keeps a writer on the pipe
    ASSERT_GE(writer, 0);
    file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    // /dev/zero never ends, so reading it to the end is no way out either. The good program comes
    // last, to show that the batch gets past both.
    const Outcome run = runZuroIn(folder.path(), {"--check", "task.toml", "--report", "json",
                                                  "pipe.ZUR", "/dev/zero", "good.ZUR"});
    ::close(writer);
    EXPECT_EQ(run.status, 5);
    const nlohmann::json report = nlohmann::json::parse(run.out);
    const auto message = [&](int submission) {
        // Taken from the second case: the reason is given in every case of an unreadable
        // submission, not just the first.
        return report["submissions"][submission]["cases"][1]["message"].get<std::string>();
    };
    EXPECT_NE(message(0).find("It is a named pipe, not a regular file"), std::string::npos);
    EXPECT_NE(message(1).find("It is a device, not a regular file"), std::string::npos);
    EXPECT_EQ(report["submissions"][2]["passed"], 2);
}

// A correct program saved in UTF-8 got "expected "5", got no line" and nothing more.
TEST_F(Check, ASubmissionSavedInUtf8CarriesANote) {
    const std::string program = "ВВД Число?\r\nУМН 2\r\nВЫВ";
    // Written as raw bytes, because saveProgram would store the text in Windows-1251 and there
    // would be nothing to notice. The second file differs by its byte order mark.
    writeBytes(folder.path() / "utf8.ZUR", program);
    writeBytes(folder.path() / "bom.ZUR", "\xEF\xBB\xBF" + program);
    file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    const Outcome run =
        runZuroIn(folder.path(), {"--check", "task.toml", "utf8.ZUR", "bom.ZUR", "good.ZUR"});
    const std::string note = ": note: the file looks saved in UTF-8, but ЗУРО programs are "
                             "stored in Windows-1251";
    EXPECT_NE(run.out.find("utf8.ZUR" + note), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("bom.ZUR" + note), std::string::npos) << run.out;
    // The same program in Windows-1251 must not get the note.
    EXPECT_EQ(run.out.find("good.ZUR: note"), std::string::npos) << run.out;
    const Outcome json = runZuroIn(
        folder.path(), {"--check", "task.toml", "--report", "json", "utf8.ZUR", "good.ZUR"});
    const nlohmann::json report = nlohmann::json::parse(json.out);
    EXPECT_TRUE(report["submissions"][0]["note"].is_string());
    // The field is there without a note too, as null.
    EXPECT_TRUE(report["submissions"][1]["note"].is_null());
}

// A program that prints terminal commands cleared the teacher's screen and retitled the
// window through the text and TAP reports; each control character now shows as an escape.
class SafeReport : public Check, public ::testing::WithParamInterface<const char*> {};

TEST_P(SafeReport, ShowsControlCharactersInsteadOfObeyingThem) {
    writeBytes(folder.path() / "task.toml",
               "title = \"\\u001b]0;title\\u0007\"\n[[case]]\nname = \"two\\nlines\\u009b\"\n"
               "input = [\"1\"]\noutput = [\"\\u001b[1m\"]\n");
    // A sequence that clears the screen, one that sets the window's title, the byte 98, which
    // Windows-1251 leaves without a character, and DEL.
    const std::string output = "\x1b[2J \x1b]0;PWNED\x07 \x98 \x7f";
    writeBytes(folder.path() / "evil\x1b[2J.ZUR", zuro::utf8ToCp1251("ПСТ ") + output);
    const Outcome run = runZuroIn(
        folder.path(), {"--check", "task.toml", "--report", GetParam(), "evil\x1b[2J.ZUR"});
    EXPECT_EQ(run.status, 5);
    for (const char c : run.out) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes from 80 up are let through, since Cyrillic in UTF-8 is made of them. A control
        // such as U+009B would pass here too; the list below looks for its escape.
        ASSERT_TRUE((byte >= 0x20 && byte != 0x7f) || c == '\n') << "raw byte " << int(byte);
    }
    // TAP escapes the backslash of a description, so the escapes are looked for without it.
    for (const char* shown :
         {"x1b[2J.ZUR", "two", "x0alines", "x9b", "x1b[1m", "x1b]0;PWNED", "x07 ", "x98 ", "x7f"})
        EXPECT_NE(run.out.find(shown), std::string::npos) << shown << " in\n" << run.out;
    // Comparing with a std::string compares the text; two char pointers would compare as
    // addresses.
    if (GetParam() == std::string("text")) {
        EXPECT_NE(run.out.find("Task \"\\x1b]0;title\\x07\""), std::string::npos) << run.out;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, SafeReport, ::testing::Values("text", "tap"));

// The TAP report's YAML blocks read back through a YAML parser, which refuses raw C1
// controls, with every output line as the program printed it.
TEST_F(Check, TapYamlBlocksAreValidYaml) {
    // Three output lines that trouble a YAML writer: a control beyond ASCII with quotes and a bar,
    // something that looks like a mapping and a list, and a lone comment sign.
    writeBytes(folder.path() / "c1.ZUR", zuro::utf8ToCp1251("ПСТ ") + "\x98\x85|\"'\r\n" +
                                             zuro::utf8ToCp1251("ПСТ ") + "\x01: - [x]\r\n" +
                                             zuro::utf8ToCp1251("ПСТ ") + "#");
    const Outcome run =
        runZuroIn(folder.path(), {"--check", "task.toml", "--report", "tap", "c1.ZUR"});
    std::string yaml;
    bool inBlock = false;
    // Takes the first block only, from "  ---" to "  ...", and removes the indent of two blanks to
    // get a document that stands by itself.
    for (std::size_t at = 0; at < run.out.size();) {
        const std::size_t end = run.out.find('\n', at);
        const std::string line = run.out.substr(at, end - at);
        at = end + 1;
        if (line == "  ---")
            inBlock = true;
        else if (line == "  ...")
            break;
        else if (inBlock)
            yaml += line.substr(2) + "\n";
    }
    writeBytes(folder.path() / "block.yaml", yaml);
    // repr shows controls as escapes, so the expected text can be written and compared without raw
    // control bytes.
    const std::string command =
        "python3 -c 'import sys, yaml; d = yaml.safe_load(open(sys.argv[1], encoding=\"utf-8\")); "
        "print(repr(d[\"output\"]))' " +
        (folder.path() / "block.yaml").string() + " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    ::pclose(pipe);
    EXPECT_EQ(text, "['\\x98…|\"\\'', '\\x01: - [x]', '#']\n") << yaml; // 0x85 is «…»
}

// An expected or output line holding a colon and a blank made TAP::Parser's YAML reader
// take it for a mapping and stop: prove counted 73 of 258 planned tests. Colons, "#",
// quotes, leading dashes and blanks at both ends read back whole through prove and through
// a YAML parser.
TEST_F(Check, TapReadsBackWholeThroughProveAndYamlWhateverTheText) {
    // Each of these means something to YAML when it is not quoted: a mapping, a list item, a
    // comment, a quoted string, a key mark. The blanks at the ends would be lost.
    const std::vector<std::string> lines = {"ПЛОЩАДЬ: ", "x: y", "a : b",    ":",   "- a", " b ",
                                            "#c",        "'q'",  "\"q\": 1", "? k", "-",   "  "};
    // JSON's strings are TOML's basic strings.
    writeBytes(folder.path() / "task.toml",
               "title = \" t: #1 \"\n[[case]]\nname = " + nlohmann::json(" - c: \"#\" ").dump() +
                   "\noutput = " + nlohmann::json(lines).dump() + "\n");
    std::vector<std::string> printed;
    for (const std::string& line : lines)
        printed.push_back("ПСТ " + line);
    // One line more than expected makes the case fail; without a failure there would be no block
    // to read back.
    printed.push_back("ПСТ extra: line");
    file("- odd: #1 .ZUR", printed);
    file("short.ZUR", {"ПСТ ПЛОЩАДЬ: "});
    // The name starts with a dash, so it is given with "./" in front to keep it from being read as
    // an option.
    const Outcome run = runZuroIn(folder.path(), {"--check", "task.toml", "--report", "tap",
                                                  "./- odd: #1 .ZUR", "short.ZUR"});
    writeBytes(folder.path() / "report.tap", run.out);
    const std::string report = (folder.path() / "report.tap").string();
    // `--exec cat` makes prove print the saved report instead of running it as a Perl script, and
    // parse what comes out.
    const std::string prove = commandOutput("prove --exec cat " + report);
    EXPECT_NE(prove.find("Tests: 2 Failed: 2"), std::string::npos) << prove << run.out;
    EXPECT_EQ(prove.find("Parse errors"), std::string::npos) << prove;

    // Cuts the report at its block markers and prints one JSON line per block, with the expected
    // and the printed lines.
    const std::string read =
        commandOutput("python3 -c 'import sys, json, yaml\n"
                      "blocks = sys.stdin.read().split(\"\\n  ---\\n\")[1:]\n"
                      "for block in blocks:\n"
                      "    d = yaml.safe_load(block.split(\"\\n  ...\\n\")[0])\n"
                      "    print(json.dumps([d[\"expected\"], d[\"output\"]]))' < " +
                      report);
    const std::vector<std::string> shortOutput = {"ПЛОЩАДЬ: "};
    std::vector<std::string> longOutput = lines;
    longOutput.push_back("extra: line");
    const std::size_t second = read.find('\n') + 1;
    // If there is no newline, find returns npos and npos + 1 is 0: the script printed an error or
    // nothing, and the text is shown.
    ASSERT_NE(second, 0u) << read << run.out;
    EXPECT_EQ(nlohmann::json::parse(read.substr(0, second)), nlohmann::json({lines, longOutput}));
    EXPECT_EQ(nlohmann::json::parse(read.substr(second)), nlohmann::json({lines, shortOutput}));
}

// The gradebook: RFC 4180 fields, a byte order mark for the spreadsheet program, a row per
// submission with its points, each case's status under the case's name and the notes last;
// below it, a row per case with the submissions that passed it.
TEST_F(Check, CsvGradebookHasARowPerSubmission) {
    // The first name holds a comma and quotes, so its field is quoted and the quotes are doubled.
    // The second begins with "=", which a spreadsheet would run as a formula; an apostrophe goes
    // before it.
    writeBytes(folder.path() / "task.toml",
               "[[case]]\nname = \"a, \\\"b\\\"\"\ninput = [\"1\"]\noutput = [\"2\"]\npoints = 3\n"
               "[[case]]\nname = \"=SUM(1)\"\ninput = [\"2\"]\noutput = [\"4\"]\n");
    file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    // Adds 2 instead of doubling: 1 gives 3, which is wrong, and 2 gives 4, which is right. That
    // is one case passed and 1 of 4 points, as the first case is worth 3.
    file("Иванов, 7А.ZUR", {"ВВД Число?", "ПРИ 2", "ВЫВ"});
    const Outcome run = runZuroIn(folder.path(), {"--check", "task.toml", "--report", "csv",
                                                  "good.ZUR", "Иванов, 7А.ZUR", "none.ZUR"});
    EXPECT_EQ(run.status, 5);
    // The lower table counts by case: the first was passed by one submission of three, the second
    // by two. The unreadable one counts among the three.
    EXPECT_EQ(run.out, "\xEF\xBB\xBF"
                       "file,passed,cases,points,max_points,\"a, \"\"b\"\"\",'=SUM(1),notes\r\n"
                       "good.ZUR,2,2,4,4,pass,pass,\r\n"
                       "\"Иванов, 7А.ZUR\",1,2,1,4,wrong,pass,\r\n"
                       "none.ZUR,0,2,0,4,unreadable,unreadable,\r\n"
                       "\r\n"
                       "case,name,passed,submissions,hidden\r\n"
                       "1,\"a, \"\"b\"\"\",1,3,no\r\n"
                       "2,'=SUM(1),2,3,no\r\n");
}

// Submissions that take very different times finish out of order on several workers; the
// report keeps the order of the arguments.
TEST_F(Check, TheReportsOrderDoesNotDependOnTheJobs) {
    std::vector<std::string> arguments = {"--check", "task.toml"};
    // A third of the programs run to the step limit, a third are right and a third print a wrong
    // sum. The slow ones come first in each group of three, so with several workers the quick ones
    // overtake them.
    for (int i = 0; i < 24; ++i) {
        const std::string name = "p" + std::to_string(i) + ".ZUR";
        if (i % 3 == 0)
            file(name, {"ВВД Число?", "НОН", "ВВХ 1"}); // runs up to the step limit
        else if (i % 3 == 1)
            file(name, {"ВВД Число?", "УМН 2", "ВЫВ"});
        else
            file(name, {"ВВД Число?", "ПРИ " + std::to_string(i), "ВЫВ"});
        arguments.push_back(name);
    }
    const auto report = [&](const std::string& jobs) {
        auto withJobs = arguments;
        // Goes in after the task file and before the first program.
        withJobs.insert(withJobs.begin() + 2, {"--jobs", jobs});
        return runZuroIn(folder.path(), withJobs);
    };
    const Outcome one = report("1");
    EXPECT_EQ(one.status, 5);
    // The last submission is in the report, so the comparisons below are not between two texts
    // that are both cut short.
    EXPECT_NE(one.out.find("p23.ZUR"), std::string::npos);
    // 64 is more than the 24 submissions, so some workers find nothing to do.
    for (const char* jobs : {"2", "5", "16", "64"})
        EXPECT_EQ(report(jobs).out, one.out) << "--jobs " << jobs;
}

// A time limit kept three times too long passed every other test: the case stops within
// its limit and a margin far smaller than two limits more, on a loaded machine too.
TEST_F(Check, ATimeLimitStopsTheCaseSoonAfterItself) {
    // So many steps that only the clock can stop the loop within the test.
    writeBytes(folder.path() / "slow.toml",
               "steps = 1000000000000\nseconds = 1\n[[case]]\noutput = []\n");
    file("endless.ZUR", {"НОН", "ВВХ 1"});
    const Outcome run =
        runZuroIn(folder.path(), {"--check", "slow.toml", "--report", "json", "endless.ZUR"});
    const nlohmann::json result = nlohmann::json::parse(run.out)["submissions"][0]["cases"][0];
    EXPECT_EQ(result["status"], "time");
    EXPECT_EQ(result["message"], "the time limit of 1 s stopped the run");
    EXPECT_GE(result["seconds"].get<double>(), 1.0);
    // A limit kept three times too long would give 3 seconds or more and fail here.
    EXPECT_LT(result["seconds"].get<double>(), 2.5);
}

// Each submission's part of the report is written when it is added, so that a class's
// report never waits in memory.
class StreamedReport : public ::testing::TestWithParam<const char*> {};

TEST_P(StreamedReport, WritesEachSubmissionAsItComes) {
    zuro::Task task;
    task.title = "t";
    task.cases = {taskCase({}, {"1"})};
    zuro::SubmissionResult passing{"passing.ZUR", {zuro::CaseResult{}}, {}};
    zuro::CaseResult wrong;
    wrong.status = CaseStatus::Wrong;
    wrong.difference = zuro::Difference{1, "1", "2"};
    zuro::SubmissionResult failing{"failing.ZUR", {wrong}, {}};
    const std::vector<zuro::Submission> files = {{"passing.ZUR", std::nullopt},
                                                 {"failing.ZUR", std::nullopt}};
    std::ostringstream out;
    // The writer gets the task and the list of submissions at the start, then one add() for each
    // in that order, then finish().
    zuro::ReportWriter writer(out, *zuro::reportFormatNamed(GetParam()), task, files);
    writer.add(passing);
    // The length marks where the first submission's part ends, so what follows can be told from
    // it.
    const std::size_t first = out.str().size();
    EXPECT_NE(out.str().find("passing.ZUR"), std::string::npos) << out.str();
    writer.add(failing);
    EXPECT_GT(out.str().size(), first);
    // Searched for from the mark on: the second name must come with its own add(), whatever was
    // written before.
    EXPECT_NE(out.str().find("failing.ZUR", first), std::string::npos) << out.str();
    writer.finish();
    // Even after the last submission something is left to write, in each of the five formats.
    EXPECT_GT(out.str().size(), first);
}

INSTANTIATE_TEST_SUITE_P(Formats, StreamedReport,
                         ::testing::Values("text", "json", "junit", "tap", "csv"));

// The report's beginning, a part per submission and its end, read back whole: the JSON's
// count of passing submissions comes after them.
TEST_F(Check, StreamedJsonCountsEverySubmission) {
    // The same file given twice is two submissions, so two of three pass.
    file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    const Outcome run = runZuroIn(folder.path(), {"--check", "task.toml", "--report", "json",
                                                  "good.ZUR", "good.ZUR", "missing.ZUR"});
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["passed"], 2);
    EXPECT_EQ(report["total"], 3);
    EXPECT_EQ(report["submissions"].size(), 3u);
}

// Starts the watchdog and then `threads - 1` workers; every later start fails as the
// system fails it when it has no more threads to give.
zuro::ThreadStarter refusingAfter(int threads) {
    // The count sits behind a shared_ptr: copies of the starter then share one count, and the
    // lambda can change it without being mutable. With `threads` 2 the starts numbered 0 and 1
    // succeed and the third throws.
    return [threads, started = std::make_shared<int>(0)](
               std::function<void(std::stop_token)> body) -> std::jthread {
        if ((*started)++ >= threads)
            throw std::system_error(
                std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::jthread(std::move(body));
    };
}

// A thread that could not start ended the process with a core dump.
TEST(CheckThreads, ChecksWithTheWorkersThatStarted) {
    const zuro::Task task = zuro::parseTask(kDoublingTask, "task.toml");
    TemporaryFolder folder;
    saveProgram(folder.path() / "good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    // Prints the answer undoubled, so it passes neither case: 21 is not 42 and -5 is not -10.
    saveProgram(folder.path() / "bad.ZUR", {"ВВД Число?", "ВЫВ"});
    std::vector<zuro::Submission> submissions;
    for (int i = 0; i < 40; ++i)
        submissions.push_back({(folder.path() / (i % 4 ? "good.ZUR" : "bad.ZUR")).string(), {}});
    // Eight jobs are asked for and fewer threads are granted. With one, only the watchdog starts,
    // yet the count returned is 1 and all forty are checked: the calling thread works too.
    for (const int threads : {1, 2, 4}) {
        std::vector<int> passed;
        const std::size_t workers = zuro::checkSubmissions(
            task, submissions, 8,
            [&](const zuro::SubmissionResult& result) { passed.push_back(result.passed()); },
            refusingAfter(threads));
        EXPECT_EQ(workers, static_cast<std::size_t>(threads)) << threads;
        // Asserted first, so that the loop below reads both lists within their bounds.
        ASSERT_EQ(passed.size(), submissions.size());
        for (std::size_t i = 0; i < passed.size(); ++i)
            EXPECT_EQ(passed[i], i % 4 ? 2 : 0) << i;
    }
}

TEST(CheckThreads, WithoutAnyThreadTheCheckIsRefusedWithAMessage) {
    const zuro::Task task = zuro::parseTask(kDoublingTask, "task.toml");
    const std::vector<zuro::Submission> submissions = {{"none.ZUR", std::nullopt}};
    bool reported = false;
    try {
        zuro::checkSubmissions(
            task, submissions, 4, [&](const zuro::SubmissionResult&) { reported = true; },
            refusingAfter(0));
        FAIL() << "the check ran without its watchdog";
    } catch (const zuro::CheckCannotStart& error) {
        EXPECT_EQ(std::string(error.what()),
                  "cannot start a thread to keep the time limits: Resource temporarily "
                  "unavailable");
    }
    EXPECT_FALSE(reported);
}

// A command line that must be refused, and a piece of what standard error says about it.
struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
    const char* error; // a piece of standard error
};

void PrintTo(const BadArguments& c, std::ostream* out) {
    *out << c.name;
}

class CheckUsage : public Check, public ::testing::WithParamInterface<BadArguments> {};

// Sets out the files for all rows each time, since each row has a folder of its own. The program
// would print "ran", and an empty standard output shows that nothing ran.
TEST_P(CheckUsage, ExitsTwoAndRunsNothing) {
    file("p.ZUR", {"ПСТ ran"});
    writeBytes(folder.path() / "bad.toml", "title = \"x\"\n\n[[case]]\nname = \"a\"\n");
    fs::copy_file(folder.path() / "bad.toml", folder.path() / "bad\x1b[2J.toml");
    // An ordinary file at the place where --feedback wants a folder, with an escape sequence in
    // its name.
    writeBytes(folder.path() / "x\x1b[2J", "");
    writeBytes(folder.path() / "key.toml", "\"\\u001b[2J\" = 1\n\n[[case]]\noutput = []\n");
    // A link to itself: opening it fails with the system's error for too many levels of links.
    fs::create_symlink("loop.toml", folder.path() / "loop.toml");
    std::string deep = "[[case]]\noutput = []\na";
    for (int i = 0; i < 40'000; ++i)
        deep += ".a";
    writeBytes(folder.path() / "deep.toml", deep + " = 1\n");
    // A plain open for reading would wait for a writer that never comes; the row passes only if
    // the command looks before it reads.
    ASSERT_EQ(::mkfifo((folder.path() / "pipe.toml").c_str(), 0600), 0); // nobody writes
    writeBytes(folder.path() / "huge.toml", "");
    // 17 MiB, one over the limit. Growing the file this way writes no data, so the row stays
    // quick.
    fs::resize_file(folder.path() / "huge.toml", 17u << 20);
    const Outcome run = runZuroIn(folder.path(), GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(GetParam().error), std::string::npos) << run.err;
}

// The rows cover three kinds of refusal: a task file that is wrong or cannot be read, a value out
// of range, and options that do not go together. Where a name or a key holds a control byte, the
// expected text has it as a visible escape.
INSTANTIATE_TEST_SUITE_P(
    Arguments, CheckUsage,
    ::testing::Values(BadArguments{"BadTaskFile",
                                   {"--check", "bad.toml", "p.ZUR"},
                                   "bad.toml:3: this [[case]] has no 'output'\n"},
                      // What clears the teacher's screen is shown, not sent to the terminal.
                      BadArguments{"ProblemOfATaskFileWhoseNameHoldsAControlByte",
                                   {"--check", "bad\x1b[2J.toml", "p.ZUR"},
                                   "bad\\x1b[2J.toml:3: this [[case]] has no 'output'\n"},
                      BadArguments{"MissingTaskFileWhoseNameHoldsControlBytes",
                                   {"--check", "gone\x1b]0;x\x07.toml", "p.ZUR"},
                                   "zuro-run: gone\\x1b]0;x\\x07.toml: cannot read the task file"},
                      BadArguments{"UnknownKeyThatHoldsAControlByte",
                                   {"--check", "key.toml", "p.ZUR"},
                                   "key.toml:1: unknown key '\\x1b[2J'"},
                      BadArguments{"MissingTaskFile",
                                   {"--check", "none.toml", "p.ZUR"},
                                   "zuro-run: none.toml: cannot read the task file: No such file"},
                      BadArguments{"NoSubmission", {"--check", "task.toml"}, "Usage: zuro-run"},
                      BadArguments{"NoTask", {"--check"}, "--check needs a value"},
                      BadArguments{"UnknownReport",
                                   {"--check", "task.toml", "--report", "xml", "p.ZUR"},
                                   "--report takes text, json, junit, tap or csv, not 'xml'"},
                      BadArguments{
                          "TaskIsALinkLoop",
                          {"--check", "loop.toml", "p.ZUR"},
                          "zuro-run: loop.toml: cannot read the task file: Too many levels"},
                      BadArguments{"TaskNameTooLong",
                                   {"--check", std::string(5000, 't') + ".toml", "p.ZUR"},
                                   "cannot read the task file: File name too long"},
                      BadArguments{"TaskIsADevice",
                                   {"--check", "/dev/zero", "p.ZUR"},
                                   "zuro-run: /dev/zero: cannot read the task file: not a regular "
                                   "file"},
                      BadArguments{"TaskIsANamedPipe",
                                   {"--check", "pipe.toml", "p.ZUR"},
                                   "zuro-run: pipe.toml: cannot read the task file: not a regular "
                                   "file"},
                      BadArguments{"TaskLargerThanSixteenMebibytes",
                                   {"--check", "huge.toml", "p.ZUR"},
                                   "cannot read the task file: larger than 16 MiB"},
                      BadArguments{"TaskOfFortyThousandKeyParts",
                                   {"--check", "deep.toml", "p.ZUR"},
                                   "deep.toml:3: keys and values nest deeper than 32 levels"},
                      BadArguments{"TooManyJobs",
                                   {"--check", "task.toml", "--jobs", "100000", "p.ZUR"},
                                   "--jobs takes a number from 1 to 1024, not '100000'"},
                      BadArguments{"NoJobs",
                                   {"--check", "task.toml", "--jobs", "0", "p.ZUR"},
                                   "--jobs takes a number from 1"},
                      BadArguments{"JobsNotANumber",
                                   {"--check", "task.toml", "--jobs", "all", "p.ZUR"},
                                   "--jobs takes a number from 1"},
                      BadArguments{"ReportWithoutCheck",
                                   {"--report", "json", "p.ZUR"},
                                   "--report, --jobs and --feedback are options of --check"},
                      BadArguments{"FeedbackWithoutCheck",
                                   {"--feedback", "out", "p.ZUR"},
                                   "--report, --jobs and --feedback are options of --check"},
                      BadArguments{"FeedbackIntoAFile",
                                   {"--check", "task.toml", "--feedback", "task.toml", "p.ZUR"},
                                   "zuro-run: --feedback task.toml:"},
                      BadArguments{"FeedbackIntoAFileWhoseNameHoldsAControlByte",
                                   {"--check", "task.toml", "--feedback", "x\x1b[2J", "p.ZUR"},
                                   "zuro-run: --feedback x\\x1b[2J: "},
                      BadArguments{"RunOptionWithCheck",
                                   {"--check", "task.toml", "--final", "p.ZUR"},
                                   "options of a run, not of --check"},
                      BadArguments{"CheckAndLint",
                                   {"--check", "task.toml", "--lint", "p.ZUR"},
                                   "--check and --lint cannot be given together"}),
    [](const auto& info) { return std::string(info.param.name); });

// The tasks in examples/tasks, each checked against the folder of its submissions, print
// the report kept beside them.
class ExampleTask : public ::testing::TestWithParam<std::string> {};

// A folder counts as a task if it holds a task.toml. The list is sorted because the order of a
// directory is not defined, and test names and their order should not vary.
std::vector<std::string> exampleTasks() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(ZURO_EXAMPLE_TASKS))
        if (fs::exists(entry.path() / "task.toml"))
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST_P(ExampleTask, PrintsItsExpectedReport) {
    const std::string name = GetParam();
    // Runs inside the examples folder with relative names, so the report holds no path of this
    // machine and can be compared byte for byte.
    const Outcome run = runZuroIn(ZURO_EXAMPLE_TASKS, {"--check", name + "/task.toml", name});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, readBytes(fs::path(ZURO_EXAMPLE_TASKS) / name / "report.expected"));
    // Each task has a passing submission and failing ones in every status a run can end in.
    EXPECT_EQ(run.status, 5);
    // The blank behind each word keeps " pass " from matching "passed" in the heading and the
    // summary.
    for (const char* status : {" pass ", " wrong ", " error ", " steps ", " input "})
        EXPECT_NE(run.out.find(status), std::string::npos) << status;
}

// The doubling task keeps its gradebook beside its report: points differ from case to case.
TEST(ExampleTasks, DoublingPrintsItsGradebook) {
    const Outcome run = runZuroIn(ZURO_EXAMPLE_TASKS,
                                  {"--check", "doubling/task.toml", "--report", "csv", "doubling"});
    EXPECT_EQ(run.out,
              readBytes(fs::path(ZURO_EXAMPLE_TASKS) / "doubling" / "report.csv.expected"));
}

INSTANTIATE_TEST_SUITE_P(Tasks, ExampleTask, ::testing::ValuesIn(exampleTasks()),
                         [](const auto& info) { return info.param; });

// Without this an empty or moved folder would leave ExampleTask with no tasks to run, and nothing
// would be checked.
TEST(ExampleTasks, ThereAreThree) {
    EXPECT_EQ(exampleTasks().size(), 3u);
}

// --- zuro-run --lint ---------------------------------------------------------------------

TEST(Lint, WarnsWithFileAndLineAndExitsOne) {
    TemporaryFolder folder;
    // The M of the third line is the Latin letter; it looks like the Cyrillic one but makes a
    // different name. The comment on the first line counts when lines are numbered.
    saveProgram(folder.path() / "typo.ZUR", {"* удвоение", "ВВД Число?", "УMН 2", "ВЫВ"});
    saveProgram(folder.path() / "fine.ZUR", {"ЗАГ 2", "ВЫВ"});
    const Outcome run = runZuroIn(folder.path(), {"--lint", "fine.ZUR", "typo.ZUR"});
    EXPECT_EQ(run.status, 1);
    // The whole output is compared, so the clean file must not be mentioned at all.
    EXPECT_EQ(run.out, "typo.ZUR:3: warning: в имени команды латинская буква «M»: «УMН» — не "
                       "команда, строка ничего не делает; видимо, имелось в виду «УМН 2»\n");
    EXPECT_EQ(run.err, "");
}

TEST(Lint, ExitsZeroWithoutWarningsAndTwoForAFileThatCannotBeRead) {
    TemporaryFolder folder;
    saveProgram(folder.path() / "fine.ZUR", {"ЗАГ 2", "ВЫВ"});
    saveProgram(folder.path() / "typo.ZUR", {"заг 2"});
    EXPECT_EQ(runZuroIn(folder.path(), {"--lint", "fine.ZUR"}).status, 0);
    // The missing file comes first, and the one after it must still be linted. Status 2 for the
    // unreadable file wins over 1 for the warning.
    const Outcome missing = runZuroIn(folder.path(), {"--lint", "missing.ZUR", "typo.ZUR"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("typo.ZUR:1: warning:"), std::string::npos) << missing.out;
    EXPECT_NE(missing.err.find("zuro-run: missing.ZUR: Cannot open file"), std::string::npos)
        << missing.err;
    // Without a file, or with an option that belongs to a run, the command line itself is refused,
    // also with 2.
    EXPECT_EQ(runZuroIn(folder.path(), {"--lint"}).status, 2);
    EXPECT_EQ(runZuroIn(folder.path(), {"--lint", "--trace", "fine.ZUR"}).status, 2);
}

// --lint refused a folder that --check accepts, and "Text exceeds memo capacity." did not say
// which file.
TEST(Lint, TakesFoldersAndNamesTheFileOfEveryMessage) {
    TemporaryFolder folder;
    fs::create_directory(folder.path() / "class");
    saveProgram(folder.path() / "class" / "a.ZUR", {"заг 2"});
    saveProgram(folder.path() / "class" / "b.zur", {"ЗАГ 2"});
    writeBytes(folder.path() / "class" / "huge.ZUR", "");
    // One byte more than 64 MiB, made without writing data.
    fs::resize_file(folder.path() / "class" / "huge.ZUR", (64u << 20) + 1);
    const Outcome run = runZuroIn(folder.path(), {"--lint", "class"});
    EXPECT_EQ(run.status, 2);
    // rfind with position 0 asks whether the output starts with this text, so a.ZUR, the first by
    // name, is reported first.
    EXPECT_EQ(run.out.rfind("class/a.ZUR:1: warning: в имени команды строчные буквы", 0), 0u)
        << run.out;
    // The whole of standard error: the one file that cannot be read, under the folder's path.
    EXPECT_EQ(run.err, "zuro-run: class/huge.ZUR: Text exceeds memo capacity.\n");
}

TEST(Lint, WarnsOnceAboutAFileSavedInUtf8) {
    TemporaryFolder folder;
    writeBytes(folder.path() / "utf8.ZUR", "ВВД Число?\r\nУМН 2\r\nВЫВ\r\nПСТ Готово");
    writeBytes(folder.path() / "bom.ZUR", "\xEF\xBB\xBFЗАГ 1");
    // In Windows-1251 the first two letters are the bytes D0 B8, which are also a valid UTF-8
    // letter. The next word starts with E8 and a blank follows, which UTF-8 does not allow, so the
    // file as a whole is no UTF-8 and gets no warning.
    saveProgram(folder.path() / "cp1251.ZUR", {"ПСТ Рё и ещё", "ВЫВ"});
    const Outcome run = runZuroIn(folder.path(), {"--lint", "utf8.ZUR", "bom.ZUR", "cp1251.ZUR"});
    EXPECT_EQ(run.status, 1);
    const std::string warning = ": warning: файл, похоже, сохранён в UTF-8, а программы ЗУРО "
                                "хранятся в Windows-1251: русские буквы выполнятся как другие "
                                "знаки; сохраните файл в Windows-1251\n";
    EXPECT_EQ(run.out, "utf8.ZUR:1" + warning + "bom.ZUR:1" + warning);
}

// The task examples' mistyped submissions are what the lint is for.
TEST(Lint, FindsTheMistypedCommandOfEveryExampleTask) {
    for (const std::string& name : exampleTasks()) {
        // The mistyped program is given first and must open the output, while the correct one
        // beside it must not appear: a lint that warned about everything would fail here.
        const Outcome run = runZuroIn(ZURO_EXAMPLE_TASKS,
                                      {"--lint", name + "/mistyped.ZUR", name + "/correct.ZUR"});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out.rfind(name + "/mistyped.ZUR:", 0), 0u) << run.out;
        EXPECT_EQ(run.out.find("correct.ZUR"), std::string::npos) << run.out;
    }
}

} // namespace

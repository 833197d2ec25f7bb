// Checking submissions against a task: the task file and its errors, the status of a case,
// the comparison rules, the four reports read back by their own readers, and zuro-run
// --check and --lint as a teacher starts them.

#include "check.h"
#include "cp1251.h"
#include "machine.h"
#include "report.h"
#include "run_zuro.h"
#include "task_file.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using zuro::CaseStatus;
using zuro::testing::Outcome;
using zuro::testing::readBytes;
using zuro::testing::runZuro;
using zuro::testing::runZuroIn;
using zuro::testing::TemporaryFolder;
using zuro::testing::writeBytes;

// Program lines written in UTF-8, as the machine holds them: Windows-1251.
std::vector<std::string> program(const std::vector<std::string>& utf8Lines) {
    std::vector<std::string> lines;
    for (const std::string& line : utf8Lines)
        lines.push_back(zuro::utf8ToCp1251(line));
    return lines;
}

// A program file as the editor saves it.
void saveProgram(const fs::path& file, const std::vector<std::string>& utf8Lines) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8Lines.size(); ++i)
        bytes += (i ? "\r\n" : "") + zuro::utf8ToCp1251(utf8Lines[i]);
    writeBytes(file, bytes);
}

// --- the task file -----------------------------------------------------------------------

TEST(TaskFile, ReadsTheCasesWithTheTaskSettingsAsTheirDefaults) {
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
    EXPECT_EQ(first.seconds, 2.5);
    EXPECT_EQ(first.comparison, zuro::Comparison::Trim);
    EXPECT_EQ(first.seed, 7u);
    const zuro::TaskCase& second = task.cases[1];
    EXPECT_EQ(second.name, "case 2");
    EXPECT_TRUE(second.input.empty());
    EXPECT_EQ(second.steps, 1u);
    EXPECT_EQ(second.seconds, 1);
    EXPECT_EQ(second.comparison, zuro::Comparison::Exact);
    EXPECT_EQ(second.seed, 4294967295u);
}

TEST(TaskFile, DefaultsWithoutSettingsAndTitleFromTheFileName) {
    const zuro::Task task = zuro::parseTask("[[case]]\noutput = [\"1\"]\n", "tasks/sum.toml");
    EXPECT_EQ(task.title, "sum");
    ASSERT_EQ(task.cases.size(), 1u);
    EXPECT_EQ(task.cases[0].steps, 1'000'000u);
    EXPECT_EQ(task.cases[0].seconds, 10);
    EXPECT_EQ(task.cases[0].comparison, zuro::Comparison::Exact);
    EXPECT_EQ(task.cases[0].seed, 1u);
}

struct BadTask {
    const char* name;
    const char* text;
    int line;
    const char* message; // a piece of it
};

void PrintTo(const BadTask& c, std::ostream* out) {
    *out << c.name;
}

class TaskFileProblem : public ::testing::TestWithParam<BadTask> {};

TEST_P(TaskFileProblem, IsReportedAtItsLine) {
    try {
        zuro::parseTask(GetParam().text, "task.toml");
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
                "'seconds' must be a number of seconds"},
        BadTask{"UnknownComparison", "compare = \"loose\"\n[[case]]\noutput = []\n", 1,
                "'compare' must be \"exact\" or \"trim\""},
        BadTask{"SeedTooLarge", "seed = 4294967296\n[[case]]\noutput = []\n", 1,
                "'seed' must be from 0 to 4294967295"},
        BadTask{"NoCase", "title = \"x\"\n", 1, "the task has no [[case]]"}),
    [](const auto& info) { return std::string(info.param.name); });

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

class CaseRun : public ::testing::TestWithParam<StatusCase> {
protected:
    std::unique_ptr<zuro::Machine> machine = std::make_unique<zuro::Machine>();
};

TEST_P(CaseRun, EndsWithItsStatus) {
    const StatusCase& c = GetParam();
    const zuro::CaseResult result =
        zuro::runCase(*machine, program(c.program), taskCase(c.input, c.output));
    EXPECT_EQ(zuro::statusName(result.status), zuro::statusName(c.status));
    EXPECT_EQ(result.line, c.line);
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
    c.steps = 2;
    const zuro::CaseResult limited = zuro::runCase(*machine, lines, c);
    EXPECT_EQ(limited.status, CaseStatus::Steps);
    EXPECT_EQ(limited.steps, 2u);
    EXPECT_EQ(limited.output, (std::vector<std::string>{"a", "a"}));
}

TEST(CaseRunLimits, TheTimeLimitStopsAnEndlessLoop) {
    auto machine = std::make_unique<zuro::Machine>();
    zuro::TaskCase c = taskCase({}, {});
    c.steps = UINT64_MAX;
    c.seconds = 0.05;
    const zuro::CaseResult result = zuro::runCase(*machine, program({"НОН", "ВВХ 1"}), c);
    EXPECT_EQ(result.status, CaseStatus::Time);
    EXPECT_GE(result.seconds, 0.05);
    EXPECT_GT(result.steps, 0u);
    EXPECT_NE(result.message.value_or("").find("the time limit of 0.05 s"), std::string::npos);
}

// Each case sees the machine as at process start, whatever the case before left in it.
TEST(CaseRunLimits, EveryCaseRunsOnAFreshMachine) {
    auto machine = std::make_unique<zuro::Machine>();
    // Leaves 7 in cell 100 and «ПСТ left over» at store line 5.
    zuro::runCase(*machine, program({"ЗАГ 7", "ПЕР 100", "*", "*", "ПСТ left over"}),
                  taskCase({}, {}));
    // Jumps past its own end to line 5, then prints cell 100.
    const zuro::CaseResult result =
        zuro::runCase(*machine, program({"ЗАГ №100", "ВЫВ", "ВНЗ 1"}), taskCase({}, {"0"}));
    EXPECT_EQ(result.output, std::vector<std::string>{"0"});
    EXPECT_EQ(result.status, CaseStatus::Pass);
}

// Draws worked out apart from the program: S := S × 134775813 + 1, high half of 100 × S,
// plus one.
TEST(CaseRunLimits, TheSeedMakesRandomNumbersRepeatable) {
    auto machine = std::make_unique<zuro::Machine>();
    const auto lines = program({"ЗАГ 100", "РАЗ", "ВЫВ", "ЗАГ 100", "РАЗ", "ВЫВ"});
    zuro::TaskCase c = taskCase({}, {});
    EXPECT_EQ(zuro::runCase(*machine, lines, c).output, (std::vector<std::string>{"4", "87"}));
    c.seed = 12345;
    EXPECT_EQ(zuro::runCase(*machine, lines, c).output, (std::vector<std::string>{"39", "29"}));
}

// --- comparison --------------------------------------------------------------------------

struct CompareCase {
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
    EXPECT_EQ(!zuro::firstDifference(c.expected, c.output, zuro::Comparison::Exact), c.exactEqual);
    EXPECT_EQ(!zuro::firstDifference(c.expected, c.output, zuro::Comparison::Trim), c.trimEqual);
}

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

class Check : public ::testing::Test {
protected:
    void SetUp() override { writeBytes(folder.path() / "task.toml", kDoublingTask); }

    std::string file(const std::string& name, const std::vector<std::string>& lines) {
        saveProgram(folder.path() / name, lines);
        return (folder.path() / name).string();
    }

    std::string task() const { return (folder.path() / "task.toml").string(); }

    TemporaryFolder folder;
};

TEST_F(Check, ExitsZeroWhenEveryCasePassedAndFiveWhenAnyDidNot) {
    const auto good = file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    const auto half = file("half.ZUR", {"ВВД Число?", "ПСТ 42"});
    EXPECT_EQ(runZuro({"--check", task(), good}).status, 0);
    const Outcome both = runZuro({"--check", task(), good, half});
    EXPECT_EQ(both.status, 5);
    EXPECT_EQ(both.err, "");
}

TEST_F(Check, TextReportHasARowPerSubmissionAndExplainsTheFailures) {
    const auto good = file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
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
    EXPECT_EQ(run.status, 5);
    EXPECT_NE(run.out.find("missing.ZUR  unreadable  unreadable  0/2     0/2"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("Cannot open file \""), std::string::npos) << run.out;
}

TEST_F(Check, JsonReportReadsBack) {
    file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    file("loop.ZUR", {"ВВД Число?", "ВЫВ", "ВВХ 1"});
    const Outcome run = runZuroIn(
        folder.path(), {"--check", "task.toml", "--report", "json", "good.ZUR", "loop.ZUR"});
    EXPECT_EQ(run.status, 5);
    const nlohmann::json report = nlohmann::json::parse(run.out);
    EXPECT_EQ(report["task"], "Удвоение");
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
    EXPECT_EQ(pass["steps"], 3);
    EXPECT_TRUE(pass["seconds"].is_number());
    EXPECT_EQ(pass["expected"], nlohmann::json::array({"42"}));
    EXPECT_EQ(pass["output"], nlohmann::json::array({"42"}));
    EXPECT_TRUE(pass["message"].is_null());
    EXPECT_TRUE(pass["line"].is_null());

    const nlohmann::json& steps = report["submissions"][1]["cases"][1];
    EXPECT_EQ(steps["status"], "steps");
    EXPECT_EQ(steps["steps"], 1000);
    EXPECT_EQ(steps["line"], 3);
    EXPECT_EQ(steps["message"], "the step limit of 1000 steps stopped the run");
    // ВЫВ runs within each step of «ВВХ 1»: 999 lines, of which the report keeps the first
    // 100 beyond the one expected.
    EXPECT_EQ(steps["output"].size(), 101u);
    EXPECT_EQ(steps["output"][100], "-5");
}

// Pupils' output may hold quotes, markup and control characters; a file name need not be
// UTF-8. The XML must stay well-formed all the same.
TEST_F(Check, JUnitReportIsWellFormedXml) {
    file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    file("odd.ZUR", {"ПСТ <b>&\"x\"</b>", "ПСТ \x01\x1f", "ВЫВ"});
    file("odd\xff.ZUR", {"ПСТ 1"});
    const Outcome run =
        runZuroIn(folder.path(), {"--check", "task.toml", "--report", "junit", "good.ZUR",
                                  "odd.ZUR", "odd\xff.ZUR", "missing.ZUR"});
    EXPECT_EQ(run.status, 5);
    writeBytes(folder.path() / "report.xml", run.out);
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
    EXPECT_EQ(xpath("count(//testcase/failure)"), "4");
    EXPECT_EQ(xpath("string(/testsuites/@failures)"), "4");
    EXPECT_EQ(xpath("count(//testcase/error)"), "2");
    EXPECT_EQ(xpath("string(/testsuites/@errors)"), "2");
    EXPECT_EQ(xpath("string(/testsuites/testsuite[4]/@errors)"), "2");
    EXPECT_EQ(xpath("string(/testsuites/testsuite[2]/@name)"), "odd.ZUR");
    EXPECT_EQ(xpath("string(/testsuites/testsuite[2]/testcase[1]/failure/@type)"), "wrong");
    EXPECT_EQ(xpath("string(/testsuites/testsuite[2]/testcase[1]/failure/@message)"),
              "output line 1: expected \"42\", got \"<b>&\"x\"</b>\"");
    EXPECT_EQ(xpath("string(/testsuites/testsuite[4]/testcase[2]/error/@type)"), "unreadable");
    EXPECT_EQ(xpath("string(/testsuites/testsuite[2]/testcase[1]/system-out)"),
              "<b>&\"x\"</b>\n\uFFFD\uFFFD\n0\n");
    EXPECT_EQ(xpath("count(/testsuites/testsuite[1]/testcase[failure])"), "0");
}

// TAP::Parser, the reader behind prove, reads the plan, the test points and the YAML
// diagnostics back.
TEST_F(Check, TapReportReadsBackThroughTapParser) {
    file("good.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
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
    fs::create_directory(folder.path() / "class" / "nested.ZUR");
    for (const char* name : {"b.zur", "a.ZUR", "C.Zur", "notes.txt", "d.ZUR.bak"})
        saveProgram(folder.path() / "class" / name, {"ПСТ 1"});
    saveProgram(folder.path() / "class" / "nested.ZUR" / "e.ZUR", {"ПСТ 1"});
    const Outcome run = runZuroIn(
        folder.path(), {"--check", "task.toml", "--report", "json", "class", "class/a.ZUR"});
    const nlohmann::json report = nlohmann::json::parse(run.out);
    std::vector<std::string> files;
    for (const auto& submission : report["submissions"])
        files.push_back(submission["file"]);
    EXPECT_EQ(files, (std::vector<std::string>{"class/C.Zur", "class/a.ZUR", "class/b.zur",
                                               "class/nested.ZUR", "class/a.ZUR"}));
    const nlohmann::json& nested = report["submissions"][3]["cases"][0];
    EXPECT_EQ(nested["status"], "unreadable");
    EXPECT_NE(nested["message"].get<std::string>().find("It is a folder, not a regular file"),
              std::string::npos)
        << nested;
}

// Submissions that take very different times finish out of order on several workers; the
// report keeps the order of the arguments.
TEST_F(Check, TheReportsOrderDoesNotDependOnTheJobs) {
    std::vector<std::string> arguments = {"--check", "task.toml"};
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
        withJobs.insert(withJobs.begin() + 2, {"--jobs", jobs});
        return runZuroIn(folder.path(), withJobs);
    };
    const Outcome one = report("1");
    EXPECT_EQ(one.status, 5);
    EXPECT_NE(one.out.find("p23.ZUR"), std::string::npos);
    for (const char* jobs : {"2", "5", "16", "64"})
        EXPECT_EQ(report(jobs).out, one.out) << "--jobs " << jobs;
}

struct BadArguments {
    const char* name;
    std::vector<std::string> arguments;
    const char* error; // a piece of standard error
};

void PrintTo(const BadArguments& c, std::ostream* out) {
    *out << c.name;
}

class CheckUsage : public Check, public ::testing::WithParamInterface<BadArguments> {};

TEST_P(CheckUsage, ExitsTwoAndRunsNothing) {
    file("p.ZUR", {"ПСТ ran"});
    writeBytes(folder.path() / "bad.toml", "title = \"x\"\n\n[[case]]\nname = \"a\"\n");
    const Outcome run = runZuroIn(folder.path(), GetParam().arguments);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(GetParam().error), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Arguments, CheckUsage,
    ::testing::Values(BadArguments{"BadTaskFile",
                                   {"--check", "bad.toml", "p.ZUR"},
                                   "bad.toml:3: this [[case]] has no 'output'\n"},
                      BadArguments{"MissingTaskFile",
                                   {"--check", "none.toml", "p.ZUR"},
                                   "zuro-run: none.toml: cannot read the task file: No such file"},
                      BadArguments{"NoSubmission", {"--check", "task.toml"}, "Usage: zuro-run"},
                      BadArguments{"NoTask", {"--check"}, "--check needs a value"},
                      BadArguments{"UnknownReport",
                                   {"--check", "task.toml", "--report", "xml", "p.ZUR"},
                                   "--report takes text, json, junit, tap or csv, not 'xml'"},
                      BadArguments{"NoJobs",
                                   {"--check", "task.toml", "--jobs", "0", "p.ZUR"},
                                   "--jobs takes a number from 1"},
                      BadArguments{"JobsNotANumber",
                                   {"--check", "task.toml", "--jobs", "all", "p.ZUR"},
                                   "--jobs takes a number from 1"},
                      BadArguments{"ReportWithoutCheck",
                                   {"--report", "json", "p.ZUR"},
                                   "--report and --jobs are options of --check"},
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
    const Outcome run = runZuroIn(ZURO_EXAMPLE_TASKS, {"--check", name + "/task.toml", name});
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, readBytes(fs::path(ZURO_EXAMPLE_TASKS) / name / "report.expected"));
    // Each task has a passing submission and failing ones in every status a run can end in.
    EXPECT_EQ(run.status, 5);
    for (const char* status : {" pass ", " wrong ", " error ", " steps ", " input "})
        EXPECT_NE(run.out.find(status), std::string::npos) << status;
}

INSTANTIATE_TEST_SUITE_P(Tasks, ExampleTask, ::testing::ValuesIn(exampleTasks()),
                         [](const auto& info) { return info.param; });

TEST(ExampleTasks, ThereAreThree) {
    EXPECT_EQ(exampleTasks().size(), 3u);
}

// --- zuro-run --lint ---------------------------------------------------------------------

TEST(Lint, WarnsWithFileAndLineAndExitsOne) {
    TemporaryFolder folder;
    saveProgram(folder.path() / "typo.ZUR", {"* удвоение", "ВВД Число?", "УMН 2", "ВЫВ"});
    saveProgram(folder.path() / "fine.ZUR", {"ЗАГ 2", "ВЫВ"});
    const Outcome run = runZuroIn(folder.path(), {"--lint", "fine.ZUR", "typo.ZUR"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "typo.ZUR:3: warning: в имени команды латинская буква «M»: «УMН» — не "
                       "команда, строка ничего не делает; видимо, имелось в виду «УМН 2»\n");
    EXPECT_EQ(run.err, "");
}

TEST(Lint, ExitsZeroWithoutWarningsAndTwoForAFileThatCannotBeRead) {
    TemporaryFolder folder;
    saveProgram(folder.path() / "fine.ZUR", {"ЗАГ 2", "ВЫВ"});
    saveProgram(folder.path() / "typo.ZUR", {"заг 2"});
    EXPECT_EQ(runZuroIn(folder.path(), {"--lint", "fine.ZUR"}).status, 0);
    const Outcome missing = runZuroIn(folder.path(), {"--lint", "missing.ZUR", "typo.ZUR"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.out.find("typo.ZUR:1: warning:"), std::string::npos) << missing.out;
    EXPECT_NE(missing.err.find("zuro-run: missing.ZUR: Cannot open file"), std::string::npos)
        << missing.err;
    EXPECT_EQ(runZuroIn(folder.path(), {"--lint"}).status, 2);
    EXPECT_EQ(runZuroIn(folder.path(), {"--lint", "--trace", "fine.ZUR"}).status, 2);
}

// The task examples' mistyped submissions are what the lint is for.
TEST(Lint, FindsTheMistypedCommandOfEveryExampleTask) {
    for (const std::string& name : exampleTasks()) {
        const Outcome run = runZuroIn(ZURO_EXAMPLE_TASKS,
                                      {"--lint", name + "/mistyped.ZUR", name + "/correct.ZUR"});
        EXPECT_EQ(run.status, 1) << name;
        EXPECT_EQ(run.out.rfind(name + "/mistyped.ZUR:", 0), 0u) << run.out;
        EXPECT_EQ(run.out.find("correct.ZUR"), std::string::npos) << run.out;
    }
}

} // namespace

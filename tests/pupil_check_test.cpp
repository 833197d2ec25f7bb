// A pupil's check as the editor and the page run it: a slice at a time, on a machine of its
// own, giving what a whole run of each case gives; the course's task list; the sheet the
// check window shows; and a replay that runs as the case ran.

#include "check.h"
#include "check_sheet.h"
#include "fake_window.h"
#include "learner_session.h"
#include "machine.h"
#include "pupil_check.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace zuro {
namespace {

using testing::cp;
using testing::cpLines;

TaskCase makeCase(std::vector<std::string> input, std::vector<std::string> output) {
    TaskCase c;
    c.name = "случай";
    c.input = std::move(input);
    c.output = std::move(output);
    c.steps = 100'000;
    c.seconds = 60;
    return c;
}

// One program and the case it is checked against. The program is kept as UTF-8 and turned into the
// machine's encoding by the test, so the table below stays readable.
struct SliceCase {
    const char* name;
    std::vector<std::string> program; // UTF-8
    TaskCase taskCase;
};

// gtest finds this by argument lookup and uses it to print the parameter; without it a failure
// would show the struct as raw bytes.
void PrintTo(const SliceCase& c, std::ostream* out) {
    *out << c.name;
}

class Slices : public ::testing::TestWithParam<SliceCase> {};

// Cut into the shortest slices, every case ends as a whole run of it ends.
TEST_P(Slices, GiveWhatAWholeRunGives) {
    std::vector<std::string> lines;
    for (const std::string& line : GetParam().program)
        lines.push_back(cp(line));
    const TaskCase& c = GetParam().taskCase;
    auto machine = std::make_unique<Machine>();
    // The uncut run is the yardstick. It has a machine to itself, so nothing it leaves behind can
    // reach the sliced check.
    const CaseResult whole = runCase(*machine, lines, c);

    // The same case stands twice so that the second one starts after a full run; cells, output or
    // a random state left over from the first would show up as a difference.
    PupilCheck check(Task{"задача", {c, c}}, lines);
    int slices = 0;
    // A slice of no time at all must still make some progress, otherwise this loop would not
    // finish. runFor returns true once the whole task is checked.
    while (!check.runFor(0))
        ++slices;
    ASSERT_EQ(check.results().size(), 2u);
    for (const CaseResult& sliced : check.results()) {
        EXPECT_EQ(sliced.status, whole.status);
        EXPECT_EQ(sliced.output, whole.output);
        EXPECT_EQ(sliced.steps, whole.steps);
        EXPECT_EQ(sliced.message, whole.message);
        EXPECT_EQ(sliced.line, whole.line);
    }
    // The second case found a machine as the first one did: both gave the same above.
    if (whole.steps > 2 * 4096)
        EXPECT_GT(slices, 2);
}

// Takes the case by value and hands back the changed copy, so a limit can be set inside the
// table's initialisers.
TaskCase withSteps(TaskCase c, uint64_t steps) {
    c.steps = steps;
    return c;
}

// The cases cover the different ways a run stops. "Wrong" prints 21 + 2 = 23 where 42 is wanted,
// "Steps" and "FailingLoop" go round until limits of 50,000 and 20,000 steps, and "Input" asks
// twice with a single answer to give. The names become part of the test names, where gtest allows
// only ASCII letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Slices,
    ::testing::Values(
        SliceCase{"Pass", {"ВВД Число?", "УМН 2", "ВЫВ"}, makeCase({"21"}, {"42"})},
        SliceCase{"Wrong", {"ВВД Число?", "ПРИ 2", "ВЫВ"}, makeCase({"21"}, {"42"})},
        SliceCase{"LongLoop",
                  {"ЗАГ 30000", "ПЕР 1", "ЗАГ №1", "МИН 1", "ПЕР 1", "ЕСЛ 7", "ВВХ 3", "ПСТ ПУСК!"},
                  makeCase({}, {"ПУСК!"})},
        SliceCase{"Steps", {"НОН", "ВВХ 1"}, withSteps(makeCase({}, {}), 50'000)},
        SliceCase{"FailingLoop", {"ДЕЛ 0", "ВВХ 1"}, withSteps(makeCase({}, {}), 20'000)},
        SliceCase{"Input", {"ВВД a", "ВВД b", "ВЫВ"}, makeCase({"1"}, {"1"})}),
    [](const auto& info) { return std::string(info.param.name); });

// However long a case loops, a slice hands the thread back: the window goes on.
TEST(PupilCheck, ASliceEndsWhileAnEndlessCaseGoesOn) {
    // In the second program each step fails on the division by zero, so a slice has to end even
    // when no step in it succeeds.
    for (const auto& program : {cpLines({"НОН", "ВВХ 1"}), cpLines({"ДЕЛ 0", "ВВХ 1"})}) {
        TaskCase endless = makeCase({}, {});
        // Both limits are put out of reach, so only the end of the slice can bring control back
        // here.
        endless.steps = UINT64_MAX;
        endless.seconds = 3600;
        PupilCheck check(Task{"задача", {endless}}, program);
        EXPECT_FALSE(check.runFor(0));
        // The second call resumes the case where the first left it and must hand back control just
        // the same.
        EXPECT_FALSE(check.runFor(0));
        // A result is added when its case has finished, and this one is still under way.
        EXPECT_TRUE(check.results().empty());
    }
}

// The time limit counts the time spent in slices, so a case stops at it however the
// slices are cut.
TEST(PupilCheck, TheTimeLimitStopsACaseRunInSlices) {
    TaskCase endless = makeCase({}, {});
    endless.steps = UINT64_MAX;
    // The step limit is out of reach, so this short time limit is the one thing that can end the
    // loop below.
    endless.seconds = 0.05;
    PupilCheck check(Task{"задача", {endless}}, cpLines({"НОН", "ВВХ 1"}));
    while (!check.runFor(1'000'000)) {
    }
    ASSERT_EQ(check.results().size(), 1u);
    EXPECT_EQ(check.results()[0].status, CaseStatus::Time);
    // The reported time is the sum over the slices. Timing only the last slice would give far less
    // than the limit.
    EXPECT_GE(check.results()[0].seconds, 0.05);
}

TEST(CourseTasks, ListBySectionAndExerciseNumber) {
    testing::TemporaryFolder folder;
    // Writes a small valid task with one case, so that whether a file is listed depends on its
    // name alone.
    const auto write = [&](const std::string& name, const std::string& title) {
        testing::writeBytes(folder.path() / name, "title = \"" + title +
                                                      "\"\n[[case]]\nname = \"a\"\n"
                                                      "output = [\"1\"]\n");
    };
    // The files are written out of order, and their names would also sort wrongly as text: "10.1"
    // and "2.10" would both come before "2.3".
    write("10.1.toml", "Десятый");
    write("2.10.toml", "Второй десятый");
    write("2.3.toml", "Обратный отсчёт");
    write("notes.toml", "Не упражнение");
    write("2.x.toml", "Не номер");
    write("5.1.txt", "Не задание");
    // The name is a proper exercise number but the array is never closed. A file that cannot be
    // parsed is left out and must not spoil the list for the others.
    testing::writeBytes(folder.path() / "3.1.toml", "title = [\n");
    std::vector<std::string> labels;
    for (const CourseTask& task : courseTasks(folder.path().string()))
        labels.push_back(task.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"2.3 Обратный отсчёт", "2.10 Второй десятый",
                                                "10.1 Десятый"}));
    // A folder that does not exist gives an empty list, not an exception.
    EXPECT_TRUE(courseTasks((folder.path() / "missing").string()).empty());
}

TEST(CourseTasks, TheExampleTasksParse) {
    for (const char* name : {"countdown", "doubling", "sum"}) {
        const Task task = readTaskFile(std::string(ZURO_EXAMPLE_TASKS) + "/" + name + "/task.toml");
        // The number in a label comes from the file name and the rest from the task's title. The
        // example files are all called task.toml, so a numbered name is passed in here.
        const auto course = courseTask("5.3.toml", task);
        ASSERT_TRUE(course);
        EXPECT_EQ(course->label, "5.3 " + task.title);
    }
}

// Runs a check to its end and returns its sheet. The check is destroyed on return, so the sheet
// must hold its own data and not refer back to it.
CheckSheet finishedSheet(const Task& task, const std::vector<std::string>& program) {
    PupilCheck run(task, program);
    while (!run.runFor(1'000'000)) {
    }
    return checkSheet(run);
}

TEST(CheckSheet, ShowsTheFirstFailingCaseWithItsBlanksVisible) {
    TaskCase passing = makeCase({"1"}, {"1", "конец "});
    passing.name = "один";
    passing.points = 2;
    TaskCase trailing = makeCase({"2"}, {"2", "конец"});
    trailing.name = "два";
    TaskCase later = makeCase({"3"}, {"9"});
    later.name = "три";
    const CheckSheet sheet = finishedSheet(Task{"Эхо", {passing, trailing, later}},
                                           cpLines({"ВВД Число?", "ВЫВ", "ПСТ конец "}));
    EXPECT_EQ(sheet.title, "Эхо");
    EXPECT_TRUE(sheet.finished);
    EXPECT_EQ(sheet.points, 2u);
    // 2 + 1 + 1: a case that sets no points counts for one.
    EXPECT_EQ(sheet.mostPoints, 4u);
    ASSERT_EQ(sheet.rows.size(), 3u);
    EXPECT_EQ(sheet.rows[0].feedback.name, "один");
    EXPECT_TRUE(sheet.rows[0].feedback.passed);
    EXPECT_FALSE(sheet.rows[1].feedback.passed);
    EXPECT_FALSE(sheet.rows[2].feedback.passed);
    // This is an index into the rows. The third case fails as well, but the sheet points to the
    // first failure.
    ASSERT_EQ(sheet.failure, 1u);
    const CaseFeedback& failure = sheet.rows[1].feedback;
    EXPECT_EQ(failure.differenceLine, 2u);
    EXPECT_EQ(failure.expected, "конец");
    // The trailing blank is drawn as a middle dot; left as a space, the two texts would look the
    // same to the pupil.
    EXPECT_EQ(failure.got, "конец·");
    EXPECT_EQ(failure.hint, "лишний пробел в конце строки");

    EXPECT_EQ(pointsLine(sheet), "ОЧКИ: 2 ИЗ 4");
    EXPECT_EQ(caseLine(sheet.rows[0]), "один — пройден — 2 ИЗ 2");
    EXPECT_EQ(caseLine(sheet.rows[1]), "два — " + failure.status + " — 0 ИЗ 1");
    // The explanation's wording is not fixed here, so it must at least not be empty; otherwise the
    // comparison below would accept a blank line in its place.
    ASSERT_FALSE(failure.explanation.empty());
    EXPECT_EQ(differenceText(sheet), "СЛУЧАЙ «два»\n" + failure.explanation +
                                         "\nНУЖНО: «конец»\nВЫШЛО: «конец·»\n"
                                         "лишний пробел в конце строки");
}

// A hidden case shows only its name and whether it passed; the difference shown is the
// next failing case's, and the hidden one cannot be replayed.
TEST(CheckSheet, AHiddenCaseShowsOnlyItsNameAndWhetherItPassed) {
    // The program adds 2, so this case gives 7 where 10 is wanted and fails, while the open one
    // below passes.
    TaskCase secret = makeCase({"5"}, {"10"});
    secret.name = "тайный";
    secret.hidden = true;
    TaskCase open = makeCase({"2"}, {"4"});
    open.name = "открытый";
    const Task task{"Удвоение", {secret, open}};
    const CheckSheet sheet = finishedSheet(task, cpLines({"ВВД Число?", "ПРИ 2", "ВЫВ"}));
    const CaseFeedback& hidden = sheet.rows[0].feedback;
    EXPECT_TRUE(hidden.withheld);
    EXPECT_FALSE(hidden.passed);
    EXPECT_EQ(hidden.name, "тайный");
    EXPECT_EQ(hidden.status, kFailedInRussian);
    // Each of these would give away part of the hidden case's answers, so they must be absent and
    // not merely empty.
    EXPECT_FALSE(hidden.expected || hidden.got || hidden.differenceLine);
    EXPECT_TRUE(hidden.explanation.empty() && hidden.hint.empty());
    EXPECT_EQ(sheet.failure, std::nullopt); // the open case passed: 2 + 2 = 4
    EXPECT_FALSE(replayable(task.cases[0]));
    EXPECT_TRUE(replayable(task.cases[1]));
}

TEST(CheckSheet, AMissingLineIsNoText) {
    const CheckSheet sheet =
        finishedSheet(Task{"Эхо", {makeCase({"1"}, {"1", "2"})}}, cpLines({"ВВД Число?", "ВЫВ"}));
    ASSERT_EQ(sheet.failure, 0u);
    const CaseFeedback& failure = sheet.rows[0].feedback;
    EXPECT_EQ(failure.differenceLine, 2u);
    EXPECT_EQ(failure.expected, "2");
    // No value, as opposed to an empty string, tells a line that was never printed from one
    // printed empty.
    EXPECT_EQ(failure.got, std::nullopt);
    EXPECT_NE(differenceText(sheet).find("НУЖНО: «2»\nВЫШЛО: " + std::string(kNoLineInRussian)),
              std::string::npos);
}

TEST(CheckSheet, WhileTheCheckRunsCasesNotRunShowOnlyTheirNames) {
    TaskCase endless = makeCase({}, {});
    endless.steps = UINT64_MAX;
    endless.seconds = 3600;
    PupilCheck check(Task{"задача", {endless, endless}}, cpLines({"НОН", "ВВХ 1"}));
    // One slice starts the first case and leaves it unfinished; the second has not been reached.
    check.runFor(0);
    const CheckSheet sheet = checkSheet(check);
    EXPECT_FALSE(sheet.finished);
    ASSERT_EQ(sheet.rows.size(), 2u);
    EXPECT_FALSE(sheet.rows[0].done);
    EXPECT_EQ(sheet.rows[0].feedback.name, "случай");
    EXPECT_TRUE(sheet.rows[0].feedback.status.empty());
    EXPECT_FALSE(sheet.failure);
    // The total counts the cases still to come, so it does not grow as the check goes on.
    EXPECT_EQ(pointsLine(sheet), "ОЧКИ: 0 ИЗ 2 · ИДЁТ ПРОВЕРКА");
    EXPECT_EQ(caseLine(sheet.rows[0]), "случай — …");
    EXPECT_EQ(differenceText(sheet), "");
}

// Stands in for the window. Time moves only when a test changes `now`, the clock is just a flag
// the test obeys, and a reported failure is closed at once, so nothing waits for a user.
class ReplayView : public LearnerView, public testing::ShownOutput {
public:
    int64_t now = 0;
    bool clockRunning = false;
    // Not owned. The session needs the view in its constructor, so this is set right afterwards,
    // and it must be set before open(), because the callbacks use it unchecked.
    LearnerSession* session = nullptr;
    int64_t nowNanoseconds() const override { return now; }
    void runClock(bool running) override { clockRunning = running; }
    void showNote(std::string_view) override {}
    void reportFailure(const std::exception&) override { session->failureClosed(); }
    void runChanged(bool) override { render(session->output()); }
    void closeWindow() override { session->closed(); }
};

// The replay draws what the case drew and gets the case's answers: its output is the
// case's output, though the session's own runs seed from elsewhere.
TEST(Replay, RunsAsTheCheckedCaseRan) {
    const std::vector<std::string> program =
        cpLines({"ВВД Сколько?", "ПЕР 1", "ЗАГ 1000", "РАЗ", "ВЫВ", "ЗАГ №1", "ВЫВ"});
    // No output is expected, so the case itself does not pass; only what it printed matters here:
    // the number drawn, then the answer -7 read back from cell 1.
    TaskCase c = makeCase({"-7"}, {});
    c.seed = 12345;
    auto checkMachine = std::make_unique<Machine>();
    const CaseResult checked = runCase(*checkMachine, program, c);
    ASSERT_EQ(checked.output.size(), 2u);

    auto machine = std::make_unique<Machine>();
    ReplayView view;
    // The session's own seed differs from the case's 12345, so a replay that ignored the case's
    // seed would draw from another sequence.
    LearnerSession session(*machine, view, [] { return 999u; });
    view.session = &session;
    session.setPace(Pace::fastest());
    session.open(program, {}, caseReplay(c));
    // Each round is one millisecond of the view's clock. The bound keeps a replay that never stops
    // from hanging the test.
    for (int i = 0; i < 100'000 && view.clockRunning; ++i) {
        view.now += 1'000'000;
        session.clockTick();
    }
    EXPECT_EQ(session.state(), RunState::Ended);
    std::vector<std::string> shown = view.outputUtf8();
    ASSERT_FALSE(shown.empty());
    shown.pop_back(); // the end message
    EXPECT_EQ(shown, checked.output);
    EXPECT_EQ(session.replayAnswersGiven(), 1u);
}

// The answer appears in the entry field a character at a time, then the panel answers; a
// pause holds the typing too.
TEST(Replay, TypesEachAnswerAsTheProgramAsks) {
    auto machine = std::make_unique<Machine>();
    ReplayView view;
    LearnerSession session(*machine, view, [] { return 1u; });
    view.session = &session;
    session.open(cpLines({"ВВД Число?", "ВЫВ", "ВВД Ещё?", "ВЫВ"}), {},
                 RunReplay{1, cpLines({"21", "-5"})});
    // Time passes on every round, but the session ticks only while it has asked for the clock, as
    // with a real timer.
    const auto runFor = [&](int64_t nanoseconds) {
        for (const int64_t until = view.now + nanoseconds; view.now < until;) {
            view.now += 1'000'000;
            if (view.clockRunning)
                session.clockTick();
        }
    };
    // Long enough to reach the first request, too short for its answer to be typed and given.
    runFor(100'000'000);
    ASSERT_EQ(session.state(), RunState::WaitingForInput);
    session.press(LearnerKey::Pause);
    // Two seconds would be ample for the first answer, so none being given shows that the pause
    // holds it.
    runFor(2'000'000'000);
    EXPECT_EQ(session.replayAnswersGiven(), 0u);
    session.press(LearnerKey::Pause);
    runFor(3'000'000'000);
    EXPECT_EQ(session.state(), RunState::Ended);
    EXPECT_EQ(session.replayAnswersGiven(), 2u);
    // Field changes and printed lines are kept in one list, so their order relative to each other
    // is checked too.
    std::vector<std::string> typing;
    for (const std::string& event : view.events)
        if (event.starts_with("entry ") || event.starts_with("append "))
            typing.push_back(event);
    // The panel empties the field as it takes an answer.
    EXPECT_EQ(typing, (std::vector<std::string>{"entry 2", "entry 21", "entry ", "append 21",
                                                "entry -", "entry -5", "entry ", "append -5",
                                                "append ДЛЯ ПРОДОЛЖЕНИЯ ШЁЛКНИ ТУТ"}));
}

} // namespace
} // namespace zuro

// The Russian feedback on a checked case: the visible blanks, the hint for each way a case
// fails, what a hidden case shows the pupil and the teacher, and the notes on a file.

#include "check.h"
#include "fake_window.h"
#include "feedback.h"
#include "machine.h"
#include "notes.h"
#include "utf8_hint.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string_view>

namespace {

using zuro::CaseResult;
using zuro::CaseStatus;
using zuro::FeedbackView;
using zuro::FileNote;
using zuro::TaskCase;

// Blanks are marked wherever they stand, not only at the ends of a line. Control characters turn
// into their visible symbols, so an escape sequence in a pupil's output cannot act on a terminal.
TEST(VisibleBlanks, ShowBlanksTabsAndControls) {
    const struct {
        // A std::string with an explicit length can hold the NUL of one row, which a plain literal
        // would end at.
        std::string line;
        std::string shown;
    } table[] = {
        {"", ""},
        {"10", "10"},
        {"10 ", "10·"},
        {" СУММА: 5", "·СУММА:·5"},
        {"a\tb", "a→b"},
        {std::string("x\0y", 3), "x␀y"},
        {"\x1B[2J", "␛[2J"},
        {"\x7F", "␡"},
    };
    for (const auto& row : table)
        EXPECT_EQ(zuro::withVisibleBlanks(row.line), row.shown) << row.line;
}

// Builds a case whose name, limits and points are fixed, because the expected texts below quote
// them. A test that needs a hidden case sets that flag itself.
TaskCase taskCase(std::vector<std::string> expected, std::vector<std::string> input = {}) {
    TaskCase one;
    one.name = "пять";
    one.input = std::move(input);
    one.output = std::move(expected);
    one.steps = 1000;
    // The fraction makes the hint show the Russian decimal comma: "2,5 с".
    one.seconds = 2.5;
    // Two points a case make the total of 4 in the submission test.
    one.points = 2;
    return one;
}

// Makes a result by hand, without a run, so a test can set any status and output it likes. Unless
// told otherwise, the program asked for no answers.
CaseResult result(CaseStatus status, std::vector<std::string> output, std::size_t asked = 0) {
    CaseResult one;
    one.status = status;
    // The count is taken before the output is moved away; afterwards the vector's size could no
    // longer be relied on.
    one.outputLines = output.size();
    one.output = std::move(output);
    one.answersAsked = asked;
    return one;
}

// Several hints can fit one failure, and the rows fix which one wins. "0" instead of "10" is a
// wrong number, but with an unused answer the hint says the program did not ask. "10" and a tab
// instead of "10" and a blank is a mix-up of the two, not an extra tab at the end. The row with
// Latin letters looks the same on both sides and differs only in its bytes.
TEST(CaseFeedback, HintsNameWhatToMend) {
    const struct {
        TaskCase task;
        CaseResult result;
        std::string hint;
    } table[] = {
        {taskCase({"10"}), result(CaseStatus::Wrong, {"10 "}), "лишний пробел в конце строки"},
        {taskCase({"10"}), result(CaseStatus::Wrong, {"10  "}), "лишние пробелы в конце строки"},
        {taskCase({"10"}), result(CaseStatus::Wrong, {"10\t"}), "лишняя табуляция в конце строки"},
        {taskCase({"10 "}), result(CaseStatus::Wrong, {"10"}), "не хватает пробела в конце строки"},
        {taskCase({"10"}), result(CaseStatus::Wrong, {" 10"}), "лишний пробел в начале строки"},
        {taskCase({"10 "}), result(CaseStatus::Wrong, {"10\t"}),
         "табуляция вместо пробела или пробел вместо табуляции"},
        {taskCase({"a b"}), result(CaseStatus::Wrong, {"a\tb"}),
         "табуляция вместо пробела или пробел вместо табуляции"},
        {taskCase({"СУММА: 5"}), result(CaseStatus::Wrong, {"СУММА :5"}),
         "пробелы стоят не там, где нужно"},
        {taskCase({"ПУСК!"}), result(CaseStatus::Wrong, {"Пуск!"}),
         "перепутаны заглавные и строчные буквы"},
        {taskCase({"ПУСК!"}), result(CaseStatus::Wrong, {"ПУCK!"}),
         "латинские буквы вместо русских"},
        {taskCase({"10"}), result(CaseStatus::Wrong, {"11"}), "число не то: нужно 10, а вышло 11"},
        {taskCase({"10"}), result(CaseStatus::Wrong, {}), "программа ничего не вывела"},
        {taskCase({"1", "2"}), result(CaseStatus::Wrong, {"1"}),
         "программа вывела меньше строк, чем нужно"},
        {taskCase({"1"}), result(CaseStatus::Wrong, {"1", "2"}), "программа вывела лишнюю строку"},
        {taskCase({"10"}, {"5"}), result(CaseStatus::Wrong, {"0"}, 0),
         "программа не спросила число"},
        {taskCase({"10"}, {"5", "6"}), result(CaseStatus::Wrong, {"0"}, 1),
         "программа спросила не все числа"},
        {taskCase({"10"}), result(CaseStatus::Steps, {}),
         "программа не остановилась за 1000 шагов"},
        {taskCase({"10"}), result(CaseStatus::Time, {}), "программа не остановилась за 2,5 с"},
        {taskCase({"10"}, {"5"}), result(CaseStatus::Input, {}, 1),
         "программа спрашивает больше чисел, чем нужно"},
        {taskCase({"ПУСК!"}), result(CaseStatus::Wrong, {"0"}), ""},
        {taskCase({"10"}), result(CaseStatus::Pass, {"10"}), ""},
    };
    for (const auto& row : table) {
        const zuro::CaseFeedback feedback =
            zuro::caseFeedback(row.task, row.result, FeedbackView::Pupil);
        // The empty hints are compared too: a passed case gets none, and neither does a number
        // where a word was wanted.
        EXPECT_EQ(feedback.hint, row.hint) << zuro::statusName(row.result.status);
        EXPECT_EQ(feedback.passed, row.result.status == CaseStatus::Pass);
        EXPECT_EQ(feedback.status, zuro::statusInRussian(row.result.status));
    }
}

TEST(CaseFeedback, ShowsTheFirstDifferenceWithBlanksVisible) {
    const zuro::CaseFeedback trailing =
        zuro::caseFeedback(taskCase({"1", "СУММА: 5"}),
                           result(CaseStatus::Wrong, {"1", "СУММА: 5 "}), FeedbackView::Pupil);
    // Lines count from 1. The first lines agree, so the difference is found in the second.
    EXPECT_EQ(trailing.differenceLine, 2u);
    EXPECT_EQ(trailing.expected, "СУММА:·5");
    EXPECT_EQ(trailing.got, "СУММА:·5·");
    EXPECT_EQ(trailing.explanation, "строка вывода 2 не такая, как нужно");

    const zuro::CaseFeedback missing = zuro::caseFeedback(
        taskCase({"1", "2"}), result(CaseStatus::Wrong, {"1"}), FeedbackView::Pupil);
    EXPECT_EQ(missing.expected, "2");
    // No value means that the program printed no such line, which differs from an empty line, an
    // empty string.
    EXPECT_EQ(missing.got, std::nullopt);
}

TEST(CaseFeedback, HiddenCaseShowsThePupilOnlyItsNameAndWhetherItPassed) {
    // The case gives an answer that the result below never asked for, so there is something to say
    // about unused answers, and the test can see who is told.
    TaskCase hidden = taskCase({"секрет 42"}, {"7"});
    hidden.hidden = true;
    CaseResult failed = result(CaseStatus::Wrong, {"секрет 41"}, 0);
    // A line number is set so that its absence from the pupil's view shows it was withheld, not
    // merely unknown.
    failed.line = 3;

    const zuro::CaseFeedback pupil = zuro::caseFeedback(hidden, failed, FeedbackView::Pupil);
    EXPECT_TRUE(pupil.withheld);
    EXPECT_EQ(pupil.name, "пять");
    EXPECT_FALSE(pupil.passed);
    // The pupil gets the general word for a failure; the exact status, "неверный вывод", would
    // already tell how the case failed.
    EXPECT_EQ(pupil.status, zuro::kFailedInRussian);
    EXPECT_EQ(pupil.differenceLine, std::nullopt);
    EXPECT_EQ(pupil.expected, std::nullopt);
    EXPECT_EQ(pupil.got, std::nullopt);
    EXPECT_EQ(pupil.programLine, std::nullopt);
    EXPECT_EQ(pupil.explanation, "");
    EXPECT_EQ(pupil.hint, "");
    EXPECT_TRUE(pupil.notes.empty()) << "the count of answers is the case's too";

    // The same case and result go in again, so every difference from the pupil's feedback comes
    // from the view alone.
    const zuro::CaseFeedback teacher = zuro::caseFeedback(hidden, failed, FeedbackView::Teacher);
    EXPECT_FALSE(teacher.withheld);
    EXPECT_EQ(teacher.status, "неверный вывод");
    EXPECT_EQ(teacher.expected, "секрет·42");
    // Both lines end in different numbers, 42 and 41, yet the unasked answer comes first as the
    // likelier cause.
    EXPECT_EQ(teacher.hint, "программа не спросила число");
    EXPECT_FALSE(teacher.notes.empty());

    // The one answer is asked for here, as a right program would do.
    const zuro::CaseFeedback passed =
        zuro::caseFeedback(hidden, result(CaseStatus::Pass, {"секрет 42"}, 1), FeedbackView::Pupil);
    EXPECT_TRUE(passed.passed);
    EXPECT_EQ(passed.status, "пройден");
}

// The explanation is chosen by the English message, full stop included, so a change of wording
// there has to be followed here. For a bad number the text between the quotes is carried over with
// its blanks made visible: 'пять ' becomes «пять·».
TEST(CaseFeedback, FailedStepsAreExplainedInRussian) {
    const struct {
        std::string message;
        std::string explanation;
    } table[] = {
        {"Division by zero.", "строка 4: деление на ноль"},
        {"Integer overflow.", "строка 4: переполнение"},
        {"Range check error.", "строка 4: нет такой ячейки или строки"},
        {"'пять ' is not a valid integer value.", "строка 4: «пять·» — не целое число"},
    };
    for (const auto& row : table) {
        CaseResult failed = result(CaseStatus::Error, {});
        failed.message = row.message;
        failed.line = 4;
        const zuro::CaseFeedback feedback =
            zuro::caseFeedback(taskCase({"1"}), failed, FeedbackView::Pupil);
        EXPECT_EQ(feedback.explanation, row.explanation);
        EXPECT_EQ(feedback.programLine, 4);
        // Only the presence of a hint is required, so its wording may change freely.
        EXPECT_FALSE(feedback.hint.empty());
    }
}

// The same program text as a pupil saves it, run as the check runs it.
CaseResult run(std::initializer_list<std::string_view> utf8Lines, const TaskCase& task) {
    const auto machine = std::make_unique<zuro::Machine>();
    // The lines are written in UTF-8 here and turned into Windows-1251 before the run.
    return zuro::runCase(*machine, zuro::testing::cpLines(utf8Lines), task);
}

// Unlike the results made by hand above, these come from real runs, so the test also covers that a
// run fills in the fields the feedback reads.
TEST(CaseFeedback, RunCasesGiveTheirHints) {
    const TaskCase doubling = taskCase({"10"}, {"5"});
    EXPECT_EQ(
        zuro::caseFeedback(doubling, run({"ЗАГ 7", "ВЫВ"}, doubling), FeedbackView::Pupil).hint,
        "программа не спросила число");
    // The loop has to stay below the question: the case gives one answer, and asking again would
    // end the run for want of answers before the 1000 steps are used up.
    EXPECT_EQ(zuro::caseFeedback(doubling, run({"ВВД Число?", "НОН", "ВВХ 1"}, doubling),
                                 FeedbackView::Pupil)
                  .hint,
              "программа не остановилась за 1000 шагов");
    const zuro::CaseFeedback input = zuro::caseFeedback(
        doubling, run({"ВВД Число?", "ВВД Ещё?", "ВЫВ"}, doubling), FeedbackView::Pupil);
    EXPECT_EQ(input.status, "не хватило ответов");
    EXPECT_EQ(input.explanation,
              "строка 2: программа спросила «Ещё?», а ответов больше нет: проверка даёт 1 ответ");
}

TEST(SubmissionFeedback, TextHoldsEveryCaseAndTheNotes) {
    zuro::Task task{"Удвоение", {taskCase({"10"}, {"5"}), taskCase({"0"}, {"0"})}};
    // taskCase() gives every case the same name, so the second is renamed to tell them apart in
    // the text.
    task.cases[1].name = "ноль";
    task.cases[1].hidden = true;
    // The results stand in the order of the task's cases. Each one asked for its single answer, so
    // no remark on unused answers gets into the text.
    zuro::SubmissionResult submission{
        "Иванов.ZUR",
        {result(CaseStatus::Wrong, {"10 "}, 1), result(CaseStatus::Wrong, {"1"}, 1)},
        {{FileNote::Kind::LongProgram, 40000, {}}}};
    // The feedback is gathered first and put into words second; the view is applied in the first
    // step, so the text writer receives no details of the hidden case to print.
    const std::string text =
        zuro::feedbackText(zuro::submissionFeedback(task, submission, FeedbackView::Pupil));
    EXPECT_EQ(text, "Задача «Удвоение»\n"
                    "Файл: Иванов.ZUR\n"
                    "Пройдено проверок: 0 из 2, 0 баллов из 4\n"
                    "Заметка: в программе 40000 строк: выполняются только первые 32 000 строк\n"
                    "\n"
                    "1. «пять»: неверный вывод (0 баллов из 2)\n"
                    "   строка вывода 1 не такая, как нужно\n"
                    "   строка вывода 1:\n"
                    "     нужно: «10»\n"
                    "     вышло: «10·»\n"
                    "   Подсказка: лишний пробел в конце строки\n"
                    "\n"
                    "2. «ноль»: не пройден (0 баллов из 2)\n");
}

TEST(FileNotes, NameWhatIsWrongWithTheFile) {
    const struct {
        std::string bytes;
        // The line count is handed in rather than taken from the bytes, so the limit can be tested
        // with a short text: the same bytes give a note at 32001 lines and none at 2.
        std::size_t lines;
        // The full list of notes is compared, so a file known by its signature must not get a
        // second note as well.
        std::vector<FileNote::Kind> kinds;
        std::string russian; // of the first note
    } table[] = {
        {"", 0, {FileNote::Kind::Empty}, "файл пустой: в нём нет программы"},
        {" \r\n\r\n", 2, {FileNote::Kind::Empty}, "файл пустой: в нём нет программы"},
        {"\x89PNG\r\n\x1A\n....",
         2,
         {FileNote::Kind::Binary},
         "это файл PNG, а не текст программы"},
        {"\xFF\xD8\xFF\xE0", 1, {FileNote::Kind::Binary}, "это файл JPEG, а не текст программы"},
        {"GIF89a..", 1, {FileNote::Kind::Binary}, "это файл GIF, а не текст программы"},
        {"PK\x03\x04....", 1, {FileNote::Kind::Binary}, "это файл ZIP, а не текст программы"},
        {"%PDF-1.4", 1, {FileNote::Kind::Binary}, "это файл PDF, а не текст программы"},
        {"\x1F\x8B\x08", 1, {FileNote::Kind::Binary}, "это файл gzip, а не текст программы"},
        {std::string("\x00\x05\x16\x07", 4),
         1,
         {FileNote::Kind::Binary},
         "в файле есть нулевые байты: это не текст программы"},
        {std::string("\xc7\xc0\xc3 5\x00", 6),
         1,
         {FileNote::Kind::Binary},
         "в файле есть нулевые байты: это не текст программы"},
        {"\xc7\xc0\xc3 5\r\n\xc2\xdb\xc2",
         32001,
         {FileNote::Kind::LongProgram},
         "в программе 32001 строка: выполняются только первые 32 000 строк"},
        {"\xc7\xc0\xc3 5\r\n\xc2\xdb\xc2", 2, {}, ""},
        {"ЗАГ 5", 1, {FileNote::Kind::Utf8}, std::string(zuro::kUtf8Warning)},
    };
    for (const auto& row : table) {
        const std::vector<FileNote> notes = zuro::notesOnFile(row.bytes, row.lines);
        std::vector<FileNote::Kind> kinds;
        for (const FileNote& note : notes)
            kinds.push_back(note.kind);
        EXPECT_EQ(kinds, row.kinds) << row.russian;
        // The row for an ordinary program has no notes, and reading the first element of an empty
        // vector would be undefined.
        if (!notes.empty()) {
            EXPECT_EQ(zuro::noteInRussian(notes[0]), row.russian);
            // The English wording is only required to exist here; the next test fixes one of its
            // texts.
            EXPECT_FALSE(zuro::noteInEnglish(notes[0]).empty());
        }
    }
}

TEST(FileNotes, LongProgramInEnglish) {
    EXPECT_EQ(zuro::noteInEnglish({FileNote::Kind::LongProgram, 40000, {}}),
              "the program has 40000 lines: only the first 32 000 lines run");
}

TEST(FileNotes, UnusedAnswers) {
    // Zero has its own wording, "ни одного числа", instead of the digit.
    EXPECT_EQ(zuro::unusedAnswersInRussian(0, 2),
              "программа не спросила ни одного числа, а проверка даёт 2 числа");
    // Once the noun has followed the first number, it is not repeated after the second.
    EXPECT_EQ(zuro::unusedAnswersInRussian(1, 5), "программа спросила 1 число, а проверка даёт 5");
    EXPECT_EQ(zuro::unusedAnswersInEnglish(1, 3),
              "the program asked for 1 of the 3 answers the case gives");
}

} // namespace

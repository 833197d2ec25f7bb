// A class checked as a teacher checks it: the submissions in Russian order, the notes on
// odd files, hidden cases in every report, and the pupils' feedback files.

#include "cp1251.h"
#include "feedback.h"
#include "feedback_files.h"
#include "report.h"
#include "run_zuro.h"
#include "russian_order.h"
#include "saved_program.h"
#include "task_file.h"
#include "temporary_folder.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <random>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using zuro::CaseStatus;
using zuro::testing::Outcome;
using zuro::testing::readBytes;
using zuro::testing::runZuroIn;
using zuro::testing::saveProgram;
using zuro::testing::TemporaryFolder;
using zuro::testing::writeBytes;

// Every name is less than its right neighbour. The list fixes that a shorter name precedes a
// longer one it begins, that digits are compared as characters and not as numbers ("10.zur" before
// "2.zur"), that Latin letters precede Russian ones, that case does not split the names into two
// groups, and that Ё stands between Е and Ж and Й after И. Letters of other alphabets, here Ω,
// come last.
TEST(RussianOrder, SortsNamesAsARussianReaderDoes) {
    // Each name comes before the next.
    const std::vector<std::string> ordered = {
        "",
        "_старое.ZUR",
        "07 Петров.zur",
        "1.zur",
        "10.zur",
        "2.zur",
        "abc.zur",
        "Bob.ZUR",
        "Абрамов.ZUR",
        "абрамова.zur",
        "Борисов.ZUR",
        "Ежов.ZUR",
        "ежова.zur",
        "Ёлкин.ZUR",
        "ёлкина.zur",
        "Жуков.ZUR",
        "Иванов.ZUR",
        "Иванов2.ZUR",
        "Иванова.ZUR",
        "Йохан.ZUR",
        "кузнецов.zur",
        "Эльф.ZUR",
        "Яковлев.ZUR",
        "Ωмега.zur",
    };
    // Writing i + 1 < size() rather than i < size() - 1 keeps the unsigned arithmetic from
    // wrapping on an empty list.
    for (std::size_t i = 0; i + 1 < ordered.size(); ++i) {
        EXPECT_TRUE(zuro::russianLess(ordered[i], ordered[i + 1]))
            << ordered[i] << " < " << ordered[i + 1];
        // The reverse must be false as well: std::sort needs a strict order, and a comparison that
        // is true both ways gives undefined behaviour.
        EXPECT_FALSE(zuro::russianLess(ordered[i + 1], ordered[i]))
            << ordered[i + 1] << " < " << ordered[i];
    }
    std::vector<std::string> shuffled = ordered;
    // The fixed seed gives the same shuffle on every run with the same standard library, so a
    // failure can be repeated.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::sort(shuffled.begin(), shuffled.end(), zuro::russianLess);
    // No two names are equivalent, so exactly one sorted result exists and the instability of
    // std::sort cannot show.
    EXPECT_EQ(shuffled, ordered);
}

// The order has to be total: names equal apart from case, or not valid UTF-8, must not compare as
// equivalent, or their places after a sort would depend on where they started.
TEST(RussianOrder, NamesThatDifferOnlyInCaseOrBadBytesStillHaveOneOrder) {
    // When the letters agree, the capital spelling goes first.
    EXPECT_TRUE(zuro::russianLess("ИВАНОВ", "иванов"));
    EXPECT_FALSE(zuro::russianLess("иванов", "ИВАНОВ"));
    EXPECT_FALSE(zuro::russianLess("иванов", "иванов"));
    // Windows-1251 bytes in a name are not UTF-8: they sort after every letter.
    EXPECT_TRUE(zuro::russianLess("Яковлев", "\xC8\xE2\xE0\xED\xEE\xE2"));
    // Invalid bytes are also ordered among themselves: the two names differ only in the last byte,
    // E0 against E1.
    EXPECT_TRUE(zuro::russianLess("\xC8\xE2\xE0", "\xC8\xE2\xE1"));
}

// The right program doubles its input: 21 gives 42 and -5 gives -10. A program that prints a
// constant 42 passes the open case and fails the hidden one, which several tests rely on. No
// points are set, and the feedback expected below counts one for each case.
constexpr const char* kTask = R"(title = "Удвоение"
steps = 1000

[[case]]
name = "открытый"
input = ["21"]
output = ["42"]

[[case]]
name = "скрытый"
hidden = true
input = ["-5"]
output = ["-10"]
)";

// GoogleTest builds a new fixture for each test, so every test starts with the task file and an
// empty class folder, and no submission passes from one test to another. A test saves its programs
// first and then calls check().
class ClassCheck : public ::testing::Test {
protected:
    void SetUp() override {
        writeBytes(folder.path() / "task.toml", kTask);
        fs::create_directory(folder.path() / "class");
    }

    void program(const std::string& name, const std::vector<std::string>& lines) {
        saveProgram(folder.path() / "class" / name, lines);
    }

    // Runs the program inside the temporary folder, so the relative paths given here come back in
    // the reports as "class/...". The list is taken by value because the fixed arguments are put
    // in front of it.
    Outcome check(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"--check", "task.toml"});
        return runZuroIn(folder.path(), arguments);
    }

    // As a member it is constructed before SetUp() writes into it and lives until the test has
    // ended.
    TemporaryFolder folder;
};

// Sorting by UTF-8 bytes would fail here: Ё has a lower code than А, so Ёлкин would come before
// Абрамов, and the small к would put кузнецов after Яковлев.
TEST_F(ClassCheck, AFolderIsCheckedInRussianOrderWhateverTheLocale) {
    // All seven files hold the same right program, so nothing but the name can decide the order.
    for (const char* name : {"Яковлев.ZUR", "кузнецов.zur", "Ёлкин.ZUR", "Абрамов.ZUR", "Ежов.ZUR",
                             "2б Смирнов.ZUR", "Zaitsev.ZUR"})
        program(name, {"ВВД Число?", "УМН 2", "ВЫВ"});
    const Outcome run = check({"--report", "json", "class"});
    const nlohmann::json report = nlohmann::json::parse(run.out);
    std::vector<std::string> files;
    for (const auto& submission : report["submissions"])
        files.push_back(submission["file"]);
    EXPECT_EQ(files,
              (std::vector<std::string>{"class/2б Смирнов.ZUR", "class/Zaitsev.ZUR",
                                        "class/Абрамов.ZUR", "class/Ежов.ZUR", "class/Ёлкин.ZUR",
                                        "class/кузнецов.zur", "class/Яковлев.ZUR"}));
}

// Each note, in every report: the text names it in English, the feedback in Russian.
TEST_F(ClassCheck, NotesOnOddFilesStandInEveryReport) {
    // The three lines put in front are counted too: 40 000 + 3 gives the 40003 in the note.
    std::vector<std::string> longProgram(40'000, "НОН");
    longProgram.insert(longProgram.begin(), {"ВВД Число?", "УМН 2", "ВЫВ"});
    program("long.ZUR", longProgram);
    writeBytes(folder.path() / "class" / "empty.ZUR", "");
    writeBytes(folder.path() / "class" / "picture.ZUR", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR");
    // The length is given because the bytes start with NUL: a string made from the bare literal
    // would end there and be empty.
    writeBytes(folder.path() / "class" / "._resource.ZUR", std::string("\0\x05\x16\x07\0\0", 6));
    // It prints 42 without asking, so the one answer of each case stays unused.
    program("silent.ZUR", {"ЗАГ 42", "ВЫВ"});
    writeBytes(folder.path() / "class" / "answer.txt", "ЗАГ 42");
    // The pieces are searched for as substrings, so the same wording must stand unbroken in all
    // five formats, while the quotes a format puts around it do not matter.
    const struct {
        const char* text;
    } notes[] = {
        {"the program has 40003 lines: only the first 32 000 lines run"},
        {"the file is empty: it holds no program"},
        {"the file is a PNG file, not a program text"},
        {"the file holds NUL bytes: it is not a program text"},
        {"the program asked for 0 of the 1 answer the case gives"},
        {"class/answer.txt"},
    };
    for (const char* format : {"text", "json", "junit", "tap", "csv"}) {
        const Outcome run = check({"--report", format, "class"});
        // The exit status comes from the results and does not change with the format; a class in
        // which one pupil fails gives 5 in the feedback test too.
        EXPECT_EQ(run.status, 5) << format;
        for (const auto& note : notes)
            EXPECT_NE(run.out.find(note.text), std::string::npos) << format << ": " << note.text;
    }
    EXPECT_NE(check({"class"}).out.find("\n1 entry of the folders is not a .ZUR file and was not "
                                        "checked: class/answer.txt\n"),
              std::string::npos);
    // The line breaks on both sides show that the entry is a whole CSV row, ended by CR LF.
    EXPECT_NE(check({"--report", "csv", "class"}).out.find("\r\nnot checked,class/answer.txt\r\n"),
              std::string::npos);
    const nlohmann::json report = nlohmann::json::parse(check({"--report", "json", "class"}).out);
    // The comparison is with the whole array: the odd .ZUR files, "._resource.ZUR" among them,
    // count as submissions and must not be listed here.
    EXPECT_EQ(report["other_files"], nlohmann::json::array({"class/answer.txt"}));
}

// The reports are the teacher's: a hidden case shows all it holds there, marked hidden.
TEST_F(ClassCheck, HiddenCasesShowEverythingInEveryReport) {
    // Tripling fails both cases: 21 gives 63 instead of 42, and -5 gives -15 instead of -10.
    program("wrong.ZUR", {"ВВД Число?", "УМН 3", "ВЫВ"});
    // The JSON row has no pieces because that report is parsed below and checked by value, free of
    // its spacing and key order.
    const struct {
        const char* format;
        std::vector<std::string> pieces;
    } table[] = {
        {"text",
         {"2 скрытый (hidden)", "case 2 \"скрытый\": wrong\n  output line 1: expected \"-10\", "
                                "got \"-15\""}},
        {"json", {}},
        {"junit",
         {"name=\"скрытый\"", "<property name=\"hidden\" value=\"true\"/>", "expected:\n-10\n"}},
        {"tap", {"status: wrong\n  hidden: true", "expected:\n    - \"-10\""}},
        {"csv", {"2,скрытый,0,1,yes\r\n", "1,открытый,0,1,no\r\n"}},
    };
    for (const auto& row : table) {
        const Outcome run = check({"--report", row.format, "class"});
        for (const std::string& piece : row.pieces)
            EXPECT_NE(run.out.find(piece), std::string::npos) << row.format << ": " << piece << "\n"
                                                              << run.out;
    }
    const nlohmann::json report = nlohmann::json::parse(check({"--report", "json", "class"}).out);
    // The array counts from 0 and keeps the task's order, so index 1 is the case the text report
    // numbers 2.
    const nlohmann::json& hidden = report["submissions"][0]["cases"][1];
    EXPECT_EQ(hidden["hidden"], true);
    EXPECT_EQ(hidden["expected"], nlohmann::json::array({"-10"}));
    EXPECT_EQ(hidden["output"], nlohmann::json::array({"-15"}));
    // An open case carries the flag as false rather than leaving it out.
    EXPECT_EQ(report["submissions"][0]["cases"][0]["hidden"], false);
    // Comparing the whole object makes the test fail on an added key as well as on a missing or
    // changed one.
    EXPECT_EQ(report["cases"][1],
              (nlohmann::json{{"name", "скрытый"}, {"hidden", true}, {"passed", 0}, {"total", 1}}));
}

// The first program passes both cases, the constant 42 passes only the open one, and the tripling
// passes neither: 2 of 3 and 1 of 3.
TEST_F(ClassCheck, TextAndCsvReportsEndWithThePassesPerCase) {
    program("a.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    program("b.ZUR", {"ЗАГ 42", "ВЫВ"});
    program("c.ZUR", {"ВВД Число?", "УМН 3", "ВЫВ"});
    const Outcome text = check({"class"});
    // The columns are padded by letters, not bytes: "скрытый" is one letter shorter than
    // "открытый" and gets one more blank, where counting UTF-8 bytes would add two.
    EXPECT_TRUE(text.out.ends_with("\nPassed per case:\n"
                                   "  1  открытый  2 of 3\n"
                                   "  2  скрытый   1 of 3\n"))
        << text.out;
    const Outcome csv = check({"--report", "csv", "class"});
    // The empty row parts this second table, with its own header, from the submissions above it.
    EXPECT_TRUE(csv.out.ends_with("\r\n\r\ncase,name,passed,submissions,hidden\r\n"
                                  "1,открытый,2,3,no\r\n"
                                  "2,скрытый,1,3,yes\r\n"))
        << csv.out;
}

TEST_F(ClassCheck, FeedbackFilesHoldThePupilsView) {
    // The extra addition spoils both cases: 21 * 2 + 1 is 43, and -5 * 2 + 1 is -9.
    program("Иванов.ZUR", {"ВВД Число?", "УМН 2", "ПРИ 1", "ВЫВ"});
    program("Петров.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    const Outcome run = check({"--feedback", "отзывы", "class"});
    EXPECT_EQ(run.status, 5);
    EXPECT_EQ(run.err, "");
    // SetUp() does not make this folder, so the run itself has to create it.
    const fs::path out = folder.path() / "отзывы";
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(out))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no specified order, so they are sorted before the
    // comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Иванов.txt", "Петров.txt"}));
    // The whole file is compared, which also proves what is absent: for the hidden case neither
    // the input nor the expected -10 nor the printed -9 appears.
    EXPECT_EQ(readBytes(out / "Иванов.txt"), "Задача «Удвоение»\n"
                                             "Файл: class/Иванов.ZUR\n"
                                             "Пройдено проверок: 0 из 2, 0 баллов из 2\n"
                                             "\n"
                                             "1. «открытый»: неверный вывод (0 баллов из 1)\n"
                                             "   строка вывода 1 не такая, как нужно\n"
                                             "   строка вывода 1:\n"
                                             "     нужно: «42»\n"
                                             "     вышло: «43»\n"
                                             "   Подсказка: число не то: нужно 42, а вышло 43\n"
                                             "\n"
                                             "2. «скрытый»: не пройден (0 баллов из 1)\n");
    // The word for points changes with the number: "2 балла" here, "0 баллов" above.
    EXPECT_NE(readBytes(out / "Петров.txt").find("Пройдено проверок: 2 из 2, 2 балла из 2"),
              std::string::npos);
}

TEST_F(ClassCheck, FeedbackIsNeverWrittenThroughALink) {
    program("Иванов.ZUR", {"ВВД Число?", "УМН 2", "ВЫВ"});
    fs::create_directory(folder.path() / "out");
    writeBytes(folder.path() / "kept.txt", "kept");
    // The link has the very name the feedback for Иванов.ZUR would take and leads out of the
    // feedback folder.
    fs::create_symlink(folder.path() / "kept.txt", folder.path() / "out" / "Иванов.txt");
    const Outcome run = check({"--feedback", "out", "class"});
    // The program is right in both cases, so the status reports the failed write and not a failed
    // check.
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("cannot write"), std::string::npos) << run.err;
    // The target must not even be emptied, which opening it for writing could do before any error.
    EXPECT_EQ(readBytes(folder.path() / "kept.txt"), "kept");
}

TEST(FeedbackFileNames, AreSafeAndNeverRepeat) {
    // Names are matched without regard to case, so "иванов" becomes number 3 after two "Иванов"
    // but keeps its own spelling. Only a .ZUR ending is removed: "notes.txt" gives
    // "notes.txt.txt". A leading dot or dash and the Windows device name CON get an underscore in
    // front, and each unusable character or invalid byte becomes one underscore. With nothing left
    // before .ZUR the name is "submission".
    const struct {
        const char* submission;
        const char* name;
    } table[] = {
        {"7а/Иванов.ZUR", "Иванов.txt"},
        {"7б/Иванов.ZUR", "Иванов (2).txt"},
        {"7в/иванов.zur", "иванов (3).txt"},
        {"Петров.zur", "Петров.txt"},
        {"class/._Петров.ZUR", "_._Петров.txt"},
        {"class/.hidden.ZUR", "_.hidden.txt"},
        {"class/a:b*c?.ZUR", "a_b_c_.txt"},
        {"class/CON.ZUR", "_CON.txt"},
        {"class/-rf.ZUR", "_-rf.txt"},
        {"class/\xC8\xE2\xE0\xED\xEE\xE2.ZUR", "______.txt"},
        {"class/line\nbreak.ZUR", "line_break.txt"},
        {"class/.ZUR", "submission.txt"},
        {"class/", "class.txt"},
        {"class/notes.txt", "notes.txt.txt"},
    };
    std::vector<std::string> submissions;
    for (const auto& row : table)
        submissions.emplace_back(row.submission);
    // All submissions go in one call, because the numbers in parentheses depend on the names given
    // out earlier in the list.
    const std::vector<std::string> names = zuro::feedbackFileNames(submissions);
    // This has to stop the test on a mismatch, since the loop below uses the same index for the
    // table.
    ASSERT_EQ(names.size(), std::size(table));
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], table[i].name) << table[i].submission;

    // Common file systems allow 255 bytes in a name. The 300 letters alone exceed that, so the cut
    // falls among them and the Russian letters are lost.
    const std::vector<std::string> longName =
        zuro::feedbackFileNames({"class/" + std::string(300, 'a') + "яяя.ZUR"});
    EXPECT_LE(longName[0].size(), 255u);
    EXPECT_TRUE(longName[0].ends_with("a.txt")) << longName[0];
    // Here the name is 199 + 3 * 2 = 205 bytes, and the first я takes bytes 200 and 201. The
    // result keeps 199, so a letter that does not fit is dropped whole.
    const std::vector<std::string> cyrillic =
        zuro::feedbackFileNames({"class/" + std::string(199, 'a') + "яяя.ZUR"});
    EXPECT_EQ(cyrillic[0], std::string(199, 'a') + ".txt") << "cut between letters, not inside one";
}

} // namespace

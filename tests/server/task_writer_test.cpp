// The pupil's copy of a task that the class server hands out: written as TOML and read
// back, it is the task without its hidden cases.
#include "task_writer.h"

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Holds references into c, so c must outlive the tuple. A setting left out of this list is
// compared by none of the tests here.
auto fields(const zuro::TaskCase& c) {
    return std::tie(c.name, c.input, c.output, c.steps, c.seconds, c.comparison, c.seed, c.points,
                    c.hidden);
}

// Compares the title and the cases in their order. ASSERT_EQ leaves only this helper when the
// counts differ, which keeps the loop from indexing past the shorter list.
void expectSameTask(const zuro::Task& written, const zuro::Task& expected) {
    EXPECT_EQ(written.title, expected.title);
    ASSERT_EQ(written.cases.size(), expected.cases.size());
    for (std::size_t i = 0; i < expected.cases.size(); ++i)
        EXPECT_TRUE(fields(written.cases[i]) == fields(expected.cases[i]))
            << "case " << expected.cases[i].name;
}

// Every setting away from its default somewhere, and lines a careless writer would break.
constexpr std::string_view kTask = R"(title = "Кавычки \" и \\ в заголовке"
steps = 500
seconds = 0.05
compare = "trim"
seed = 4294967295

[[case]]
name = "обычный"
input = ["1", "-5", "$1F", ""]
output = ["СУММА: \"5\"", "tab\there", "\\", "'одинарные'", "'''", ""]

[[case]]
name = "скрытый"
hidden = true
points = 7
input = ["42"]
output = ["ОТВЕТ 42"]

[[case]]
name = "свои пределы"
steps = 9223372036854775807
seconds = 0.1
compare = "exact"
seed = 0
points = 0
output = []

[[case]]
name = "без времени"
seconds = 0
hidden = false
output = ["   "]
)";

// The first parse is the expected value, so the written text may be laid out differently from
// kTask as long as it means the same.
TEST(TaskWriter, WrittenAndReadBackTheTaskIsTheSame) {
    const zuro::Task task = zuro::parseTask(kTask, "task.toml");
    expectSameTask(zuro::parseTask(zuro::taskFileText(task), "copy.toml"), task);
}

TEST(TaskWriter, ThePupilsCopyReadBackHoldsEveryCaseButTheHiddenOne) {
    const zuro::Task task = zuro::parseTask(kTask, "task.toml");
    const std::string text = zuro::taskFileText(zuro::pupilsCopy(task));
    zuro::Task expected = task;
    // Index 1 is «скрытый», the one case with hidden = true; «без времени» says hidden = false and
    // must stay.
    expected.cases.erase(expected.cases.begin() + 1);
    expectSameTask(zuro::parseTask(text, "copy.toml"), expected);
    // Searching the raw text also finds a hidden answer or name that the parser would pass over,
    // in a comment for instance.
    EXPECT_EQ(text.find("ОТВЕТ 42"), std::string::npos);
    EXPECT_EQ(text.find("скрытый"), std::string::npos);
}

// Each name is a folder of the examples; the trace puts it into a failure's message.
TEST(TaskWriter, TheExampleTasksComeBackTheSame) {
    for (const char* name : {"countdown", "doubling", "sum"}) {
        SCOPED_TRACE(name);
        const zuro::Task task =
            zuro::readTaskFile(std::string(ZURO_EXAMPLE_TASKS) + "/" + name + "/task.toml");
        expectSameTask(zuro::parseTask(zuro::taskFileText(task), "copy.toml"), task);
    }
}

} // namespace

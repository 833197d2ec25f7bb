// The task-file reader on arbitrary bytes, up to 100 KB, where deep nesting lies: a text is
// either a task or a list of problems, each at a line of the text; a task no pupil could
// pass is refused; a task's cases then run on a small program that answers with what it
// reads, and every report is written, the JSON one read back, none with a raw control
// character outside JSON's escapes.

#include "check.h"
#include "cp1251.h"
#include "error.h"
#include "integer_text.h"
#include "machine.h"
#include "report.h"
#include "task_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

// Reads an answer, prints it, and prints a line of its own: answers, output and a rejected
// answer all reach the reports.
const std::vector<std::string> kProgram = {zuro::utf8ToCp1251("ВВД Число?"),
                                           zuro::utf8ToCp1251("ВЫВ"),
                                           zuro::utf8ToCp1251("ПСТ <&\"конец\">")};

// Only so much of each case is run, so that one input stays quick.
constexpr std::size_t kCasesRun = 8;
constexpr uint64_t kStepsRun = 100;
constexpr double kSecondsRun = 0.01;

bool readsAsAnInteger(std::string_view text) {
    try {
        zuro::textToInteger(text);
        return true;
    } catch (const zuro::ZuroError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;

    zuro::Task task;
    try {
        task = zuro::parseTask(text, "fuzz.toml");
    } catch (const zuro::TaskFileError& error) {
        if (error.problems().empty())
            fail("a task file was refused without a problem");
        int previous = 0;
        for (const auto& problem : error.problems()) {
            if (problem.line < 1 || problem.line > lines)
                fail("a problem outside the text's lines");
            if (problem.line < previous)
                fail("problems out of line order");
            if (problem.message.empty())
                fail("a problem without a message");
            previous = problem.line;
        }
        return 0;
    }

    if (task.cases.empty())
        fail("a task without cases was accepted");
    std::set<std::string> names;
    for (const zuro::TaskCase& c : task.cases) {
        if (!(c.seconds >= 0))
            fail("a case with a negative or undefined time limit");
        if (c.steps == 0)
            fail("a case with a step limit of 0 was accepted");
        if (c.name.empty() || !names.insert(c.name).second)
            fail("an empty or repeated case name was accepted");
        for (const std::string& answer : c.input)
            if (!answer.empty() && !readsAsAnInteger(zuro::utf8ToCp1251(answer)))
                fail("an answer the language refuses was accepted");
    }

    task.cases.resize(std::min(task.cases.size(), kCasesRun));
    for (zuro::TaskCase& c : task.cases) {
        c.steps = std::min(c.steps, kStepsRun);
        c.seconds = std::min(c.seconds, kSecondsRun);
    }
    static const auto machine = std::make_unique<zuro::Machine>();
    static zuro::Watchdog watchdog(1);
    zuro::SubmissionResult submission{"fuzz.ZUR", {}, {}};
    for (const zuro::TaskCase& c : task.cases) {
        zuro::CaseResult result = zuro::runCase(*machine, kProgram, c, watchdog.slot(0));
        if (result.steps > c.steps)
            fail("a case ran past its step limit");
        submission.cases.push_back(std::move(result));
    }
    const std::vector<zuro::SubmissionResult> submissions = {submission};

    for (const auto format :
         {zuro::ReportFormat::Text, zuro::ReportFormat::Json, zuro::ReportFormat::JUnit,
          zuro::ReportFormat::Tap, zuro::ReportFormat::Csv}) {
        std::ostringstream out;
        zuro::writeReport(out, format, task, submissions);
        const std::string report = out.str();
        if (report.empty())
            fail("an empty report");
        const bool tableOrTap =
            format == zuro::ReportFormat::Text || format == zuro::ReportFormat::Tap;
        if (tableOrTap && std::any_of(report.begin(), report.end(), [](char c) {
                const auto byte = static_cast<unsigned char>(c);
                return (byte < 0x20 && c != '\n') || byte == 0x7F;
            }))
            fail("a raw control character in the text or TAP report");
        if (format == zuro::ReportFormat::Json) {
            const auto json = nlohmann::json::parse(report, nullptr, false);
            if (json.is_discarded() || json["submissions"][0]["cases"].size() != task.cases.size())
                fail("the JSON report does not read back");
        }
    }
    return 0;
}

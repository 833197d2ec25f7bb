/*
 * Grades a hand-in by running the cases of its task on a machine borrowed from a fixed pool, and
 * turns results into JSON and back. The program text is converted and split before a machine is
 * taken, so the machine is held only while cases run. One index picks both the machine and its
 * watchdog slot, so hand-ins graded at the same time share neither. The list of free indices is
 * guarded by one mutex.
 */
#include "grader.h"

#include "cp1251.h"
#include "machine.h"
#include "notes.h"
#include "program_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zuro::server {

// A count of 0 is raised to 1, since with an empty pool takeMachine would wait for ever.
Grader::Grader(unsigned machines) : watchdog_(std::max(machines, 1u)) {
    for (std::size_t i = 0; i < std::max(machines, 1u); ++i) {
        machines_.push_back(std::make_unique<Machine>());
        free_.push_back(i);
    }
}

Grader::~Grader() = default;

// Blocks until an index is free; the caller then holds it until giveBack. The index returned last
// goes out first.
std::size_t Grader::takeMachine() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [&] { return !free_.empty(); });
    const std::size_t machine = free_.back();
    free_.pop_back();
    return machine;
}

void Grader::giveBack(std::size_t machine) {
    {
        const std::lock_guard lock(mutex_);
        free_.push_back(machine);
    }
    freed_.notify_one();
}

SubmissionResult Grader::grade(const Task& task, std::string_view program) {
    // The page sends Unicode; program lines are Windows-1251, as the editor saves them.
    const std::string bytes = utf8ToCp1251(normaliseLineBreaks(program));
    const std::vector<std::string> lines = programLines(bytes);
    SubmissionResult result;
    result.notes = notesOnFile(bytes, lines.size());
    const std::size_t machine = takeMachine();
    try {
        for (const TaskCase& taskCase : task.cases)
            result.cases.push_back(
                runCase(*machines_[machine], lines, taskCase, watchdog_.slot(machine)));
    } catch (...) {
        // Without this, an exception from a case would take the machine out of the pool for good.
        giveBack(machine);
        throw;
    }
    giveBack(machine);
    return result;
}

// The message and line keys are written only when set, and resultFromJson tests for them before
// reading. Bytes that are not valid UTF-8 become replacement characters instead of making dump
// throw.
std::string resultToJson(const SubmissionResult& result) {
    nlohmann::json cases = nlohmann::json::array();
    for (const CaseResult& c : result.cases) {
        nlohmann::json entry = {
            {"status", statusName(c.status)}, {"steps", c.steps},
            {"seconds", c.seconds},           {"output", c.output},
            {"outputLines", c.outputLines},   {"nonBlankLinesCut", c.nonBlankLinesCut}};
        if (c.message)
            entry["message"] = *c.message;
        if (c.line)
            entry["line"] = *c.line;
        entry["answersAsked"] = c.answersAsked;
        entry["prompt"] = c.prompt;
        cases.push_back(std::move(entry));
    }
    nlohmann::json notes = nlohmann::json::array();
    for (const FileNote& note : result.notes)
        notes.push_back({{"kind", static_cast<int>(note.kind)},
                         {"lines", note.lines},
                         {"format", note.format}});
    return nlohmann::json{{"file", result.file}, {"cases", cases}, {"notes", notes}}.dump(
        -1, ' ', false, nlohmann::json::error_handler_t::replace);
}

SubmissionResult resultFromJson(const std::string& json) {
    // Statuses are stored by name and matched through this list, so a new status has to be added
    // here too; a name not found leaves the case's default status.
    static constexpr CaseStatus kStatuses[] = {
        CaseStatus::Pass, CaseStatus::Wrong, CaseStatus::Error,     CaseStatus::Steps,
        CaseStatus::Time, CaseStatus::Input, CaseStatus::Unreadable};
    const nlohmann::json parsed = nlohmann::json::parse(json);
    SubmissionResult result;
    result.file = parsed.at("file");
    for (const nlohmann::json& entry : parsed.at("cases")) {
        CaseResult c;
        const std::string status = entry.at("status");
        for (const CaseStatus candidate : kStatuses)
            if (statusName(candidate) == status)
                c.status = candidate;
        c.steps = entry.at("steps");
        c.seconds = entry.at("seconds");
        c.output = entry.at("output").get<std::vector<std::string>>();
        c.outputLines = entry.at("outputLines");
        c.nonBlankLinesCut = entry.at("nonBlankLinesCut");
        if (entry.contains("message"))
            c.message = entry["message"].get<std::string>();
        if (entry.contains("line"))
            c.line = entry["line"].get<int32_t>();
        c.answersAsked = entry.at("answersAsked");
        c.prompt = entry.at("prompt");
        result.cases.push_back(std::move(c));
    }
    // Note kinds are stored as numbers, so renumbering FileNote::Kind would change the meaning of
    // results already kept.
    for (const nlohmann::json& entry : parsed.at("notes"))
        result.notes.push_back({static_cast<FileNote::Kind>(entry.at("kind").get<int>()),
                                entry.at("lines"), entry.at("format")});
    return result;
}

} // namespace zuro::server

// The page's way into the interpreter: a few C functions the page's module calls. The run
// window's behaviour is the learner session the desktop's run window has; the page only
// shows what it says. Texts cross as UTF-8; inside, the core keeps Windows-1251 bytes as on
// the desktop. Failures never cross as exceptions: they reach the page as the error box's
// text.

#include "check_sheet.h"
#include "cp1251.h"
#include "error.h"
#include "learner_session.h"
#include "machine.h"
#include "program_file.h"
#include "pupil_check.h"
#include "run_view_facts.h"
#include "task_file.h"

#include <emscripten/emscripten.h>
#include <sys/stat.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The run window as the page shows it: what the session asks of the window waits here, and
// the page reads it, with the run's output, after each call and mirrors it in its elements.
class PageView final : public zuro::LearnerView {
public:
    int64_t nowNanoseconds() const override {
        return static_cast<int64_t>(emscripten_get_now() * 1e6);
    }
    void runClock(bool running) override { clockRunning_ = running; }
    void showNote(std::string_view text) override { note_ = text; }
    void reportFailure(const std::exception& failure) override {
        const auto* zuroFailure = dynamic_cast<const zuro::ZuroError*>(&failure);
        failure_ = zuro::errorBoxText(zuroFailure ? zuroFailure->message() : failure.what());
    }
    void runChanged(bool atOnce) override { changedAtOnce_ = changedAtOnce_ || atOnce; }
    void closeWindow() override { closeAsked_ = true; }

    bool clockRunning() const { return clockRunning_; }
    const std::string& note() const { return note_; }

    // What waits for the page: a failure to box, a close, a machine view to follow at once.
    std::string takeFailure() { return std::exchange(failure_, {}); }
    bool takeCloseAsked() { return std::exchange(closeAsked_, false); }
    bool takeChangedAtOnce() { return std::exchange(changedAtOnce_, false); }

private:
    bool clockRunning_ = false;
    std::string note_;
    std::string failure_;
    bool closeAsked_ = false;
    bool changedAtOnce_ = false;
};

// The page's machine, its run window and the learner session between them; they live as
// long as the page.
struct Page {
    zuro::Machine machine;
    PageView view;
    std::optional<uint32_t> fixedSeed;
    zuro::LearnerSession session{machine, view,
                                 [this] { return fixedSeed ? *fixedSeed : zuro::clockSeed(); }};
    // How far the page's output area has followed the run's.
    zuro::RunOutput::Mark shownOutput;

    // The pupil's check: the task F6 checks against, the check going on or done, and the
    // case the next opening of the run window replays.
    std::optional<zuro::Task> task;
    std::unique_ptr<zuro::PupilCheck> check;
    std::optional<std::size_t> replayNext;
};

Page& page() {
    static Page* instance = new Page;
    return *instance;
}

// The text a call hands back; valid until the next call that returns one.
const char* handBack(std::string text) {
    static std::string held;
    held = std::move(text);
    return held.c_str();
}

// A JSON string of UTF-8 text.
void appendJsonUtf8(std::string& json, std::string_view utf8) {
    json += '"';
    for (const char byte : utf8) {
        const auto code = static_cast<unsigned char>(byte);
        if (byte == '"' || byte == '\\') {
            json += '\\';
            json += byte;
        } else if (code < 0x20) {
            static const char hex[] = "0123456789abcdef";
            json += "\\u00";
            json += hex[code >> 4];
            json += hex[code & 15];
        } else {
            json += byte;
        }
    }
    json += '"';
}

void appendField(std::string& json, std::string_view name, const std::string& value) {
    json += json.size() > 1 ? ",\"" : "\"";
    json += name;
    json += "\":";
    json += value;
}

std::string jsonBool(bool value) {
    return value ? "true" : "false";
}

// A place or an offset on the page, as CSS takes it.
std::string jsonPlace(int left, int top) {
    std::string json = "{";
    appendField(json, "left", std::to_string(left));
    appendField(json, "top", std::to_string(top));
    return json + "}";
}

std::string jsonUtf8(std::string_view utf8) {
    std::string json;
    appendJsonUtf8(json, utf8);
    return json;
}

// A JSON string of Windows-1251 bytes.
std::string jsonText(std::string_view cp1251) {
    return jsonUtf8(zuro::cp1251ToUtf8(cp1251));
}

// The editor's lines as the page sends them: UTF-8, "\n" between them.
std::vector<std::string> splitLines(std::string_view utf8, int count) {
    std::vector<std::string> lines;
    lines.reserve(static_cast<std::size_t>(count));
    std::size_t start = 0;
    for (int i = 0; i < count; ++i) {
        start = std::min(start, utf8.size()); // fewer lines than counted read as empty ones
        const std::size_t end = std::min(utf8.find('\n', start), utf8.size());
        lines.push_back(zuro::utf8ToCp1251(utf8.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

std::string failureOnly(std::string failure) {
    std::string json = "{";
    appendField(json, "failure", jsonUtf8(failure));
    return json + "}";
}

constexpr const char* kProgramFile = "/program";
// Where the course's task files are built into the module's file system.
constexpr const char* kCourseTasks = "/tasks";

// The check window's sheet: the task, the points, each case's row and the first failing
// case's difference, as the desktop's check window shows them.
std::string sheetJson(const zuro::CheckSheet& sheet) {
    std::string json = "{";
    appendField(json, "title", jsonUtf8(sheet.title));
    appendField(json, "points", std::to_string(sheet.points));
    appendField(json, "mostPoints", std::to_string(sheet.mostPoints));
    appendField(json, "finished", jsonBool(sheet.finished));
    appendField(json, "pointsLine", jsonUtf8(zuro::pointsLine(sheet)));
    appendField(json, "difference", jsonUtf8(zuro::differenceText(sheet)));
    appendField(json, "failure", sheet.failure ? std::to_string(*sheet.failure) : "null");
    std::string rows = "[";
    for (const zuro::CheckSheet::Row& row : sheet.rows) {
        std::string item = "{";
        appendField(item, "line", jsonUtf8(zuro::caseLine(row)));
        appendField(item, "done", jsonBool(row.done));
        appendField(item, "passed", jsonBool(row.feedback.passed));
        rows += (rows.size() > 1 ? "," : "") + item + "}";
    }
    appendField(json, "rows", rows + "]");
    return json + "}";
}

// Makes the task that `read` gives the chosen one; the failure's message, empty when none.
template <typename Read> std::string chooseTask(const std::string& file, Read read) {
    try {
        page().task = read();
        return {};
    } catch (const zuro::TaskFileError& error) {
        return zuro::taskFileProblems(error, file);
    }
}

// The page's capacity: the browser's text area lays out its whole text at once, at about a
// second a megabyte, and a larger file would hold the page that long.
constexpr std::size_t kPageCapacity = 2u * 1024 * 1024;

// How many lines the editor displays: the page counts them only when a run reaches beyond
// the store.
EM_JS(int, zuro_page_line_count, (), { return Module.countDisplayedLines(); });

// Rows of two numbers, a cell and its value or a line and its visits, as [[a,b],...].
template <typename Rows> std::string jsonPairs(const Rows& rows) {
    std::string json = "[";
    for (const auto& [first, second] : rows)
        json += (json.size() > 1 ? ",[" : "[") + std::to_string(first) + "," +
                std::to_string(second) + "]";
    return json + "]";
}

} // namespace

extern "C" {

// "РАЗ" draws from this seed at every run start instead of the clock's, so that a run can
// be repeated; mixed as zuro-run --seed mixes it, so that both draw the same numbers.
EMSCRIPTEN_KEEPALIVE void zuro_set_seed(uint32_t seed) {
    page().fixedSeed = zuro::mixedSeed(seed);
}

// The run window opened on the editor's displayed lines (UTF-8, "\n" between them, `count`
// lines): a new run; or the replay of a checked case that zuro_check_replay() armed, on the
// lines it was checked on. With `more`, the editor displays more lines than these, which
// fill the store.
EMSCRIPTEN_KEEPALIVE void zuro_open(const char* lines, int count, int more) {
    Page& shown = page();
    if (const auto replayed = std::exchange(shown.replayNext, std::nullopt)) {
        shown.session.open(shown.check->program(), {},
                           zuro::caseReplay(shown.check->task().cases[*replayed]));
        return;
    }
    shown.session.open(splitLines(lines, count),
                       more ? zuro::LineCount([] { return zuro_page_line_count(); })
                            : zuro::LineCount());
}

EMSCRIPTEN_KEEPALIVE int zuro_store_lines() {
    return zuro::kStoreLines;
}

EMSCRIPTEN_KEEPALIVE int zuro_page_capacity() {
    return static_cast<int>(kPageCapacity);
}

// The page's timer, while the view's clock runs.
EMSCRIPTEN_KEEPALIVE void zuro_clock_tick() {
    page().session.clockTick();
}

// What the page shows as the desktop does, read once at start, as JSON: the editor's first
// place, the machine view's captions, row limit and refresh, the run's keys by their
// KeyboardEvent.key names with the number zuro_press() takes for each, and the run window's
// offset from the editor.
EMSCRIPTEN_KEEPALIVE const char* zuro_view_facts() {
    using zuro::MachineViewTexts;
    std::string captions = "{";
    appendField(captions, "cellsHeading", jsonUtf8(MachineViewTexts::kCellsHeading));
    appendField(captions, "linesHeading", jsonUtf8(MachineViewTexts::kLinesHeading));
    appendField(captions, "counter", jsonUtf8(MachineViewTexts::kCounter));
    appendField(captions, "accumulator", jsonUtf8(MachineViewTexts::kAccumulator));
    appendField(captions, "steps", jsonUtf8(MachineViewTexts::kSteps));
    appendField(captions, "pace", jsonUtf8(MachineViewTexts::kPace));
    appendField(captions, "paused", jsonUtf8(MachineViewTexts::kPaused));
    appendField(captions, "cellRow", jsonUtf8(MachineViewTexts::kCellRow));
    appendField(captions, "lineRow", jsonUtf8(MachineViewTexts::kLineRow));
    appendField(captions, "moreRows", jsonUtf8(MachineViewTexts::kMoreRows));
    std::string keys = "{";
    for (const zuro::LearnerKeyName& entry : zuro::kLearnerKeyNames) {
        std::string key = "{";
        appendField(key, "key", std::to_string(static_cast<int>(entry.key)));
        appendField(key, "shiftSelects", jsonBool(entry.shiftSelects));
        appendField(keys, entry.name, key + "}");
    }
    std::string json = "{";
    appendField(json, "editorPlace",
                jsonPlace(zuro::kEditorDesignPlace.left, zuro::kEditorDesignPlace.top));
    appendField(json, "captions", captions + "}");
    appendField(json, "listRows", std::to_string(MachineViewTexts::kListRows));
    appendField(json, "machineRefreshMilliseconds",
                std::to_string(zuro::kMachineViewRefreshMilliseconds));
    appendField(json, "keys", keys + "}");
    appendField(json, "runWindowOffset",
                jsonPlace(zuro::kRunWindowOffset.right, zuro::kRunWindowOffset.down));
    return handBack(json + "}");
}

// One of the run's keys, by the number zuro_view_facts() gives it; false when it is none of
// the run's now.
EMSCRIPTEN_KEEPALIVE int zuro_press(int key) {
    if (key < 0 || key > static_cast<int>(zuro::LearnerKey::Close))
        return 0;
    return page().session.press(static_cast<zuro::LearnerKey>(key));
}

// The click on "ДА" with the entry field's text.
EMSCRIPTEN_KEEPALIVE void zuro_answer(const char* entry) {
    page().session.entryTyped(zuro::utf8ToCp1251(entry));
    page().session.answer();
}

EMSCRIPTEN_KEEPALIVE void zuro_output_clicked() {
    page().session.outputClicked();
}

EMSCRIPTEN_KEEPALIVE void zuro_closed() {
    page().session.closed();
}

EMSCRIPTEN_KEEPALIVE void zuro_failure_closed() {
    page().session.failureClosed();
}

// What the run window shows now and what waits for the page, as JSON: the output area's
// change since the last call (every line anew, or its oldest lines dropped and the newest
// appended), the input panel, the entry, the clock, the corner note, the pace, a failure to
// box, a close, and whether the machine view follows at once.
EMSCRIPTEN_KEEPALIVE const char* zuro_view() {
    PageView& view = page().view;
    const zuro::LearnerSession& session = page().session;
    const zuro::RunOutput& output = session.output();
    std::string json = "{";
    const zuro::RunOutput::Change change = output.since(page().shownOutput);
    page().shownOutput = output.mark();
    appendField(json, "rewritten", jsonBool(change.rewritten));
    appendField(json, "dropped", std::to_string(change.dropped));
    std::string appended = "[";
    for (std::size_t i = change.firstNew; i < output.lines().size(); ++i) {
        if (appended.size() > 1)
            appended += ',';
        appended += jsonText(output.lines()[i]);
    }
    appendField(json, "appended", appended + "]");
    appendField(json, "inputVisible", jsonBool(output.panelShown()));
    appendField(json, "prompt", jsonText(output.prompt()));
    appendField(json, "entry", jsonText(output.entry()));
    appendField(json, "clock", jsonBool(view.clockRunning()));
    appendField(json, "note", jsonUtf8(view.note()));
    appendField(json, "pace", jsonUtf8(zuro::paceCaption(session.pace())));
    appendField(json, "paused", jsonBool(session.paused()));
    appendField(json, "ticksDue", jsonBool(zuro::ticksDue(session.state())));
    appendField(json, "failure", jsonUtf8(view.takeFailure()));
    appendField(json, "closeAsked", jsonBool(view.takeCloseAsked()));
    appendField(json, "changedAtOnce", jsonBool(view.takeChangedAtOnce()));
    appendField(json, "typing", jsonBool(session.typingDue()));
    return handBack(json + "}");
}

// The machine view's contents, as JSON.
EMSCRIPTEN_KEEPALIVE const char* zuro_machine() {
    const zuro::RunWatch::Snapshot machine = page().session.machineSnapshot(
        zuro::MachineViewTexts::kListRows, zuro::MachineViewTexts::kListRows);
    std::string json = "{";
    appendField(json, "counter", std::to_string(machine.counter));
    appendField(json, "counterLine", jsonText(machine.counterLine));
    appendField(json, "accumulator", std::to_string(machine.accumulator));
    appendField(json, "steps", std::to_string(machine.steps));
    appendField(json, "cells", jsonPairs(machine.cells));
    appendField(json, "cellsWritten", std::to_string(machine.cellsWritten));
    appendField(json, "lines", jsonPairs(machine.lines));
    appendField(json, "linesVisited", std::to_string(machine.linesVisited));
    return handBack(json + "}");
}

// The text of the program file the page put at kProgramFile, read as the editor opens a
// file: {"text": ...} or {"failure": ...}.
EMSCRIPTEN_KEEPALIVE const char* zuro_read_program_file() {
    try {
        const std::string text = zuro::readProgramFile(kProgramFile, kPageCapacity);
        std::string json = "{";
        appendField(json, "text", jsonText(text));
        return handBack(json + "}");
    } catch (const zuro::ZuroError& error) {
        return handBack(failureOnly(zuro::errorBoxText(error.message())));
    }
}

// Writes the editor's text to kProgramFile as the editor saves a program file; the page
// then hands those bytes on. Returns the failure's box text, empty when none.
EMSCRIPTEN_KEEPALIVE const char* zuro_write_program_file(const char* text) {
    try {
        zuro::writeProgramFile(kProgramFile, zuro::utf8ToCp1251(text));
        // The module's file system gives a new file no permissions under its umask; the
        // page reads it back at once.
        ::chmod(kProgramFile, 0644);
        return handBack({});
    } catch (const zuro::ZuroError& error) {
        return handBack(zuro::errorBoxText(error.message()));
    }
}

// The text the error box shows for a failure's message.
EMSCRIPTEN_KEEPALIVE const char* zuro_error_box_text(const char* message) {
    return handBack(zuro::errorBoxText(message));
}

EMSCRIPTEN_KEEPALIVE const char* zuro_program_file_path() {
    return kProgramFile;
}

// --- The pupil's check (F6) ------------------------------------------------------------------

// The course's tasks built into the page, by section and exercise: [{"label","path"}...].
EMSCRIPTEN_KEEPALIVE const char* zuro_course_tasks() {
    std::string json = "[";
    for (const zuro::CourseTask& task : zuro::courseTasks(kCourseTasks)) {
        json += json.size() > 1 ? ",{" : "{";
        json += "\"label\":" + jsonUtf8(task.label) + ",\"path\":" + jsonUtf8(task.path) + "}";
    }
    return handBack(json + "]");
}

// The task later checks use: a course task's file, or the text of a task file the pupil
// picked, named `name` in messages. Returns the failure's message, empty when none; a task
// that cannot be read leaves the one chosen before.
EMSCRIPTEN_KEEPALIVE const char* zuro_choose_course_task(const char* path) {
    return handBack(chooseTask(path, [&] { return zuro::readTaskFile(path); }));
}

EMSCRIPTEN_KEEPALIVE const char* zuro_choose_task_text(const char* text, const char* name) {
    return handBack(chooseTask(name, [&] { return zuro::parseTask(text, name); }));
}

EMSCRIPTEN_KEEPALIVE int zuro_task_chosen() {
    return page().task.has_value();
}

// A check of the editor's displayed lines (as zuro_open() takes them) against the chosen
// task, in place of one going on; zuro_check_slice() runs it on.
EMSCRIPTEN_KEEPALIVE void zuro_check_start(const char* lines, int count) {
    Page& shown = page();
    if (!shown.task)
        return;
    shown.replayNext.reset();
    shown.check = std::make_unique<zuro::PupilCheck>(*shown.task, splitLines(lines, count));
}

// Runs the check for about `milliseconds` and returns the check window's sheet, as JSON.
EMSCRIPTEN_KEEPALIVE const char* zuro_check_slice(double milliseconds) {
    zuro::PupilCheck& check = *page().check;
    check.runFor(static_cast<int64_t>(milliseconds * 1e6));
    return handBack(sheetJson(zuro::checkSheet(check)));
}

// Arms the replay of the case in the next zuro_open(); false for a case the pupil may not
// replay.
EMSCRIPTEN_KEEPALIVE int zuro_check_replay(int row) {
    Page& shown = page();
    if (!shown.check || row < 0 ||
        static_cast<std::size_t>(row) >= shown.check->task().cases.size())
        return 0;
    if (!zuro::replayable(shown.check->task().cases[static_cast<std::size_t>(row)]))
        return 0;
    shown.replayNext = static_cast<std::size_t>(row);
    return 1;
}

} // extern "C"

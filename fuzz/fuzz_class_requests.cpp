// The class server's request handling: routing, the cookie, the guard against other sites,
// the JSON bodies and every page's answer, on a store in memory with two pupils and the
// teacher. The first byte says who asks (nobody, the pupil, the teacher) and whether the
// form token comes along; then a request line, headers up to an empty line, and the body.
// Besides the sanitizers' faults: no answer is a server error, every JSON answer parses,
// and neither nobody nor the pupil ever sees the other pupil's name or program.

#include "class_app.h"
#include "secrets.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

using namespace zuro::server;

namespace {

// Turns one input into one Request, passes it straight to ClassApp::handle and aborts on an answer
// that breaks a rule. A single Classroom, built at the first non-empty input, serves the whole
// process, so whatever a request stores is still there for later inputs. Its constructor opens
// both sessions, and their cookies and tokens are added to the parsed headers when the first byte
// picks a signed-in asker.
constexpr std::string_view kOtherName = "Секретов";
// The leak check searches for the end of this text as a separate literal, so the two must change
// together.
constexpr std::string_view kOtherProgram = "ПСТ ЧУЖАЯ-ТАЙНА";

struct Classroom {
    Classroom() {
        initialiseSecrets();
        // The process id keeps fuzzers running side by side out of each other's folder.
        const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                             ("zuro-fuzz-class-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder / "sum");
        std::ofstream(folder / "sum" / "task.toml")
            << "title = \"Сумма\"\nsteps = 1000\n[[case]]\nname = \"один\"\ninput = [\"2\", "
               "\"3\"]\noutput = [\"5\"]\n[[case]]\nname = \"скрытый\"\nhidden = true\ninput = "
               "[\"1\", \"1\"]\noutput = [\"2\"]\n";
        tasks = std::make_unique<TaskList>(folder.string());
        // The folder is gone before any request runs, so answers rest on what TaskList read while
        // it was constructed.
        std::filesystem::remove_all(folder);
        store.migrate();
        // The first pupil is the one who asks; the second owns the submission below and must stay
        // unseen.
        const auto pupils = store.addPupils({"Ученик", std::string(kOtherName)});
        pupilToken = newToken();
        teacherToken = newToken();
        pupilCookie = store.openSession(pupils[0].pupil.id, pupilToken, 0, INT64_MAX);
        teacherCookie = store.openSession(Session::kTeacher, teacherToken, 0, INT64_MAX);
        bool added = false;
        store.addSubmission({0, pupils[1].pupil.id, "sum", "key", std::string(kOtherProgram),
                             "digest", 0, 2, R"({"file":"","cases":[],"notes":[]})", 0},
                            added);
        app = std::make_unique<ClassApp>(store, *tasks, grader, false);
    }

    // Members are destroyed in reverse order, so app goes before the store, tasks and grader it
    // was given.
    Store store{openSqlite(":memory:")};
    std::unique_ptr<TaskList> tasks;
    Grader grader{1};
    std::unique_ptr<ClassApp> app;
    std::string pupilCookie, pupilToken, teacherCookie, teacherToken;
};

Classroom& classroom() {
    static Classroom room;
    return room;
}

// Cuts the first line off text and returns it without its newline; a carriage return stays. With
// no newline left it returns the rest and empties text, which ends the callers' loops.
std::string_view nextLine(std::string_view& text) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    return line;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    Classroom& room = classroom();
    // Both choices come from one byte: 1 is the pupil without the token, 4 the pupil with it (4 %
    // 3 = 1), 5 the teacher with it, 3 nobody.
    const int who = data[0] % 3;
    const bool withToken = data[0] & 4;
    std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

    Request request;
    request.remoteAddress = "127.0.0.1";
    std::string_view line = nextLine(text);
    request.method = std::string(line.substr(0, line.find(' ')));
    // "GET /a?x=1" gives method "GET" and target "/a?x=1"; without a space the clamp leaves the
    // target empty.
    std::string_view target = line.substr(std::min(line.size(), request.method.size() + 1));
    request.path = std::string(target.substr(0, target.find('?')));
    if (const std::size_t q = target.find('?'); q != std::string_view::npos) {
        std::string_view query = target.substr(q + 1);
        while (!query.empty()) {
            std::string_view pair = query.substr(0, query.find('&'));
            // The extra one skips the '&', and the clamp covers the last pair, which has none.
            query.remove_prefix(std::min(query.size(), pair.size() + 1));
            const std::size_t eq = pair.find('=');
            request.query.emplace(std::string(pair.substr(0, eq)),
                                  eq == std::string_view::npos ? ""
                                                               : std::string(pair.substr(eq + 1)));
        }
    }
    while (!text.empty()) {
        line = nextLine(text);
        if (line.empty())
            break;
        const std::size_t colon = line.find(':');
        std::string name(line.substr(0, colon));
        // Lower case makes "Cookie" and "cookie" one key, matching the names added below; the
        // unsigned cast keeps tolower defined for bytes above 127.
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string_view value =
            colon == std::string_view::npos ? std::string_view() : line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ')
            value.remove_prefix(1);
        request.headers.emplace(std::move(name), std::string(value));
    }
    request.body = std::string(text);
    if (who == 1 || who == 2) {
        // emplace does not overwrite, so a cookie header from the input stays in place.
        request.headers.emplace("cookie", "zuro_session=" +
                                              (who == 1 ? room.pupilCookie : room.teacherCookie));
        if (withToken)
            request.headers.emplace("x-zuro-token", who == 1 ? room.pupilToken : room.teacherToken);
    }

    const Response response = room.app->handle(request);
    if (response.status == 500)
        std::abort();
    // A prefix test, so a charset after the type still counts; parsing without exceptions marks
    // bad JSON as discarded.
    if (response.contentType.rfind("application/json", 0) == 0 &&
        nlohmann::json::parse(response.body, nullptr, false).is_discarded())
        std::abort();
    if (who != 2 && (response.body.find(kOtherName) != std::string::npos ||
                     response.body.find("ЧУЖАЯ-ТАЙНА") != std::string::npos))
        std::abort();
    return 0;
}

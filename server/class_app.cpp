/*
 * Answers the HTTP requests of a class: logging in, handing in programs, reading results, and the
 * teacher's gradebook, exports and regrading. Each request enters through handle(), and route()
 * settles method, origin, session, form token and role before it picks one handler, so the
 * handlers rely on those checks. They read the JSON body, the path or the query, work through the
 * store, the task list and the grader, and build the whole answer in memory. Between requests this
 * code itself keeps only the wrong tries by address, under a mutex, and the number of hand-ins
 * being graded.
 */
#include "class_app.h"

#include "feedback.h"
#include "report.h"
#include "russian_order.h"
#include "secrets.h"
#include "task_writer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>

using nlohmann::json;

namespace zuro::server {

namespace {

constexpr std::string_view kCookieName = "zuro_session";
// Each lifetime sets both the stored session's expiry and the cookie's Max-Age, so the two end
// together: 30 days are 2,592,000 seconds, and the teacher's 12 hours are 43,200.
constexpr std::chrono::seconds kPupilSessionLifetime = std::chrono::hours(24 * 30);
constexpr std::chrono::seconds kTeacherSessionLifetime = std::chrono::hours(12);
constexpr std::size_t kMostCodeBytes = 64;
constexpr std::size_t kMostPasswordBytes = 1024;
constexpr std::size_t kMostKeyBytes = 100;

// Wall-clock time since the epoch, not a steady clock, because the values are stored with sessions
// and hand-ins and must still mean the same after a restart.
int64_t nowMilliseconds() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string dump(const json& value) {
    return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

Response answer(const json& value, int status = 200) {
    return {status, "application/json; charset=utf-8", dump(value), {}};
}

// A refusal: its HTTP status and the reason in the system's language.
Response refusal(int status, std::string_view reason) {
    return answer({{"error", reason}}, status);
}

// These answers are built once at start-up and copied into each response that needs them. They use
// dump() and refusal(), so they must stay below both.
const Response kNotLoggedIn = refusal(401, "ВОЙДИ СО СВОИМ КОДОМ");
const Response kTeacherOnly = refusal(403, "ЭТО СТРАНИЦА УЧИТЕЛЯ");
const Response kNotFound = refusal(404, "НЕ НАЙДЕНО");
const Response kBadRequest = refusal(400, "НЕВЕРНЫЙ ЗАПРОС");
// Wrong codes or passwords from one address have reached the minute's limit.
const Response kTooManyTries = {429,
                                "application/json; charset=utf-8",
                                dump({{"error", "СЛИШКОМ МНОГО ПОПЫТОК, ПОДОЖДИ МИНУТУ"}}),
                                {{"Retry-After", "60"}}};
const Response kCrossSite = refusal(403, "ЗАПРОС С ЧУЖОГО САЙТА");

// A request body as JSON, or nullopt for anything else.
std::optional<json> bodyJson(const Request& request) {
    // A prefix test, so that "application/json; charset=utf-8" passes too.
    if (request.header("content-type").rfind("application/json", 0) != 0)
        return std::nullopt;
    // With exceptions switched off a syntax error gives a discarded value, which the callers
    // answer with 400; a throw would reach handle() and become a 500.
    json value = json::parse(request.body, nullptr, false);
    // Arrays, numbers and strings are valid JSON but have no members to look up, so they are
    // refused here once for all callers.
    if (value.is_discarded() || !value.is_object())
        return std::nullopt;
    return value;
}

// A string member of at most `most` bytes, or nullopt. No text of a class holds a NUL
// byte: it would end a program in the editor, and PostgreSQL's texts cannot hold one.
std::optional<std::string> stringMember(const json& object, const char* name, std::size_t most) {
    const auto member = object.find(name);
    if (member == object.end() || !member->is_string())
        return std::nullopt;
    std::string value = member->get<std::string>();
    // The limit counts bytes, not letters: a Russian letter takes two in UTF-8, so 64 bytes hold
    // 32 of them.
    if (value.size() > most || value.find('\0') != std::string::npos)
        return std::nullopt;
    return value;
}

// The whole text must be one decimal number: "17" gives 17 and "-5" gives -5, while "", "17x",
// "+5", " 5" and a value past 64 bits give nothing.
std::optional<int64_t> number(std::string_view text) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The session cookie's value, or an empty string without one. In "a=1; zuro_session=abc" the first
// pair ends at index 3, the second starts at 4 with a blank that is dropped, and "abc" is
// returned.
std::string cookieValue(const Request& request) {
    const std::string cookies = request.header("cookie");
    std::size_t at = 0;
    while (at < cookies.size()) {
        // Without a further semicolon find() gives npos, which min() turns into the end of the
        // text; the step past it then ends the loop.
        const std::size_t end = std::min(cookies.find(';', at), cookies.size());
        std::string_view pair(cookies.data() + at, end - at);
        while (!pair.empty() && pair.front() == ' ')
            pair.remove_prefix(1);
        // The "=" must follow the name directly, or a cookie called "zuro_session2" would be taken
        // for this one. The size test comes first, so that the index after the name exists.
        if (pair.size() > kCookieName.size() && pair.substr(0, kCookieName.size()) == kCookieName &&
            pair[kCookieName.size()] == '=')
            return std::string(pair.substr(kCookieName.size() + 1));
        at = end + 1;
    }
    return {};
}

// A change must come from the class's own pages: a browser says where a request comes from
// in Sec-Fetch-Site and Origin, and another site cannot send the JSON body or the token.
bool fromOwnPages(const Request& request) {
    // An absent header decides nothing here. Browsers send "none" when the user opened the address
    // directly; "same-site", another host of the same domain, is refused along with "cross-site".
    const std::string site = request.header("sec-fetch-site");
    if (!site.empty() && site != "same-origin" && site != "none")
        return false;
    const std::string origin = request.header("origin");
    if (!origin.empty()) {
        const std::string host = request.header("host");
        // Host carries no scheme, so both are accepted. A port that is not the default stands in
        // both headers and is compared with the rest.
        if (origin != "http://" + host && origin != "https://" + host)
            return false;
    }
    return true;
}

// Two programs are the same when they differ only in blanks at the ends of lines and empty
// lines at the end.
std::string programDigest(std::string_view program) {
    // The program is rewritten in a plain form before it is digested: "ABC  \r\n\n" becomes
    // "ABC\n\n\n" line by line, then "ABC\n" once the empty lines are cut, the same as for "ABC".
    // Blanks at the start of a line still count.
    std::string plain;
    std::size_t at = 0;
    // The test is <= so that the text after the last line break, even an empty one, is taken as a
    // line; an empty program thus becomes a single "\n".
    while (at <= program.size()) {
        std::size_t end = program.find('\n', at);
        if (end == std::string_view::npos)
            end = program.size();
        std::string_view line = program.substr(at, end - at);
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
            line.remove_suffix(1);
        plain.append(line).push_back('\n');
        at = end + 1;
    }
    // One line break is left standing, so programs with and without a final one come out equal.
    while (plain.size() >= 2 && plain.ends_with("\n\n"))
        plain.pop_back();
    return codeDigest(plain);
}

// One more in the count while it lives, however the work it counts ends.
class Counted {
public:
    // The count is read in the same atomic step that raises it, so two requests starting together
    // get different numbers; reading count_ again afterwards could show both the same.
    explicit Counted(std::atomic<int>& count) : count_(count), now_(++count) {}
    ~Counted() { --count_; }
    // A copy would lower the count a second time for a single raise.
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;
    // The count with this one in it.
    int now() const { return now_; }

private:
    std::atomic<int>& count_;
    int now_;
};

// A last line counts whether or not a line break ends it: "A\nB" and "A\nB\n" are both two lines,
// and an empty text has none.
std::size_t lineCount(std::string_view text) {
    const auto breaks = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return text.empty() || text.back() == '\n' ? breaks : breaks + 1;
}

// An absent value is sent as null, so the member is present in the JSON either way.
json optionalJson(const auto& value) {
    return value ? json(*value) : json(nullptr);
}

// The Russian feedback on each case, as the check window shows it: the pupil's view
// withholds the details of hidden cases.
json feedbackJson(const Task& task, const SubmissionResult& result, FeedbackView view) {
    const SubmissionFeedback feedback = submissionFeedback(task, result, view);
    json cases = json::array();
    for (const CaseFeedback& c : feedback.cases)
        cases.push_back({{"name", c.name},
                         {"passed", c.passed},
                         {"withheld", c.withheld},
                         {"status", c.status},
                         {"points", c.points},
                         {"differenceLine", optionalJson(c.differenceLine)},
                         {"expected", optionalJson(c.expected)},
                         {"got", optionalJson(c.got)},
                         {"programLine", optionalJson(c.programLine)},
                         {"explanation", c.explanation},
                         {"hint", c.hint},
                         {"notes", c.notes}});
    return {{"cases", cases}, {"notes", feedback.notes}, {"text", feedbackText(feedback)}};
}

// Of each case only the name and points are sent. The cases keep the task's order, because
// gradebook() adds its figures to them by index.
json taskJson(const std::string& name, const Task& task) {
    json cases = json::array();
    for (const TaskCase& c : task.cases)
        cases.push_back({{"name", c.name}, {"points", c.points}});
    return {{"name", name}, {"title", task.title}, {"most", mostPoints(task)}, {"cases", cases}};
}

// A stored hand-in in a list of results.
json submissionSummary(const StoredSubmission& s) {
    // The verdict is the same for every stored hand-in, whatever its points: it says that the
    // hand-in was taken, not that it passed.
    return {{"id", s.id},          {"key", s.idempotencyKey}, {"task", s.task},
            {"points", s.points},  {"most", s.most},          {"handedInAt", s.handedInAt},
            {"verdict", "ПРИНЯТО"}};
}

// A stored hand-in as its pupil and the teacher see it.
json submissionJson(const StoredSubmission& s, const TaskList::Tasks& tasks, FeedbackView view,
                    bool withProgram) {
    // The feedback is built from the stored result without running the program again. When the
    // task has left the list, the entry simply lacks "feedback".
    json entry = submissionSummary(s);
    if (const auto task = tasks.find(s.task); task != tasks.end())
        entry["feedback"] = feedbackJson(task->second, resultFromJson(s.result), view);
    if (withProgram)
        entry["program"] = s.program;
    return entry;
}

} // namespace

// An absent header and an empty one look alike to the caller. The callers here ask for names in
// lower case.
std::string Request::header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() ? std::string() : found->second;
}

std::string Request::parameter(const std::string& name) const {
    const auto found = query.find(name);
    return found == query.end() ? std::string() : found->second;
}

// Who sends the request. route() goes past its login check only with a session set, so the
// handlers that take a Caller dereference it without testing.
struct ClassApp::Caller {
    std::optional<Session> session;
    std::string cookie;
};

ClassApp::ClassApp(Store& store, TaskList& tasks, Grader& grader, bool https)
    : store_(store), tasks_(tasks), grader_(grader), https_(https) {}

// The handlers let exceptions rise to here, apart from the unreadable task file that regrade()
// answers itself, so a failure ends one request with a 500.
Response ClassApp::handle(const Request& request) {
    try {
        return route(request);
    } catch (const std::exception&) {
        // The store's or the parser's own words stay in the server: they may name its files.
        return refusal(500, "ОШИБКА СЕРВЕРА, ПОПРОБУЙ ЕЩЁ РАЗ");
    }
}

Response ClassApp::route(const Request& request) {
    const std::string& path = request.path;
    const bool change = request.method == "POST";
    // Everything past this test is GET or POST, so "not a change" below means GET.
    if (request.method != "GET" && request.method != "POST")
        return refusal(405, "НЕВЕРНЫЙ ЗАПРОС");
    if (change && !fromOwnPages(request))
        return kCrossSite;
    // The logins must come before the session check, as their callers have no session yet. For the
    // same reason no form token is asked of them, only the origin test above.
    if (change && path == "/api/login")
        return login(request);
    if (change && path == "/api/teacher/login")
        return teacherLogin(request);

    Caller caller;
    caller.cookie = cookieValue(request);
    // An overlong cookie is not looked up at all; its sender is treated as not logged in.
    if (!caller.cookie.empty() && caller.cookie.size() <= 128)
        caller.session = store_.session(caller.cookie, nowMilliseconds());
    if (!caller.session)
        return kNotLoggedIn;
    // Only changes need the token. The page got it in the answer to its login or to "/api/me" and
    // sends it back in a header, which a form on another site cannot add.
    if (change && !sameSecret(request.header("x-zuro-token"), caller.session->formToken))
        return kCrossSite;
    // Pupils and the teacher both log out here, so this stands before the paths are split by role.
    if (change && path == "/api/logout")
        return logout(request);

    // The role is tested once for the whole prefix, so a path added inside this block is covered
    // too. A pupil gets 403 for any path here, even one that does not exist.
    if (path.rfind("/api/teacher/", 0) == 0) {
        if (!caller.session->teacher())
            return kTeacherOnly;
        if (!change && path == "/api/teacher/gradebook")
            return gradebook();
        if (!change && path == "/api/teacher/programs")
            return programs(request);
        if (!change && path == "/api/teacher/export.csv")
            return exportCsv(request);
        if (!change && path == "/api/teacher/feedback")
            return feedback(request);
        if (change && path == "/api/teacher/pupils")
            return addPupils(request);
        if (change && path == "/api/teacher/code")
            return replaceCode(request);
        if (change && path == "/api/teacher/regrade")
            return regrade();
        return kNotFound;
    }
    if (!change && path == "/api/me")
        return me(caller);
    // The handlers below use the session's pupilId as a pupil's number, which in a teacher's
    // session is the kTeacher mark instead.
    if (caller.session->teacher())
        return kNotFound;
    if (change && path == "/api/submissions")
        return handIn(request, caller);
    if (!change && path.rfind("/api/submissions/", 0) == 0)
        return submission(request, caller);
    if (!change && path == "/api/task")
        return pupilsTask(request, caller);
    return kNotFound;
}

// The limit works by clock minutes, not by the last sixty seconds: a try at 119,999 ms belongs to
// minute 1 and no longer counts at 120,000 ms, the start of minute 2. Looking an address up does
// not add it to the map.
bool ClassApp::tooManyWrongTries(const std::string& address) {
    const std::lock_guard lock(wrongTriesMutex_);
    const int64_t minute = nowMilliseconds() / 60'000;
    const auto found = wrongTries_.find(address);
    return found != wrongTries_.end() && found->second.first == minute &&
           found->second.second >= kMostWrongTriesAMinute;
}

void ClassApp::countWrongTry(const std::string& address) {
    // The lock covers both the clearing and the counting, because erase_if() walks the map that
    // other requests may be changing.
    const std::lock_guard lock(wrongTriesMutex_);
    const int64_t minute = nowMilliseconds() / 60'000;
    // Addresses of earlier minutes are forgotten, so that the map stays small.
    std::erase_if(wrongTries_, [&](const auto& entry) { return entry.second.first != minute; });
    // A new address gets a zeroed entry, whose minute 0 differs from the current one, so its count
    // starts at zero and becomes 1 below.
    auto& [counted, tries] = wrongTries_[address];
    if (counted != minute)
        tries = 0;
    counted = minute;
    ++tries;
}

// HttpOnly keeps the value from the page's scripts, and SameSite=Strict keeps browsers from
// sending it with requests that other sites start. Secure is added only under https, since a
// browser would not send such a cookie back over plain HTTP. A lifetime of 0 makes the browser
// drop the cookie, as logout() needs.
std::string ClassApp::sessionCookie(const std::string& value, std::chrono::seconds lifetime) const {
    return std::string(kCookieName) + "=" + value +
           "; Path=/; Max-Age=" + std::to_string(lifetime.count()) + "; HttpOnly; SameSite=Strict" +
           (https_ ? "; Secure" : "");
}

std::string ClassApp::openSession(int64_t pupilId, const std::string& formToken,
                                  std::chrono::seconds lifetime) {
    // One reading of the clock serves for both start and end, so the session lasts exactly its
    // lifetime: for the teacher, 43,200,000 ms.
    const int64_t now = nowMilliseconds();
    return store_.openSession(
        pupilId, formToken, now,
        now + std::chrono::duration_cast<std::chrono::milliseconds>(lifetime).count());
}

// The limit is tested before the body is read or the store is asked. A malformed body is refused
// without counting as a wrong try, and a right code leaves the count as it is.
Response ClassApp::login(const Request& request) {
    if (tooManyWrongTries(request.remoteAddress))
        return kTooManyTries;
    const auto body = bodyJson(request);
    const auto code = body ? stringMember(*body, "code", kMostCodeBytes) : std::nullopt;
    if (!code)
        return kBadRequest;
    const auto pupil = store_.pupilWithCode(*code);
    if (!pupil) {
        countWrongTry(request.remoteAddress);
        return refusal(401, "НЕВЕРНЫЙ КОД");
    }
    // Each login gets its own form token. It is stored with the session and also told to the page,
    // and route() compares the two on later changes.
    const std::string formToken = newToken();
    const std::string cookie = openSession(pupil->id, formToken, kPupilSessionLifetime);
    // The answer is the one "/api/me" gives, made from the session just opened, so the page has
    // the pupil's name, tasks and results without a second request.
    Response response = me({Session{pupil->id, formToken}, cookie});
    response.headers.emplace_back("Set-Cookie", sessionCookie(cookie, kPupilSessionLifetime));
    return response;
}

Response ClassApp::teacherLogin(const Request& request) {
    if (tooManyWrongTries(request.remoteAddress))
        return kTooManyTries;
    const auto body = bodyJson(request);
    const auto password = body ? stringMember(*body, "password", kMostPasswordBytes) : std::nullopt;
    if (!password)
        return kBadRequest;
    const auto stored = store_.teacherPasswordHash();
    // When no password has been set, the login is refused and counted just like a wrong password,
    // so the answer does not tell the two apart.
    if (!stored || !passwordMatches(*stored, *password)) {
        countWrongTry(request.remoteAddress);
        return refusal(401, "НЕВЕРНЫЙ ПАРОЛЬ");
    }
    const std::string formToken = newToken();
    const std::string cookie = openSession(Session::kTeacher, formToken, kTeacherSessionLifetime);
    // The same members that me() gives for a teacher's session.
    Response response = answer({{"role", "teacher"}, {"formToken", formToken}});
    response.headers.emplace_back("Set-Cookie", sessionCookie(cookie, kTeacherSessionLifetime));
    return response;
}

Response ClassApp::logout(const Request& request) {
    // The session is closed in the store as well as in the browser, so a kept copy of the cookie
    // no longer opens it.
    store_.closeSession(cookieValue(request));
    Response response = answer(json::object());
    response.headers.emplace_back("Set-Cookie", sessionCookie("", std::chrono::seconds(0)));
    return response;
}

Response ClassApp::me(const Caller& caller) {
    const Session& session = *caller.session;
    if (session.teacher())
        return answer({{"role", "teacher"}, {"formToken", session.formToken}});
    const auto pupil = store_.pupil(session.pupilId);
    // A session can outlast its pupil's record; it is then answered like no login at all.
    if (!pupil)
        return kNotLoggedIn;
    const auto tasks = tasks_.tasks();
    json taskList = json::array();
    for (const auto& [name, task] : *tasks)
        taskList.push_back(taskJson(name, task));
    json results = json::array();
    for (const StoredSubmission& s : store_.submissionsOf(pupil->id))
        results.push_back(submissionSummary(s));
    return answer({{"role", "pupil"},
                   {"name", pupil->name},
                   {"formToken", session.formToken},
                   {"tasks", taskList},
                   {"submissions", results}});
}

// The cheap checks come first, then the search for an earlier hand-in with the same key, and only
// then the grading, which runs the program. A repeated hand-in therefore takes no place among
// those being graded.
Response ClassApp::handIn(const Request& request, const Caller& caller) {
    const auto body = bodyJson(request);
    if (!body)
        return kBadRequest;
    const auto taskName = stringMember(*body, "task", kMostNameBytes);
    const auto program = stringMember(*body, "program", kMostBodyBytes);
    const auto key = stringMember(*body, "key", kMostKeyBytes);
    // An empty program may be handed in, but an empty key may not: unrelated hand-ins would share
    // it, and the later ones would get the first one's answer.
    if (!taskName || !program || !key || key->empty())
        return kBadRequest;
    // The list is taken once, so that the task found, the grading, the points and the feedback all
    // belong together.
    const auto tasks = tasks_.tasks();
    const auto task = tasks->find(*taskName);
    if (task == tasks->end())
        return refusal(404, "НЕТ ТАКОЙ ЗАДАЧИ");
    if (lineCount(*program) > kMostProgramLines)
        return refusal(413, "В ПРОГРАММЕ БОЛЬШЕ 32000 СТРОК");
    const int64_t pupilId = caller.session->pupilId;
    // The same hand-in sent again after a lost answer gets the first one's answer.
    if (const auto stored = store_.submissionWithKey(pupilId, *key))
        return answer(submissionJson(*stored, *tasks, FeedbackView::Pupil, false));

    SubmissionResult result;
    {
        // The count covers the grading only: the block ends before the result is stored, and
        // leaving it by a return or an exception lowers the count too. As now() includes this
        // request, exactly kMostHandInsAtOnce may run together and the next one is told to retry.
        const Counted grading(handInsAtOnce_);
        if (grading.now() > kMostHandInsAtOnce)
            return {503,
                    "application/json; charset=utf-8",
                    dump({{"error", "СЕРВЕР ЗАНЯТ, СДАЙ ЕЩЁ РАЗ"}}),
                    {{"Retry-After", "2"}}};
        const auto pupil = store_.pupil(pupilId);
        if (!pupil)
            return kNotLoggedIn;
        result = grader_.grade(task->second, *program);
        result.file = pupil->name; // the feedback names whose program it is
    }
    // The members are filled by position, so the order must match StoredSubmission's; the points
    // reached and the most possible stand side by side and could be swapped unnoticed. The id is 0
    // because the store has not given one yet.
    StoredSubmission submission{0,
                                pupilId,
                                *taskName,
                                *key,
                                *program,
                                programDigest(*program),
                                pointsOf(task->second, result),
                                mostPoints(task->second),
                                resultToJson(result),
                                nowMilliseconds()};
    bool added = false;
    const StoredSubmission stored = store_.addSubmission(submission, added);
    // The answer is made from what the store returned, since the local submission still has id 0.
    return answer(submissionJson(stored, *tasks, FeedbackView::Pupil, false));
}

Response ClassApp::submission(const Request& request, const Caller& caller) {
    // route() has made sure of the prefix, so substr() stays in range. "/api/submissions/17" gives
    // 17, and an empty or non-numeric rest ends as not found.
    const auto id =
        number(std::string_view(request.path).substr(std::string_view("/api/submissions/").size()));
    const auto stored = id ? store_.submission(*id) : std::nullopt;
    // Another pupil's hand-in is answered as one that does not exist: nothing tells them
    // it does.
    if (!stored || stored->pupilId != caller.session->pupilId)
        return kNotFound;
    return answer(submissionJson(*stored, *tasks_.tasks(), FeedbackView::Pupil, true));
}

// The task for the pupil's own check with F6: its TOML text without the hidden cases,
// which stay here to grade the hand-ins.
Response ClassApp::pupilsTask(const Request& request, const Caller& caller) {
    // Query parameters do not pass through stringMember(), so its tests for length and NUL bytes
    // are repeated here.
    const std::string name = request.parameter("name");
    if (name.size() > kMostNameBytes || name.find('\0') != std::string::npos)
        return kBadRequest;
    if (!store_.pupil(caller.session->pupilId))
        return kNotLoggedIn;
    const auto tasks = tasks_.tasks();
    const auto task = tasks->find(name);
    if (task == tasks->end())
        return refusal(404, "НЕТ ТАКОЙ ЗАДАЧИ");
    const Task copy = pupilsCopy(task->second);
    // A task whose cases are all hidden leaves nothing to check against, so the pupil is told so
    // instead of getting a file without cases.
    if (copy.cases.empty())
        return refusal(404, "В ЗАДАЧЕ НЕТ ОТКРЫТЫХ СЛУЧАЕВ");
    return {200, "application/toml; charset=utf-8", taskFileText(copy), {}};
}

// One name a line, with blanks around it dropped and empty lines skipped: "  A B \r" becomes "A
// B". The whole list is checked before the store is touched, so one overlong name means that no
// pupil is added. Equal names are kept as separate pupils.
Response ClassApp::addPupils(const Request& request) {
    const auto body = bodyJson(request);
    const auto text = body ? stringMember(*body, "names", kMostBodyBytes) : std::nullopt;
    if (!text)
        return kBadRequest;
    std::vector<std::string> names;
    std::istringstream lines(*text);
    for (std::string line; std::getline(lines, line);) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t'))
            line.pop_back();
        // The loop above has already emptied a line of blanks only, so a line that still has text
        // keeps it from its first non-blank on.
        line.erase(0, line.find_first_not_of(" \t"));
        if (line.empty())
            continue;
        if (line.size() > kMostNameBytes)
            return refusal(413, "СЛИШКОМ ДЛИННОЕ ИМЯ");
        names.push_back(line);
    }
    if (names.empty())
        return refusal(400, "НЕТ НИ ОДНОГО ИМЕНИ");
    if (names.size() > kMostPupilsAtOnce)
        return refusal(413, "СЛИШКОМ МНОГО ИМЁН");
    json sheet = json::array();
    for (const PupilCode& added : store_.addPupils(names))
        sheet.push_back({{"id", added.pupil.id}, {"name", added.pupil.name}, {"code", added.code}});
    return answer({{"pupils", sheet}});
}

Response ClassApp::replaceCode(const Request& request) {
    const auto body = bodyJson(request);
    // The number must be a JSON integer: "5" in quotes and 5.0 are both refused.
    if (!body || !body->contains("pupil") || !(*body)["pupil"].is_number_integer())
        return kBadRequest;
    const int64_t id = (*body)["pupil"].get<int64_t>();
    const auto pupil = store_.pupil(id);
    // The code is replaced only for a pupil who was found; an unknown pupil and a code that could
    // not be replaced both end as not found.
    const auto code = pupil ? store_.replaceCode(id) : std::nullopt;
    if (!code)
        return kNotFound;
    return answer({{"id", id}, {"name", pupil->name}, {"code", *code}});
}

// Goes over the hand-ins twice: the first pass learns which programs several pupils share, and
// only then can the second mark the cells. The answer is laid out by the current tasks and pupils,
// so hand-ins to a task that has left the list do not appear.
Response ClassApp::gradebook() {
    const auto tasks = tasks_.tasks();
    const auto pupils = store_.pupils();
    const auto submissions = store_.submissions(false);

    // Programs handed in by more than one pupil.
    std::map<std::string, std::set<int64_t>> pupilsOfProgram;
    // The task is part of the key, so the same program handed in for two tasks is no match. A set
    // of pupils is kept, so one pupil sending a program again counts once.
    for (const StoredSubmission& s : submissions)
        pupilsOfProgram[s.task + '\n' + s.programDigest].insert(s.pupilId);

    // One pupil's tries at one task. The best points and the latest time may come from different
    // tries.
    struct Cell {
        uint64_t best = 0;
        uint64_t most = 0;
        int tries = 0;
        int64_t last = 0;
        bool copied = false;
    };
    std::map<std::pair<int64_t, std::string>, Cell> cells;
    // Per task and case, the pupils who passed it at least once.
    std::map<std::string, std::vector<std::set<int64_t>>> passedBy;
    for (const StoredSubmission& s : submissions) {
        Cell& cell = cells[{s.pupilId, s.task}];
        cell.best = std::max(cell.best, s.points);
        cell.most = s.most;
        ++cell.tries;
        cell.last = std::max(cell.last, s.handedInAt);
        // One shared program among the tries is enough, and later tries do not clear the mark.
        // Every pupil who handed that program in gets it, the first one included.
        cell.copied = cell.copied || pupilsOfProgram[s.task + '\n' + s.programDigest].size() > 1;
        const auto task = tasks->find(s.task);
        if (task == tasks->end())
            continue;
        auto& passed = passedBy[s.task];
        // Sized by the task as it is now. A stored result may hold more or fewer cases than that,
        // so the loop below stops at the shorter of the two; cases are matched by position.
        passed.resize(task->second.cases.size());
        const SubmissionResult result = resultFromJson(s.result);
        for (std::size_t i = 0; i < result.cases.size() && i < passed.size(); ++i)
            if (result.cases[i].status == CaseStatus::Pass)
                passed[i].insert(s.pupilId);
    }

    json taskList = json::array();
    for (const auto& [name, task] : *tasks) {
        json entry = taskJson(name, task);
        // For a task nobody has handed in this makes an empty list, and the size test below then
        // gives 0 for each case.
        const auto& passed = passedBy[name];
        for (std::size_t i = 0; i < entry["cases"].size(); ++i)
            entry["cases"][i]["passed"] = i < passed.size() ? passed[i].size() : 0;
        taskList.push_back(std::move(entry));
    }
    json rows = json::array();
    for (const Pupil& pupil : pupils) {
        json row = {{"id", pupil.id}, {"name", pupil.name}, {"cells", json::object()}};
        for (const auto& [name, task] : *tasks) {
            const auto found = cells.find({pupil.id, name});
            // A task the pupil has not tried is left out of the row, which keeps it apart from a
            // try that earned 0 points.
            if (found == cells.end())
                continue;
            const Cell& cell = found->second;
            row["cells"][name] = {{"best", cell.best},
                                  {"most", cell.most},
                                  {"tries", cell.tries},
                                  {"last", cell.last},
                                  {"copied", cell.copied}};
        }
        rows.push_back(std::move(row));
    }
    return answer({{"tasks", taskList}, {"pupils", rows}});
}

Response ClassApp::programs(const Request& request) {
    const auto id = number(request.parameter("pupil"));
    const auto pupil = id ? store_.pupil(*id) : std::nullopt;
    if (!pupil)
        return kNotFound;
    // The task's name is not looked up first: an unknown one gives an empty list, and hand-ins to
    // a task that has left the list are still shown, without feedback.
    const std::string taskName = request.parameter("task");
    const auto tasks = tasks_.tasks();
    json list = json::array();
    for (const StoredSubmission& s : store_.submissionsOf(pupil->id))
        if (s.task == taskName)
            list.push_back(submissionJson(s, *tasks, FeedbackView::Teacher, true));
    return answer({{"pupil", pupil->name}, {"task", taskName}, {"submissions", list}});
}

// Each pupil's best try at each task, the later of equal ones: what the exports show.
std::map<std::pair<int64_t, std::string>, StoredSubmission> ClassApp::bestTries() {
    std::map<std::pair<int64_t, std::string>, StoredSubmission> best;
    // Not const, so that a hand-in that is kept can be moved into the map, program text and all,
    // instead of copied.
    for (StoredSubmission& s : store_.submissions(false)) {
        const auto found = best.find({s.pupilId, s.task});
        // With >= an equal try replaces the one before it: of 5, 8 and 8 points the third is kept.
        // Later here means later in the order the store lists them.
        if (found == best.end() || s.points >= found->second.points)
            best[{s.pupilId, s.task}] = std::move(s);
    }
    return best;
}

Response ClassApp::exportCsv(const Request& request) {
    const auto tasks = tasks_.tasks();
    const auto task = tasks->find(request.parameter("task"));
    if (task == tasks->end())
        return refusal(404, "НЕТ ТАКОЙ ЗАДАЧИ");
    const auto best = bestTries();
    // The rows as zuro-run --check lists files, each named by its pupil.
    std::vector<SubmissionResult> results;
    // Pupils without a hand-in for the task get no row.
    for (const Pupil& pupil : store_.pupils())
        if (const auto found = best.find({pupil.id, task->first}); found != best.end()) {
            SubmissionResult result = resultFromJson(found->second.result);
            // The pupil's present name replaces the one stored with the result, and the sort below
            // goes by it.
            result.file = pupil.name;
            results.push_back(std::move(result));
        }
    // Stable, so that pupils with equal names keep the store's order from one export to the next.
    std::stable_sort(results.begin(), results.end(),
                     [](const auto& a, const auto& b) { return russianLess(a.file, b.file); });
    std::ostringstream out;
    writeReport(out, ReportFormat::Csv, task->second, results);
    Response response{200, "text/csv; charset=utf-8", out.str(), {}};
    // Makes the browser save the table as a file rather than show it.
    response.headers.emplace_back("Content-Disposition", "attachment; filename=\"gradebook.csv\"");
    return response;
}

// The pupil's feedback on the best try at each task, as zuro-run --check --feedback writes
// it into each pupil's file.
Response ClassApp::feedback(const Request& request) {
    const auto id = number(request.parameter("pupil"));
    const auto pupil = id ? store_.pupil(*id) : std::nullopt;
    if (!pupil)
        return kNotFound;
    const auto tasks = tasks_.tasks();
    const auto best = bestTries();
    std::ostringstream out;
    // Tasks the pupil has not tried are passed over, so the text may be empty and is still a
    // normal answer.
    for (const auto& [name, task] : *tasks)
        if (const auto found = best.find({pupil->id, name}); found != best.end()) {
            SubmissionResult result = resultFromJson(found->second.result);
            result.file = pupil->name;
            // The pupil's view is used although the teacher asks, so the text can be handed on
            // without the details of hidden cases.
            out << feedbackText(submissionFeedback(task, result, FeedbackView::Pupil)) << '\n';
        }
    return {200, "text/plain; charset=utf-8", out.str(), {}};
}

// Reads the task files again and grades anew every stored hand-in whose task changed. Hand-ins to
// unchanged tasks, or to tasks no longer in the list, keep their results.
Response ClassApp::regrade() {
    std::vector<std::string> changed;
    try {
        changed = tasks_.reload();
    } catch (const TaskFileError& error) {
        // Here the error's own words are passed on, unlike in handle(): the teacher needs them to
        // find the mistake in the task file.
        return refusal(422, std::string("ЗАДАЧА НЕ ЧИТАЕТСЯ: ") + error.what());
    }
    // Taken after the reload, so that the grading uses the new tasks.
    const auto tasks = tasks_.tasks();
    const auto pupils = store_.pupils();
    json moved = json::array();
    for (const StoredSubmission& s : store_.submissions(true)) {
        const auto task = tasks->find(s.task);
        if (task == tasks->end() ||
            std::find(changed.begin(), changed.end(), s.task) == changed.end())
            continue;
        SubmissionResult result = grader_.grade(task->second, s.program);
        // Grading does not know whose program it is, so the name is carried over from the old
        // result.
        result.file = resultFromJson(s.result).file;
        const uint64_t points = pointsOf(task->second, result);
        const uint64_t most = mostPoints(task->second);
        // Stored even when the points stay the same, since the details behind the feedback may
        // have changed. Only hand-ins whose points or maximum differ go into the "moved" list: 5
        // of 10 becoming 5 of 12 is listed.
        store_.updateResult(s.id, points, most, resultToJson(result));
        if (points == s.points && most == s.most)
            continue;
        // A hand-in whose pupil is not found is still listed, with an empty name.
        const auto pupil = std::find_if(pupils.begin(), pupils.end(),
                                        [&](const Pupil& p) { return p.id == s.pupilId; });
        moved.push_back({{"id", s.id},
                         {"pupil", pupil == pupils.end() ? std::string() : pupil->name},
                         {"task", s.task},
                         {"before", s.points},
                         {"after", points},
                         {"most", most}});
    }
    return answer({{"changed", changed}, {"moved", moved}});
}

} // namespace zuro::server

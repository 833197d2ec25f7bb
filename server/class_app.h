#pragma once

#include "grader.h"
#include "store.h"
#include "tasks.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zuro::server {

// What the class server keeps out at the door, before a request is read further.
inline constexpr std::size_t kMostBodyBytes = 4u * 1024 * 1024;
inline constexpr std::size_t kMostProgramLines = 32'000;
inline constexpr std::size_t kMostNameBytes = 200;
inline constexpr std::size_t kMostPupilsAtOnce = 1000;
inline constexpr int kMostWrongTriesAMinute = 10;
// Hand-ins waiting for a machine or being graded; one more is asked to come again.
inline constexpr int kMostHandInsAtOnce = 384;

// A request as the HTTP layer hands it over, header names in lower case.
struct Request {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> query;
    std::multimap<std::string, std::string> headers;
    std::string body;
    std::string remoteAddress;

    std::string header(const std::string& name) const;
    std::string parameter(const std::string& name) const;
};

struct Response {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The class server's requests: the pupils' logins and hand-ins, the teacher's pages and the
// gradebook, apart from the HTTP transport so that tests and the fuzzer call it directly.
class ClassApp {
public:
    ClassApp(Store& store, TaskList& tasks, Grader& grader, bool https);

    Response handle(const Request& request);

private:
    struct Caller;

    Response route(const Request& request);
    Response login(const Request& request);
    Response teacherLogin(const Request& request);
    Response logout(const Request& request);
    Response me(const Caller& caller);
    Response handIn(const Request& request, const Caller& caller);
    Response submission(const Request& request, const Caller& caller);
    Response pupilsTask(const Request& request, const Caller& caller);
    Response addPupils(const Request& request);
    Response replaceCode(const Request& request);
    Response gradebook();
    Response programs(const Request& request);
    std::map<std::pair<int64_t, std::string>, StoredSubmission> bestTries();
    Response exportCsv(const Request& request);
    Response feedback(const Request& request);
    Response regrade();

    std::string openSession(int64_t pupilId, const std::string& formToken,
                            std::chrono::seconds lifetime);
    std::string sessionCookie(const std::string& value, std::chrono::seconds lifetime) const;
    bool tooManyWrongTries(const std::string& address);
    void countWrongTry(const std::string& address);

    Store& store_;
    TaskList& tasks_;
    Grader& grader_;
    bool https_;
    std::atomic<int> handInsAtOnce_ = 0;
    std::mutex wrongTriesMutex_;
    // Per address: the minute counted and the wrong codes and passwords tried in it.
    std::map<std::string, std::pair<int64_t, int>> wrongTries_;
};

} // namespace zuro::server

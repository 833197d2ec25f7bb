#pragma once

#include "database.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zuro::server {

struct Pupil {
    int64_t id = 0;
    std::string name;
};

// A pupil's name with the code that was just made for it: the only time a code is seen.
struct PupilCode {
    Pupil pupil;
    std::string code;
};

// Who a session belongs to: a pupil, or the teacher (pupil id 0).
struct Session {
    int64_t pupilId = 0;
    std::string formToken;
    bool teacher() const { return pupilId == kTeacher; }
    static constexpr int64_t kTeacher = 0;
};

struct StoredSubmission {
    int64_t id = 0;
    int64_t pupilId = 0;
    std::string task;
    std::string idempotencyKey; // the page's own name for one hand-in, sent again on a retry
    std::string program;        // UTF-8, as handed in
    std::string programDigest;  // to find the same program handed in by two pupils
    uint64_t points = 0;
    uint64_t most = 0;
    std::string result;     // the cases' results as JSON
    int64_t handedInAt = 0; // milliseconds since the epoch
};

// The class's people, sessions and hand-ins, the same on SQLite and PostgreSQL.
class Store {
public:
    explicit Store(std::unique_ptr<Database> database);

    // Brings the schema to the newest version; several servers may start at once.
    void migrate();

    std::optional<std::string> teacherPasswordHash();
    void setTeacherPasswordHash(const std::string& hash);

    std::vector<PupilCode> addPupils(const std::vector<std::string>& names);
    // A new code for the pupil, the old one no longer opening anything; nullopt for no such
    // pupil.
    std::optional<std::string> replaceCode(int64_t pupilId);
    std::optional<Pupil> pupilWithCode(const std::string& code);
    std::optional<Pupil> pupil(int64_t id);
    std::vector<Pupil> pupils();

    // A new session's cookie value; its form token is `formToken`. Sessions ended before
    // `now` go.
    std::string openSession(int64_t pupilId, const std::string& formToken, int64_t now,
                            int64_t expiresAt);
    std::optional<Session> session(const std::string& cookie, int64_t now);
    void closeSession(const std::string& cookie);

    // Stores the hand-in unless one with its key is stored already; either way the stored
    // one is returned, and `added` says which.
    StoredSubmission addSubmission(const StoredSubmission& submission, bool& added);
    std::optional<StoredSubmission> submissionWithKey(int64_t pupilId, const std::string& key);
    std::optional<StoredSubmission> submission(int64_t id);
    // Every hand-in, oldest first; without `withPrograms` their programs are left empty.
    std::vector<StoredSubmission> submissions(bool withPrograms);
    std::vector<StoredSubmission> submissionsOf(int64_t pupilId);
    void updateResult(int64_t id, uint64_t points, uint64_t most, const std::string& result);

private:
    std::unique_ptr<Database> database_;
};

} // namespace zuro::server

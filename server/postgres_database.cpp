/*
 * Runs the store's transactions on PostgreSQL through libpq, over a pool of at most eight
 * connections. A transaction borrows a connection, wraps the work in BEGIN and COMMIT, and then
 * returns the connection, or closes it if broken. A failed statement throws, and its SQLSTATE
 * decides whether the whole work runs again. The open count covers connections idle, in use or
 * being made; once the pool is constructed, it and the idle list change only under the mutex.
 */
#include "database.h"

#include <libpq-fe.h>

#include <condition_variable>
#include <mutex>

namespace zuro::server {

namespace {

constexpr std::size_t kMostConnections = 8;
// The first try counts too: after four clashes the work runs once more, and a fifth clash is
// thrown to the caller.
constexpr int kTriesOfAClash = 5;

using ConnectionHandle = std::unique_ptr<PGconn, decltype(&PQfinish)>;

class PostgresConnection final : public Connection {
public:
    explicit PostgresConnection(PGconn* connection) : connection_(connection) {}

    // Values go as text, with their types left to the server to infer. The pointers borrow from
    // params, which outlives the call. A NULL result reads as an empty string of length 0.
    std::vector<Row> query(std::string_view sql, const std::vector<std::string>& params) override {
        std::vector<const char*> values;
        for (const std::string& param : params)
            values.push_back(param.c_str());
        const std::string text(sql);
        const std::unique_ptr<PGresult, decltype(&PQclear)> result(
            PQexecParams(connection_, text.c_str(), static_cast<int>(values.size()), nullptr,
                         values.data(), nullptr, nullptr, 0),
            PQclear);
        const ExecStatusType status = PQresultStatus(result.get());
        if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
            // Null when the failure did not come from the server, as with a lost connection; the
            // empty state then counts as no clash.
            const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
            lastState_ = state ? state : "";
            throw DatabaseError(PQerrorMessage(connection_));
        }
        std::vector<Row> rows;
        for (int r = 0; r < PQntuples(result.get()); ++r) {
            Row row;
            for (int c = 0; c < PQnfields(result.get()); ++c)
                row.emplace_back(PQgetvalue(result.get(), r, c),
                                 static_cast<std::size_t>(PQgetlength(result.get(), r, c)));
            rows.push_back(std::move(row));
        }
        return rows;
    }

    // The SQLSTATE of the last failure: 40001 and 40P01 are clashes worth another try.
    std::string lastState_;

private:
    PGconn* connection_;
};

// A few connections, each used by one transaction at a time.
class PostgresDatabase final : public Database {
public:
    explicit PostgresDatabase(std::string address) : address_(std::move(address)) {
        idle_.push_back(connect()); // fails at start, not at the first hand-in
        open_ = 1;
    }

    Dialect dialect() const override { return Dialect::Postgres; }

    // The work may run up to five times, so whatever it changes outside the database must bear
    // repeating. Each try acquires a connection afresh.
    void transaction(const std::function<void(Connection&)>& work) override {
        for (int attempt = 1;; ++attempt) {
            ConnectionHandle handle = acquire();
            PostgresConnection connection(handle.get());
            try {
                connection.query("BEGIN ISOLATION LEVEL SERIALIZABLE", {});
                work(connection);
                // Inside the try block because a serializable transaction can still fail with
                // 40001 at its commit.
                connection.query("COMMIT", {});
                release(std::move(handle));
                return;
            } catch (...) {
                // Sent directly, not through query, which would throw on failure and overwrite the
                // state read next.
                PQclear(PQexec(handle.get(), "ROLLBACK"));
                const bool clash =
                    connection.lastState_ == "40001" || connection.lastState_ == "40P01";
                if (PQstatus(handle.get()) == CONNECTION_OK)
                    release(std::move(handle));
                else
                    drop();
                if (!clash || attempt == kTriesOfAClash)
                    throw;
            }
        }
    }

private:
    ConnectionHandle connect() {
        // Even a failed connect yields a handle: the error message is read from it, and PQfinish
        // then frees it.
        ConnectionHandle handle(PQconnectdb(address_.c_str()), PQfinish);
        if (PQstatus(handle.get()) != CONNECTION_OK)
            throw DatabaseError("cannot connect to PostgreSQL: " +
                                std::string(PQerrorMessage(handle.get())));
        PQclear(PQexec(handle.get(), "SET client_min_messages TO warning"));
        return handle;
    }

    ConnectionHandle acquire() {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty() || open_ < kMostConnections; });
        if (!idle_.empty()) {
            ConnectionHandle handle = std::move(idle_.back());
            idle_.pop_back();
            return handle;
        }
        // The place is counted before the lock is let go for the slow connect, which keeps the
        // limit: with 7 open and none idle, one caller makes it 8 and the next waits. A failed
        // connect gives the place back.
        ++open_;
        lock.unlock();
        try {
            return connect();
        } catch (...) {
            drop();
            throw;
        }
    }

    void release(ConnectionHandle handle) {
        {
            const std::lock_guard lock(mutex_);
            idle_.push_back(std::move(handle));
        }
        freed_.notify_one();
    }

    // A broken connection is closed, and its place freed for a new one.
    void drop() {
        {
            const std::lock_guard lock(mutex_);
            --open_;
        }
        freed_.notify_one();
    }

    std::string address_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<ConnectionHandle> idle_;
    std::size_t open_ = 0;
};

} // namespace

std::unique_ptr<Database> openPostgres(const std::string& address) {
    return std::make_unique<PostgresDatabase>(address);
}

} // namespace zuro::server

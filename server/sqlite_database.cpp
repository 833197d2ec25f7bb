/*
 * Keeps the class's data in one SQLite file through a single connection that a mutex guards. A
 * caller hands transaction() a function, which runs between BEGIN and COMMIT with the mutex held
 * and reaches query() through the Connection it is given. Values go in as text parameters and come
 * back as rows of text, so numbers are the caller's to convert. An exception rolls the transaction
 * back and goes on to the caller.
 */
#include "database.h"

#include <sqlite3.h>

#include <mutex>

namespace zuro::server {

namespace {

// One connection behind a mutex: SQLite writes one transaction at a time anyway, and a
// class hands in a few programs a second.
class SqliteDatabase final : public Database, private Connection {
public:
    explicit SqliteDatabase(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open can still leave a handle, and the handle owns the error text: the text
            // is copied before the handle is closed.
            const std::string message = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw DatabaseError("cannot open " + path + ": " + message);
        }
        sqlite3_busy_timeout(db_, 5000);
        execute("PRAGMA journal_mode=WAL");
        // FULL syncs the log at every commit: a hand-in acknowledged survives a power cut.
        execute("PRAGMA synchronous=FULL");
        execute("PRAGMA foreign_keys=ON");
    }
    ~SqliteDatabase() override { sqlite3_close(db_); }

    Dialect dialect() const override { return Dialect::Sqlite; }

    void transaction(const std::function<void(Connection&)>& work) override {
        const std::lock_guard lock(mutex_);
        // Takes the write lock at once, so work that reads and then writes cannot lose its turn in
        // between. `work` must not call transaction() again: the mutex is not recursive.
        execute("BEGIN IMMEDIATE");
        try {
            work(*this);
            execute("COMMIT");
        } catch (...) {
            // The result is ignored, so that the error which ended the work is the one thrown on.
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

private:
    void execute(const char* sql) { query(sql, {}); }

    std::vector<Row> query(std::string_view sql, const std::vector<std::string>& params) override {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement,
                               nullptr) != SQLITE_OK)
            throw DatabaseError(sqlite3_errmsg(db_));
        const std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> owner(statement,
                                                                               sqlite3_finalize);
        for (std::size_t i = 0; i < params.size(); ++i) {
            // Parameters are bound by name: params[0] fills $1 wherever the text has it. A number
            // the text does not use is skipped.
            const std::string name = "$" + std::to_string(i + 1);
            const int index = sqlite3_bind_parameter_index(statement, name.c_str());
            if (index > 0 && sqlite3_bind_text(statement, index, params[i].data(),
                                               static_cast<int>(params[i].size()),
                                               SQLITE_TRANSIENT) != SQLITE_OK)
                throw DatabaseError(sqlite3_errmsg(db_));
        }
        std::vector<Row> rows;
        for (;;) {
            const int status = sqlite3_step(statement);
            if (status == SQLITE_DONE)
                return rows;
            if (status != SQLITE_ROW)
                throw DatabaseError(sqlite3_errmsg(db_));
            Row row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                // NULL comes back as an empty string. The length is asked after the text, whose
                // conversion can change it.
                const auto* text = sqlite3_column_text(statement, column);
                row.emplace_back(text ? reinterpret_cast<const char*>(text) : "",
                                 static_cast<std::size_t>(sqlite3_column_bytes(statement, column)));
            }
            rows.push_back(std::move(row));
        }
    }

    sqlite3* db_ = nullptr;
    std::mutex mutex_;
};

} // namespace

std::unique_ptr<Database> openSqlite(const std::string& path) {
    return std::make_unique<SqliteDatabase>(path);
}

} // namespace zuro::server

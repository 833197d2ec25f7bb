#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace zuro::server {

// A failure of the store: the database's own message.
class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Row = std::vector<std::string>; // every value as text; NULL reads as ""

// One connection's statements. Placeholders are $1, $2, ...: both engines read them so,
// which lets every statement of the store be written once.
class Connection {
public:
    virtual ~Connection() = default;
    virtual std::vector<Row> query(std::string_view sql,
                                   const std::vector<std::string>& params = {}) = 0;
};

// What differs between the engines in the schema.
enum class Dialect { Sqlite, Postgres };

// The store's engine: SQLite in one file, or a PostgreSQL server shared by several class
// servers.
class Database {
public:
    virtual ~Database() = default;
    virtual Dialect dialect() const = 0;
    // Runs the work in one transaction, committed (and on disk) when the work returns and
    // rolled back when it throws. A transaction that clashes with another is tried again.
    virtual void transaction(const std::function<void(Connection&)>& work) = 0;
};

// A SQLite file in WAL mode, each commit synced to disk before it returns.
std::unique_ptr<Database> openSqlite(const std::string& path);

// A PostgreSQL server named by a postgresql:// address (libpq's own form).
std::unique_ptr<Database> openPostgres(const std::string& address);

} // namespace zuro::server

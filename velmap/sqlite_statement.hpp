#pragma once
// SQLite's prepared statements, owned: finalized when they go.
#include <sqlite3.h>

#include <memory>
#include <string>

struct FinalizeStatement {
  void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, FinalizeStatement>;

// The statement, or none when SQLite cannot prepare it.
Statement Prepare(sqlite3* database, const std::string& sql);

// Steps a statement of bound values and makes it ready for the next ones.
bool Run(sqlite3_stmt* statement);

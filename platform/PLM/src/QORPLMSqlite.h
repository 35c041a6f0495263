// Owners of SQLite handles, built on the platform's one owner template.
#pragma once

#include <sqlite3.h>

#include "QORPLMUniqueHandle.h"

struct QORPLMSqliteConnectionTraits {
  using type = sqlite3*;
  static type invalid() { return nullptr; }
  // close_v2 lets the connection end once its last statement is finalized.
  static void close(type db) { sqlite3_close_v2(db); }
};

struct QORPLMSqliteStatementTraits {
  using type = sqlite3_stmt*;
  static type invalid() { return nullptr; }
  static void close(type statement) { sqlite3_finalize(statement); }
};

using QORPLMSqliteConnection = QORPLMUniqueHandle<QORPLMSqliteConnectionTraits>;
using QORPLMSqliteStatement = QORPLMUniqueHandle<QORPLMSqliteStatementTraits>;

// Resets a cached statement and clears its bindings when a use ends, so the
// next use never sees the values or the cursor of this one.
class QORPLMStatementUse {
 public:
  explicit QORPLMStatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  QORPLMStatementUse(const QORPLMStatementUse&) = delete;
  QORPLMStatementUse& operator=(const QORPLMStatementUse&) = delete;
  ~QORPLMStatementUse() {
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
  }
  sqlite3_stmt* get() const { return statement_; }

 private:
  sqlite3_stmt* statement_;
};

/*
 * Wraps a connection's last extended result code and message in a DbError.
 */
#include "platform/db/EngineError.h"

#include <sqlite3.h>

namespace db {

DbError engineError(sqlite3* db) {
    return DbError(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

}  // namespace db

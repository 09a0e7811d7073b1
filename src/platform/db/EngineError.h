#pragma once

// Inside the database layer: the error the engine reports on a connection, as a DbError.

#include "platform/db/DbError.h"

struct sqlite3;

namespace db {

// The connection's last error: its extended result code and message.
DbError engineError(sqlite3* db);

}  // namespace db

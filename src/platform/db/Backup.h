#pragma once

#include <functional>

#include <QString>
#include <QStringList>

namespace db {

class Connection;

// Whole-database operations of the engine: a consistent copy of an open database, a compacted
// copy, and the engine's own checks. Each raises DbError with the engine's message.

// Called after each step of a copy with the pages done and the pages in all.
using CopyProgress = std::function<void(int done, int total)>;

// Copies the connection's database, page by page through the online backup API, into a new
// database file at target (created, or emptied when it exists). The copy is consistent even
// while the connection is in use: a change made during the copy restarts or updates it. The
// target is written without a journal; the caller syncs it and checks it before relying on it.
void backupDatabase(Connection& source, const QString& target, const CopyProgress& progress = {});

// Writes a compacted copy of the connection's database into target with VACUUM INTO; target
// must not exist.
void vacuumInto(Connection& source, const QString& target);

// The engine's check of the whole file: "PRAGMA quick_check" (structure and records) or
// "PRAGMA integrity_check" (that and every index against its table). Empty when the
// database is sound, otherwise the problems the engine reports.
QStringList checkDatabase(Connection& connection, bool full);

}  // namespace db

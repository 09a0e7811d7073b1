#pragma once

#include <QString>

#include "platform/db/Backup.h"

class QDate;
class QDateTime;

namespace db {
class Connection;
}

// Operations on a photo library file as a whole: copies, backup, restore, optimise, repair.
// None of them ever leaves a half-written file under a name a person relies on: each writes a
// work file, forces it to the disk, checks it with the engine, and only then renames it into
// place. On failure the files that were there stay as they were and the work file is removed.
namespace store {

struct Outcome {
    bool ok = false;
    QString error;  // why it failed, in words for the person
    QString file;   // the backup made, or the damaged original a repair kept
    bool damageSeen = false;  // repair: some rows could not be read and are missing
};

// "PicDataBak" + YYYYMMDD + ".pmd".
QString backupFileName(const QDate& day);
// The work file of optimise and repair: "PicDataTmp.pmd" in the program's home.
QString maintenanceWorkFile();

// The check a file must pass before it may stand for a library: it opens, the engine's quick
// check finds nothing, and it holds the tables Album, picture and parameter.
bool checkLibraryFile(const QString& path, QString* error);

// A consistent copy of the open library (online backup API, the library stays in use) as
// folder/backupFileName(day), replacing an older one only with a complete, checked copy.
// Outcome::file is the backup's path.
Outcome backupLibrary(db::Connection& library, const QString& folder, const QDate& day,
                      const db::CopyProgress& progress = {});

// A new library at target as a consistent copy of the open library; fails when target exists.
Outcome copyOpenLibrary(db::Connection& library, const QString& target);

// A new library at target as a copy of the template, replacing a file there, but never the
// library named openLibrary (the same file, whatever the path says).
Outcome copyTemplateLibrary(const QString& model, const QString& target, const QString& openLibrary);

// Replaces the library at libraryPath by the photo library source, which must pass
// checkLibraryFile first. The library must not be open.
Outcome restoreLibrary(const QString& source, const QString& libraryPath);

// Compacts the library (VACUUM INTO workFile), checks the copy in full and puts it in place.
// The library must not be open.
Outcome optimiseLibrary(const QString& libraryPath, const QString& workFile);

// Copies every readable row of every table into a fresh library made from the template
// model, checks it in full and puts it in place. The damaged original is kept beside the
// library under a name with the time now (Outcome::file). The library must not be open.
Outcome repairLibrary(const QString& libraryPath, const QString& model, const QString& workFile,
                      const QDateTime& now);

}  // namespace store

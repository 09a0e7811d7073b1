#pragma once

#include <QString>

namespace db {

class Connection;

// What a salvage copy took over.
struct SalvageReport {
    qint64 rowsCopied = 0;
    int tables = 0;           // tables of the damaged file that were found
    bool damageSeen = false;  // some row or table could not be read
};

// Copies every row that can still be read, from every table of the damaged database file at
// damagedPath, into the same table of target (an existing database whose rows in those tables
// are replaced). Rows keep their ids; a table the target lacks is made from the damaged
// file's own definition, with its indexes. A row that cannot be read whole is left out and
// the rows after it are looked for. The damaged file is opened read-only and never written.
// Raises DbError when the damaged file cannot be opened at all or the target cannot be
// written.
SalvageReport salvageInto(const QString& damagedPath, Connection& target);

}  // namespace db

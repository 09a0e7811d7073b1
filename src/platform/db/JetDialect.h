#pragma once

#include <QString>

namespace db {

// Maps the Jet type words of a "create table" statement to SQLite's where a column's type
// stands (column names and quoted texts stay as written): counter becomes an auto-increment
// integer key, LONGTEXT and MEMO text, LONGBINARY, IMAGE and OLEOBJECT blob. Other statements
// pass unchanged.
QString translateJetSql(const QString& sql);

}  // namespace db

/*
 * Creates test library files, either by running the schema script on a new file or by copying the
 * built template, and opens connections to them in read-only or read-write mode.
 */
#include "support/TestLibrary.h"

#include <QFile>
#include <QString>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"

namespace testsupport {

QString schemaSql() {
    // FOTARIX_SCHEMA_SQL is a path fixed when the tests are built.
    QFile file(QStringLiteral(FOTARIX_SCHEMA_SQL));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

bool makeEmptyLibrary(const QString& path) {
    QFile empty(path);
    // The file is created or emptied before the schema is loaded, so no rows from an old library
    // remain.
    if (!empty.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    empty.close();
    const QString schema = schemaSql();
    // A missing or empty schema file stops here, before any connection is made.
    if (schema.isEmpty()) return false;
    db::Connection connection;
    connection.setConnectionString(QLatin1String(db::kReadWriteConnection) + path);
    connection.open();
    connection.execute(schema);
    return true;
}

bool copyTemplateLibrary(const QString& path) {
    return QFile::copy(qEnvironmentVariable("FOTARIX_BUILD_DIR") + QStringLiteral("/Model.dll"),
                       path) &&
           QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner);
}

void openConnection(db::Connection& connection, const QString& path, bool readOnly) {
    // readOnly picks which connection prefix goes in front of the path.
    connection.setConnectionString(
        QLatin1String(readOnly ? db::kReadOnlyConnection : db::kReadWriteConnection) + path);
    connection.open();
}

}  // namespace testsupport

/*
 * Reads, adds, extracts and deletes the music rows of ScrFiles (scr_type '1') through a query
 * supplied by the caller. Each function first uses reset to close the query and load new SQL, then
 * opens or executes it, walks or appends rows, and closes it again. Row ids are parsed to integers
 * before they are put into SQL text.
 */
#include "show/MusicRows.h"

#include <QFile>
#include <QFileInfo>

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "ui/Utils.h"

namespace show {
namespace {

// The query is closed before its SQL is replaced, so the same object can carry the next statement.
db::Query& reset(db::Query& query, const QString& sql) {
    query.close();
    query.clearSql();
    query.addSql(sql);
    return query;
}

}  // namespace

QString musicTitle(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    // qMax keeps a name shorter than four characters from giving a negative length: "ab" gives -2,
    // clamped to 0, so the title is empty.
    return name.left(qMax(qsizetype(0), name.size() - 4));
}

bool hasScrFiles(const db::Connection& connection) {
    return connection.tableNames().contains(QStringLiteral("ScrFiles"), Qt::CaseInsensitive);
}

QList<MusicRow> readMusicRows(db::Query& query) {
    QList<MusicRow> rows;
    // Without a connection or the table, no statement runs and the list is empty.
    if (!query.connection() || !hasScrFiles(*query.connection())) return rows;
    reset(query, QStringLiteral(
                     "Select id,scr_type,title,remark,file_name from ScrFiles where scr_type = '1'"))
        .open();
    for (query.first(); !query.eof(); query.next())
        rows.append({query.asText(QStringLiteral("id")), query.asText(QStringLiteral("title")),
                     query.asText(QStringLiteral("file_name"))});
    query.close();
    return rows;
}

void addMusicFiles(db::Query& query, const QStringList& files, bool withContent) {
    // The condition 1<>1 matches no rows, which opens an empty set with the table's columns, ready
    // for appending.
    reset(query, QStringLiteral("select * from ScrFiles where 1<>1")).open();
    for (const QString& file : files) {
        query.append();
        query.setText(QStringLiteral("title"), musicTitle(file));
        query.setText(QStringLiteral("scr_type"), QStringLiteral("1"));
        query.setText(QStringLiteral("file_name"), file);
        if (withContent) query.loadBlobFromFile(QStringLiteral("file_content"), file);
        query.post();
    }
    query.close();
}

QString extractMusicRow(db::Query& query, const QString& id) {
    bool digits = false;
    const qint64 number = id.toLongLong(&digits);
    // An id such as "12a" fails to parse and gives an empty path.
    if (!digits) return {};
    reset(query, QStringLiteral("Select * from ScrFiles where id=") + QString::number(number)).open();
    QString path;
    // When no row has the id, the path stays empty and no file is written.
    if (!query.isEmpty()) {
        path = ui::GetAppTempDir() + QFileInfo(query.asText(QStringLiteral("file_name"))).fileName();
        QFile::remove(path);
        query.saveBlobToFile(QStringLiteral("file_content"), path);
    }
    query.close();
    return path;
}

void deleteMusicRow(db::Query& query, const QString& id) {
    bool digits = false;
    const qint64 number = id.toLongLong(&digits);
    if (!digits) return;  // ids go into the statement as bare digits only
    reset(query, QStringLiteral("delete from ScrFiles where id = ") + QString::number(number))
        .execSql();
}

}  // namespace show

/*
 * Gives the paths of the installed screen saver and its library and works on the picture rows of
 * ScrFiles (scr_type '2'). Extraction runs a select on a library's temp query and saves one blob
 * column to a new temporary file named with the row's extension. rewritePictures first makes sure
 * every entry has a file on disk, and throws before any write if one is missing. It then deletes
 * all picture rows and appends the entries in order under one transaction.
 */
#include "show/ScreenSaverLibrary.h"

#include <QFile>
#include <QFileInfo>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "show/MusicRows.h"
#include "store/PhotoLibrary.h"
#include "ui/Utils.h"

namespace show {
namespace {

// Ids go into statements as bare digits only.
QString digits(const QString& id) {
    bool ok = false;
    const qint64 n = id.toLongLong(&ok);
    // A non-numeric id becomes "-1", so the statement stays valid instead of receiving arbitrary
    // text.
    return ok ? QString::number(n) : QStringLiteral("-1");
}

QString extensionOf(const QString& fileName) {
    const QString suffix = QFileInfo(fileName).suffix();
    // "a.b.jpg" gives ".jpg", and a name without a suffix gives an empty extension.
    return suffix.isEmpty() ? QString() : u'.' + suffix;
}

QString extractRow(store::PhotoLibrary& library, const QString& sql, const QString& blobColumn) {
    db::Query& q = library.temp(sql);
    q.open();
    // No matching row means an empty path and no file written.
    if (q.isEmpty()) {
        q.close();
        return {};
    }
    // Each extraction gets a fresh temporary name, so extracting the same row twice makes two
    // files.
    const QString path = ui::MakeTempFileName(extensionOf(q.asText(QStringLiteral("file_name"))));
    q.saveBlobToFile(blobColumn, path);
    q.close();
    return path;
}

}  // namespace

QString screenSaverProgram() { return ui::GetSystemDir() + QStringLiteral("/FotarixScr.scr"); }
QString screenSaverLibraryFile() { return ui::GetSystemDir() + QStringLiteral("/PicData.pmd"); }

void ensureScrFiles(store::PhotoLibrary& scr) {
    if (!hasScrFiles(scr.AdoConn())) scr.ExecuteSql(QString::fromLatin1(kCreateScrFiles));
}

QList<PictureEntry> readPictures(store::PhotoLibrary& scr) {
    QList<PictureEntry> entries;
    db::Query& q = scr.temp(QStringLiteral(
        "Select id,scr_type,title,remark,file_name from ScrFiles where scr_type = '2'"));
    q.open();
    for (q.first(); !q.eof(); q.next())
        entries.append({q.asText(QStringLiteral("title")), q.asText(QStringLiteral("remark")),
                        q.asText(QStringLiteral("file_name")), q.asText(QStringLiteral("id")),
                        QString(), PictureOrigin::Stored});
    q.close();
    return entries;
}

QString extractScrFile(store::PhotoLibrary& scr, const QString& id) {
    return extractRow(scr, QStringLiteral("Select * from ScrFiles where id=") + digits(id),
                      QStringLiteral("file_content"));
}

QString extractPhoto(store::PhotoLibrary& photos, const QString& id) {
    return extractRow(photos, QStringLiteral("Select * from picture where id=") + digits(id),
                      QStringLiteral("pic_content"));
}

void rewritePictures(store::PhotoLibrary& scr, QList<PictureEntry>& entries,
                     store::PhotoLibrary* photos) {
    for (PictureEntry& entry : entries) {
        // A recorded file that still exists is reused; a stale path is cleared and extracted
        // again.
        if (!entry.extracted.isEmpty() && QFileInfo(entry.extracted).isFile()) continue;
        entry.extracted.clear();
        if (entry.origin == PictureOrigin::Stored)
            entry.extracted = extractScrFile(scr, entry.id);
        else if (entry.origin == PictureOrigin::Photo && photos)
            entry.extracted = extractPhoto(*photos, entry.id);
        else if (entry.origin == PictureOrigin::Folder)
            entry.extracted = entry.fileName;
        // This check runs for every entry before the transaction starts, so a missing picture
        // stops the rewrite with the table untouched.
        if (entry.extracted.isEmpty() || !QFileInfo(entry.extracted).isFile())
            throw db::DbError(QStringLiteral("找不到图片“") + entry.caption +
                              QStringLiteral("”的内容，屏幕保护中的图片没有改变。"));
    }

    db::Connection& conn = scr.AdoConn();
    // The delete and every append share this transaction, and the commit at the end is its only
    // commit here.
    db::Transaction transaction(conn);
    // Every picture row is removed, not only the changed ones; the loop below writes the whole
    // list back.
    conn.execute(QStringLiteral("delete from ScrFiles where scr_type = '2'"));
    db::Query& q = scr.temp(QStringLiteral("select * from ScrFiles where 1<>1"));
    q.open();
    for (const PictureEntry& entry : entries) {
        q.append();
        q.setText(QStringLiteral("title"), entry.caption);
        q.setText(QStringLiteral("remark"), entry.remark);
        q.setText(QStringLiteral("scr_type"), QStringLiteral("2"));
        q.setText(QStringLiteral("file_name"), entry.fileName);
        // The stored bytes are read from the entry's extracted file.
        q.loadBlobFromFile(QStringLiteral("file_content"), entry.extracted);
        q.post();
    }
    q.close();
    transaction.commit();
}

}  // namespace show

/*
 * Reads the screen saver's library through one read-only connection kept in m_conn. open() loads
 * the options, the picture rows and the music ids. pictureBytes() and extractMusic() read stored
 * contents through that same connection, so they need open() to have created it first.
 */
#include "screensaver/ScrData.h"

#include <QFile>
#include <QFileInfo>
#include <cmath>

#include "platform/db/BlobStream.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "ui/Utils.h"

namespace scr {
namespace {

QString option(db::Connection& conn, const char* key) {
    db::Query q(&conn);
    // Gives the first matching row's pvalue, or an empty text when the key has no row; that empty
    // text yields the 3 s interval and true for both switches in open().
    q.setSql(QStringLiteral("select * from parameter where domain_no=") + db::quoted(QString::fromUtf8(key)));
    q.open();
    return q.isEmpty() ? QString() : q.asText(QStringLiteral("pvalue"));
}

}  // namespace

int intervalFromText(const QString& text) {
    bool ok = false;
    const double seconds = text.trimmed().toDouble(&ok);
    // For example " 2.5" gives 2500, while "0.5" or "abc" gives 3000 and "3600" gives 3600000.
    if (!ok || !std::isfinite(seconds) || seconds < 1 || seconds > 3600) return 3000;
    return static_cast<int>(std::lround(seconds * 1000));
}

ScrData::ScrData() = default;
ScrData::~ScrData() = default;

bool ScrData::open(const QString& libraryFile) {
    // The lists are cleared first so a second open() replaces the show instead of adding to it,
    // and the new connection replaces the old one.
    m_pictures.clear();
    m_music.clear();
    m_conn = std::make_unique<db::Connection>();
    try {
        if (!QFileInfo(libraryFile).isFile()) {
            m_error = QStringLiteral("找不到屏幕保护照片库“%1”。").arg(libraryFile);
            return false;
        }
        m_conn->setConnectionString(QString::fromLatin1(db::kReadOnlyConnection) + libraryFile);
        m_conn->open();
        const QStringList tables = m_conn->tableNames();
        // Table names are matched without regard to case; without a parameter table the options
        // keep the values they had.
        if (tables.contains(QStringLiteral("parameter"), Qt::CaseInsensitive)) {
            m_intervalMs = intervalFromText(option(*m_conn, "切换时间"));
            m_randomEffects = option(*m_conn, "随机使用切换效果") != u"False";
            m_loopMusic = option(*m_conn, "是否循环播放") != u"False";
        }
        if (!tables.contains(QStringLiteral("ScrFiles"), Qt::CaseInsensitive)) return true;
        db::Query q(m_conn.get());
        q.setSql(QStringLiteral("Select id,scr_type,title,file_name from ScrFiles order by id"));
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString type = q.asText(QStringLiteral("scr_type"));
            const qint64 id = q.asInteger(QStringLiteral("id"));
            // scr_type is compared as text: "2" is a picture, "1" is music, and any other value is
            // ignored.
            if (type == u"2")
                m_pictures.append({id, q.asText(QStringLiteral("title")), q.asText(QStringLiteral("file_name"))});
            else if (type == u"1")
                m_music.append(id);
        }
    } catch (const db::DbError& e) {
        // Rows read before the error are dropped, so a partly read library shows nothing.
        m_pictures.clear();
        m_music.clear();
        m_error = e.message();
        return false;
    }
    return true;
}

QByteArray ScrData::pictureBytes(qint64 id) const {
    QByteArray bytes;
    try {
        const db::BlobAddress address{m_conn.get(), QStringLiteral("ScrFiles"), QStringLiteral("file_content"), id};
        // The stored size only reserves space, and qMax keeps a negative size out; the callback
        // returns true to keep reading.
        bytes.reserve(qMax(qint64(0), db::blobBytes(address)));
        db::readBlob({m_conn.get(), QStringLiteral("ScrFiles"), QStringLiteral("file_content"), id},
                     [&bytes](const char* data, qint64 size) {
                         bytes.append(data, size);
                         return true;
                     },
                     QString());
    } catch (const db::DbError&) {
        return {};
    }
    return bytes;
}

QStringList ScrData::extractMusic() const {
    QStringList files;
    for (qint64 id : m_music) {
        try {
            db::Query q(m_conn.get());
            q.setSql(QStringLiteral("Select * from ScrFiles where id=") + QString::number(id));
            q.open();
            if (q.isEmpty()) continue;
            const QString path =
                ui::GetAppTempDir() + QFileInfo(q.asText(QStringLiteral("file_name"))).fileName();
            QFile::remove(path);
            q.saveBlobToFile(QStringLiteral("file_content"), path);
            files << path;
        } catch (const db::DbError&) {
            continue;  // a row that cannot be read plays no music
        }
    }
    return files;
}

}  // namespace scr

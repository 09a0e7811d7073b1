/*
 * Writes a file's bytes into one photo row through the library's temporary query: open the row by
 * id, edit it, set modify_date and pic_content, then post.
 */
#include "viewer/PhotoRowWriter.h"

#include <QDateTime>

#include "platform/db/Query.h"
#include "store/PhotoLibrary.h"

namespace viewer {

bool storePhotoFile(store::PhotoLibrary& library, qint64 photoId, const QString& file) {
    db::Query& query = library.temp(QStringLiteral("select * from picture where id =") +
                                    QString::number(photoId));
    query.open();
    if (query.isEmpty()) {
        query.close();
        return false;
    }
    query.edit();
    query.setDateTime(QStringLiteral("modify_date"), QDateTime::currentDateTime());
    query.loadBlobFromFile(QStringLiteral("pic_content"), file);
    // A failing post is cancelled and the query closed before the error goes on, so the query ends
    // closed either way.
    try {
        query.post();
    } catch (...) {
        query.cancel();
        query.close();
        throw;
    }
    query.close();
    return true;
}

}  // namespace viewer

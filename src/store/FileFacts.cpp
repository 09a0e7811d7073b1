#include "store/FileFacts.h"

#include <QFileInfo>

namespace store {

CreationTime creationTimeOf(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return {};
    CreationTime result;
    QDateTime time = info.birthTime();  // statx's birth time where the file system has one
    result.isBirth = time.isValid();
    if (!result.isBirth) time = info.metadataChangeTime();
    time = time.toLocalTime();
    const qint64 seconds = time.toSecsSinceEpoch();
    result.time = QDateTime::fromSecsSinceEpoch(seconds - (seconds % 2));
    return result;
}

}  // namespace store

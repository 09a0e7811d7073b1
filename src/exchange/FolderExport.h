#pragma once

#include <QString>
#include <QStringList>

#include "exchange/AlbumPackage.h"

namespace db {
class Connection;
}

// Export to a folder: the photos of an album written out as ordinary files with their stored
// bytes and names, the person's way to get their photos out of the library file.
namespace exchange {

struct FolderOutcome {
    bool ok = false;
    QString error;      // why it stopped, in words for the person
    QStringList files;  // the files written, complete, in the order written
};

// Writes the photos of album albumId into folder and, with subAlbums, the photos of each album
// below it into a sub-folder named after that album (nested as the albums are). Each file is
// named after the photo (made safe for the file system, with the stored file's extension when
// the name has none); a name already taken gets " (2)", " (3)", ... before the extension.
// Nothing is ever overwritten, and each file appears under its name only complete and synced.
// On a failure the files written before it stay.
FolderOutcome exportToFolder(db::Connection& library, qint64 albumId, const QString& folder, bool subAlbums,
                             const Progress& progress = {});

// A name that the file system takes as one file name: no '/', no characters that common
// removable-disk file systems refuse, no control characters, no trailing dots or blanks, at
// most 200 bytes; fallback when nothing is left.
QString safeFileName(const QString& name, const QString& fallback);

}  // namespace exchange

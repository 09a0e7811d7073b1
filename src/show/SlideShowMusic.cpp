/*
 * Returns the file names of the library's music rows, after creating ScrFiles when it is missing
 * and the library is writable.
 */
#include "show/SlideShowMusic.h"

#include "show/MusicRows.h"
#include "store/PhotoLibrary.h"

namespace show {

QStringList slideShowMusic(store::PhotoLibrary& library) {
    if (!hasScrFiles(library.AdoConn()) && !library.readOnly())
        library.ExecuteSql(QString::fromLatin1(kCreateScrFiles));
    QStringList files;
    for (const MusicRow& row : readMusicRows(library.AdoTemp())) files << row.fileName;
    return files;
}

}  // namespace show

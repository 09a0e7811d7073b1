#pragma once

// The screen-saver library's file operations: where the screen saver and its library live,
// the ScrFiles table, the options, the stored pictures and their rewrite. The library is a
// photo library opened as store::PhotoLibrary (its AdoTemp is the screen saver's query).
// Database failures are raised as db::DbError.

#include <QList>
#include <QString>

namespace store {
class PhotoLibrary;
}

namespace show {

// The options the screen-saver program reads.
inline constexpr const char* kIntervalKey = "切换时间";
inline constexpr const char* kRandomEffectsKey = "随机使用切换效果";
inline constexpr const char* kLoopMusicKey = "是否循环播放";

// Where a picture entry's bytes come from while it holds no extracted file: a stored
// screen-saver picture (its ScrFiles id), a photo of the open library (its picture id), or a
// file from a folder (always extracted: the file itself).
enum class PictureOrigin { Stored, Photo, Folder };

struct PictureEntry {
    QString caption;
    QString remark;
    QString fileName;
    QString id;
    QString extracted;  // a file holding the picture's bytes; empty until one is made
    PictureOrigin origin = PictureOrigin::Stored;
};

// The installed program and its library in the system folder.
QString screenSaverProgram();
QString screenSaverLibraryFile();

// Creates ScrFiles where the library lacks it.
void ensureScrFiles(store::PhotoLibrary& scr);
// The stored pictures in row order (origin Stored, nothing extracted).
QList<PictureEntry> readPictures(store::PhotoLibrary& scr);
// Writes the bytes of a stored row (ScrFiles, file_content) or of a photo (picture,
// pic_content) to a new temporary file named with the extension of its file_name. Empty when
// the row does not exist.
QString extractScrFile(store::PhotoLibrary& scr, const QString& id);
QString extractPhoto(store::PhotoLibrary& photos, const QString& id);

// Makes sure every entry has an extracted file (stored rows from the screen-saver library,
// photos from the photo library when given), then replaces all stored pictures by the
// entries, in their order, with the exact bytes of those files. One transaction: on any
// failure (an entry whose bytes cannot be found, a full disk) the stored pictures stay as they
// were and DbError is raised. Entries get their extracted files recorded.
void rewritePictures(store::PhotoLibrary& scr, QList<PictureEntry>& entries,
                     store::PhotoLibrary* photos);

}  // namespace show

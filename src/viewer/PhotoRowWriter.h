#pragma once

#include <QString>

namespace store {
class PhotoLibrary;
}

namespace viewer {

// Stores the bytes of `file` as the photo's pic_content and the current local date-time as its
// modify_date; no other column changes. False when the photo's row no longer exists. Engine and
// file errors raise db::DbError, and the row then keeps its previous content.
bool storePhotoFile(store::PhotoLibrary& library, qint64 photoId, const QString& file);

}  // namespace viewer

#pragma once

#include <QStringList>

namespace store {
class PhotoLibrary;
}

namespace show {

// The music of a slide show: the file names of the library's music list, in the order the
// library returns them. The music table is made first where the library lacks it (and can be
// written). Raises db::DbError from the engine.
QStringList slideShowMusic(store::PhotoLibrary& library);

}  // namespace show

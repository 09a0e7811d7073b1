#pragma once

#include <functional>

#include <QStringList>

class QTreeWidget;
class QWidget;

namespace photos {
class PhotoBrowser;
}
namespace store {
class PhotoLibrary;
}

namespace viewer {

// What the viewer needs of the main window: the library, its photo list (whose selected row is
// the viewer's current photo), the album tree, the window itself (hidden while the viewer is
// open) and the settings dialog, which lives above the viewer's layer.
struct ViewerContext {
    store::PhotoLibrary* library = nullptr;
    photos::PhotoBrowser* browser = nullptr;
    QTreeWidget* tree = nullptr;
    QWidget* mainWindow = nullptr;
    std::function<void(QWidget* parent)> openSettings;
    // The slide show's music files in play order (the library's music list); none without it.
    std::function<QStringList()> slideShowMusic;
};

}  // namespace viewer

#pragma once

#include <functional>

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
};

}  // namespace viewer

#pragma once

// The main window's parts around a photo browser, for the photos tests:
//
//   BrowserWindow parts = makeBrowserWindow(library);   // tree built, window not shown yet
//   parts.window->show();
//   parts.browser->TreeChange(node);

#include <memory>

#include <QWidget>

class QTreeWidget;
class TTreeMaker;

namespace photos {
class PhotoBrowser;
}

namespace store {
class PhotoLibrary;
}

struct BrowserWindow {
    std::unique_ptr<QWidget> window;  // owns the rest
    QTreeWidget* tree = nullptr;
    TTreeMaker* maker = nullptr;
    photos::PhotoBrowser* browser = nullptr;
};

// A 700 x 600 window stacking the album tree (built from the library's albums), the list,
// preview and information hosts and a status bar, with a browser on library over them.
BrowserWindow makeBrowserWindow(store::PhotoLibrary& library);

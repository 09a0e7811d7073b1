#include "BrowserWindow.h"

#include <QStatusBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "albums/TTreeMaker.h"
#include "photos/PhotoBrowser.h"
#include "store/PhotoLibrary.h"
#include "support/AlbumTree.h"

BrowserWindow makeBrowserWindow(store::PhotoLibrary& library) {
    BrowserWindow parts;
    parts.window = std::make_unique<QWidget>();
    parts.window->resize(700, 600);
    auto* layout = new QVBoxLayout(parts.window.get());
    parts.tree = new QTreeWidget;
    auto* listHost = new QWidget;
    auto* previewHost = new QWidget;
    auto* infoHost = new QWidget;
    // Each host starts empty with only a vertical layout, and the browser receives the hosts
    // through its context.
    for (QWidget* host : {listHost, previewHost, infoHost}) new QVBoxLayout(host);
    auto* status = new QStatusBar;
    for (QWidget* w : {static_cast<QWidget*>(parts.tree), listHost, previewHost, infoHost,
                       static_cast<QWidget*>(status)})
        layout->addWidget(w);
    // The maker and the browser are parented to the window, so resetting the unique_ptr deletes
    // them with the rest.
    parts.maker = new TTreeMaker(parts.window.get());
    testsupport::bindAlbumTree(*parts.maker, parts.tree, &library.ADOQuery1());
    parts.maker->BuildTree(QStringLiteral("0"));
    parts.browser = new photos::PhotoBrowser(
        {&library, parts.maker, parts.tree, listHost, previewHost, infoHost, status},
        parts.window.get());
    return parts;
}

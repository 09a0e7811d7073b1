/*
 * Wires the maintenance menu entries to store::MaintenanceCommands. Each click builds a fresh
 * command object through commandsFor, so the library path and the callbacks are read at click
 * time, and then calls the one member function the table names. The callbacks let a command stop
 * the browser's background work, reload the tree after the connection is reopened, record the next
 * library while forgetting the command-line one, and restart the program.
 */
#include "app/MaintenanceMenu.h"

#include <QTreeWidget>
#include <QTreeWidgetItem>
#include <QTreeWidgetItemIterator>

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "app/AppSettings.h"
#include "app/LibraryArgument.h"
#include "app/Restart.h"
#include "app/TFrm_Main.h"
#include "photos/PhotoBrowser.h"
#include "store/MaintenanceCommands.h"
#include "ui/Notice.h"

namespace app {
namespace {

// After the connection was opened again: the album query, the tree, and the album that was
// selected with its photos read from the file as it is now.
void reloadTree(TFrm_Main& window) {
    // GetSelectedId may throw when nothing is selected; selectedId then stays empty and no node is
    // selected again afterwards.
    QString selectedId;
    try {
        window.treeMaker()->GetSelectedId(selectedId);
    } catch (...) {
        // no album selected: none to select again
    }
    window.library().ReloadAlbums();
    if (!window.RebuildAlbumTree(QStringLiteral("0"))) {
        ui::ShowNotice(QStringLiteral("相册导航树创建失败！"), ui::NoticeInfo);
        return;
    }
    // Walks every node of the rebuilt tree. The first node whose id matches the old selection is
    // selected and its photos are loaded; if none matches, nothing is selected here.
    for (QTreeWidgetItemIterator it(window.tree()); *it; ++it) {
        QString id;
        window.treeMaker()->GetNodeId(*it, id);
        if (!selectedId.isEmpty() && id == selectedId) {
            albums::selectTreeNode(window.tree(), *it);
            window.browser()->TreeChange(*it);
            return;
        }
    }
}

store::MaintenanceCommands commandsFor(TFrm_Main& window) {
    store::MaintenanceCommands::Context context;
    context.library = &window.library();
    context.parent = &window;
    context.libraryPath = window.PicDbPath();
    context.stopReaders = [&window] { window.browser()->finishBackgroundWork(); };
    context.reloadAlbums = [&window] { reloadTree(window); };
    // Both steps are needed: the settings file names the new library, and the command-line library
    // no longer overrides it, so the restart that follows opens the new one.
    context.setNextLibrary = [](const QString& path) {
        writeLibraryPath(path);
        forgetRunLibrary();
    };
    context.restart = [] { restartProgram(); };
    return store::MaintenanceCommands(std::move(context));
}

}  // namespace

void addMaintenanceHandlers(TFrm_Main& window, QHash<QString, std::function<void(QObject*)>>& handlers) {
    const std::pair<const char*, void (store::MaintenanceCommands::*)()> commands[] = {
        {"N82Click", &store::MaintenanceCommands::N82Click},
        {"N86Click", &store::MaintenanceCommands::N86Click},
        {"N114Click", &store::MaintenanceCommands::N114Click},
        {"N115Click", &store::MaintenanceCommands::N115Click},
        {"N117Click", &store::MaintenanceCommands::N117Click},
        {"N37Click", &store::MaintenanceCommands::N37Click},
    };
    // The command is a member-function pointer, so one loop registers all six names; commandsFor
    // runs inside the handler, at click time.
    for (const auto& [name, command] : commands)
        handlers.insert(QLatin1String(name), [&window, command](QObject*) {
            store::MaintenanceCommands commands = commandsFor(window);
            (commands.*command)();
        });
}

void showLibraryProperties(TFrm_Main& window) { commandsFor(window).showProperties(); }

}  // namespace app

/*
 * Registers the three album exchange commands in the main window's handler table, each as a
 * closure that builds a fresh command context from the window at the moment it runs.
 */
#include "app/ExchangeMenu.h"

#include "app/TFrm_Main.h"
#include "exchange/ExchangeCommands.h"
#include "photos/PhotoBrowser.h"
#include "store/PhotoLibrary.h"
#include "ui/Notice.h"

namespace app {

void addExchangeHandlers(TFrm_Main& window, QHash<QString, std::function<void(QObject*)>>& handlers) {
    const std::pair<const char*, void (exchange::ExchangeCommands::*)()> commands[] = {
        {"N89Click", &exchange::ExchangeCommands::N89Click},
        {"N90Click", &exchange::ExchangeCommands::N90Click},
        {"N103Click", &exchange::ExchangeCommands::N103Click},
    };
    for (const auto& [name, command] : commands)
        handlers.insert(QLatin1String(name), [&window, command](QObject*) {
            exchange::ExchangeCommands::Context context;
            context.library = &window.library();
            context.tree = window.tree();
            context.treeMaker = window.treeMaker();
            context.parent = &window;
            context.stopReaders = [&window] { window.browser()->finishBackgroundWork(); };
            // Reloads the albums before rebuilding the tree from node "0", so the rebuilt tree
            // reflects the library's current albums.
            context.rebuildTree = [&window] {
                window.library().ReloadAlbums();
                if (!window.RebuildAlbumTree(QStringLiteral("0")))
                    ui::ShowNotice(QStringLiteral("相册导航树创建失败！"), ui::NoticeInfo);
            };
            // The context is filled on every call, so it uses the window's library and tree as
            // they are at click time; the closures hold the window by reference, so the window
            // must outlive the table.
            exchange::ExchangeCommands commands(std::move(context));
            (commands.*command)();
        });
}

}  // namespace app

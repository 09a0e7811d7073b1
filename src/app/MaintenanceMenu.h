#pragma once

#include <functional>

#include <QHash>
#include <QString>

class QObject;
class TFrm_Main;

// The library maintenance commands of the main window (new, open, backup, restore, optimise,
// repair, properties), wired to the window's library, tree and settings.
namespace app {

// Adds N82Click, N86Click, N114Click, N115Click, N117Click and N37Click to the window's
// handler table.
void addMaintenanceHandlers(TFrm_Main& window, QHash<QString, std::function<void(QObject*)>>& handlers);
// Tag 110: the library's properties window.
void showLibraryProperties(TFrm_Main& window);

}  // namespace app

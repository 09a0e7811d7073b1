#pragma once

#include <functional>

#include <QHash>
#include <QString>

class QObject;
class TFrm_Main;

namespace app {

// Adds the album exchange commands N89Click (import), N90Click (export) and N103Click (export
// to a folder) to the window's handler table.
void addExchangeHandlers(TFrm_Main& window, QHash<QString, std::function<void(QObject*)>>& handlers);

}  // namespace app

#include "app/Restart.h"

#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include "app/LibraryArgument.h"

namespace app {
namespace {

std::function<void(const RestartRequest&)>& handler() {
    static std::function<void(const RestartRequest&)> instance;
    return instance;
}

}  // namespace

RestartRequest currentRestartRequest() {
    RestartRequest request;
    request.program = QCoreApplication::applicationFilePath();
    request.arguments = restartArguments(QCoreApplication::arguments().mid(1));
    request.workingFolder = QDir::currentPath();
    return request;
}

void restartProgram() {
    const RestartRequest request = currentRestartRequest();
    if (handler()) {
        handler()(request);
        return;
    }
    // A detached process inherits this one's environment.
    QProcess::startDetached(request.program, request.arguments, request.workingFolder);
    // Leaving the event loop directly passes by the main window's close handling, which would
    // ask whether to exit and empty the temporary folder.
    QCoreApplication::exit(0);
}

void setRestartHandler(std::function<void(const RestartRequest&)> h) { handler() = std::move(h); }

}  // namespace app

#pragma once

#include <functional>

#include <QString>
#include <QStringList>

// Starting the program again, as switching libraries and restoring a backup require: the
// program's own executable with the same arguments, environment and working folder is started,
// then this instance ends at once, without the exit question and without emptying the
// temporary folder (the new instance goes on using it).
namespace app {

struct RestartRequest {
    QString program;
    QStringList arguments;
    QString workingFolder;
};

// What the running program would be started again with.
RestartRequest currentRestartRequest();

// Starts the program again and ends this instance's event loops.
void restartProgram();

// Tests replace what restartProgram does with the request (an empty function restores it).
void setRestartHandler(std::function<void(const RestartRequest&)> handler);

}  // namespace app

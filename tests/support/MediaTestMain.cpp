/*
 * Creates a temporary folder with home and run subfolders, then points the sound-related
 * environment at it and picks the GStreamer back end.
 */
#include "support/MediaTestMain.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace testsupport {

std::unique_ptr<QTemporaryDir> prepareMediaEnvironment() {
    auto env = std::make_unique<QTemporaryDir>();
    QDir().mkpath(env->filePath("home"));
    QDir().mkpath(env->filePath("run"));
    // The run folder is made owner-only, as the XDG base directory rules require of
    // XDG_RUNTIME_DIR.
    QFile::setPermissions(env->filePath("run"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", env->filePath("home").toUtf8());
    qputenv("XDG_RUNTIME_DIR", env->filePath("run").toUtf8());
    qputenv("QT_MEDIA_BACKEND", "gstreamer");
    return env;
}

}  // namespace testsupport

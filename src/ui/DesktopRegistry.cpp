/*
 * Reads and writes desktop values in one section of registry.ini in the system folder; each call
 * goes straight to the ini file, and nothing is cached between calls.
 */
#include "ui/DesktopRegistry.h"

#include "platform/desktop/IniFile.h"
#include "ui/Utils.h"

namespace ui {
namespace {

const QString kDesktopKey = QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Desktop");

}  // namespace

// GetSystemDir() has no trailing slash and creates the folder on every call, so the '/' is added
// here.
QString desktopRegistryFile() { return GetSystemDir() + QStringLiteral("/registry.ini"); }

QString readDesktopValue(const QString& name) {
    return desktop::iniRead(desktopRegistryFile(), kDesktopKey, name);
}

bool writeDesktopValue(const QString& name, const QString& value) {
    return desktop::iniWrite(desktopRegistryFile(), kDesktopKey, name, value);
}

}  // namespace ui

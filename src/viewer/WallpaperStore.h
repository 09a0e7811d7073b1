#pragma once

// The desktop values (registry store) live in ui/DesktopRegistry.h, shared with the
// screen-saver maker; the viewer keeps its names for them.

#include "ui/DesktopRegistry.h"

namespace viewer {

using ui::desktopRegistryFile;
using ui::readDesktopValue;
using ui::writeDesktopValue;

}  // namespace viewer

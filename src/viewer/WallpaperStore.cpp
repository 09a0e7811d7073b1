// The registry store moved to ui/DesktopRegistry.cpp; this file only keeps the viewer's
// header compiled on its own.
#include "viewer/WallpaperStore.h"

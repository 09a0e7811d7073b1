#pragma once

#include <memory>

class QTemporaryDir;

// For the main() of a test that plays sound, before the application is made: Qt, the sound
// server client and GStreamer write under HOME and XDG_RUNTIME_DIR, so both point into a
// private temporary folder, and the GStreamer back end (which plays without a sound card) is
// chosen. The folder lives as long as the returned object.
namespace testsupport {

std::unique_ptr<QTemporaryDir> prepareMediaEnvironment();

}  // namespace testsupport

#pragma once

#include <QString>

// Writing whole files so that a crash, a kill or a full disk never leaves a half-written file
// under a name a person relies on: data goes to a work file, is forced to the disk, and only
// then takes the final name in one rename.
namespace store {

// Forces a file's data, or a folder's entries, to the disk. False when that fails.
bool syncFile(const QString& path);
bool syncFolder(const QString& folder);

// Copies from to a new file at to (replacing it) and forces it to the disk; on any failure
// the partial file is removed and false returned with the reason.
bool copyFileSynced(const QString& from, const QString& to, QString* error);

// Gives the complete, synced work file the name target in one step (replacing a file there)
// and forces the folder entry to the disk. A work file on another file system is first copied
// beside the target under a work name. On failure the target is as it was, the work file
// is removed, and false returned with the reason.
bool installFile(const QString& work, const QString& target, QString* error);

// True when both paths name the same existing file (device and inode), whatever the paths say.
bool sameFile(const QString& a, const QString& b);

// A work name beside path, in the same folder, that no file has.
QString workNameBeside(const QString& path);

}  // namespace store

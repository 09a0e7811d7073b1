#pragma once

#include <functional>

#include <QString>

namespace db {
class Connection;
}

// Album packages: a photo library file holding one album tree (and, when asked, its photos),
// written from the open library and read back into it, in this or another installation.
//
// Export writes into a work file beside the chosen name (a copy of the template), checks the
// finished package and only then gives it the name, replacing a file there; a failure or a
// kill leaves no half package under the name. Import runs in one transaction on the open
// library: it adds everything or nothing. Photos keep their bytes, dates and size, and pass
// through memory a chunk at a time.
namespace exchange {

// Progress of a run: start(outer maximum) once, then step(outer position, inner maximum,
// inner position) after each album and each photo.
struct Progress {
    std::function<void(int outerMax)> start;
    std::function<void(int outer, int innerMax, int inner)> step;
};

struct Outcome {
    bool ok = false;
    QString error;  // why it failed, in words for the person
    int albums = 0;
    int photos = 0;
};

struct ExportRequest {
    QString packagePath;  // the package's final name
    QString model;        // the template library the package starts from
    qint64 albumId = 0;   // the album exported as the package's top album
    bool photos = true;   // the albums' photos too
    bool subAlbums = true;  // every album below it too
};

// Writes the package. The open library (the same file, whatever the path says) is never
// the target. The top album gets parent 0 in the package, every other album its parent's
// package id. The library is only read.
Outcome exportPackage(db::Connection& library, const ExportRequest& request,
                      const Progress& progress = {});

// Adds the albums of the package at packagePath under the album targetId of the open library,
// each under the new id of its package parent; albums whose parent is 0, is no album of the
// package, or lies on a parent cycle hang under targetId. With photos, every album's photos
// come along (photos of the package's recycle bin do not). The package is opened read-only
// and must be a sound photo library other than the open one.
Outcome importPackage(db::Connection& library, const QString& packagePath, qint64 targetId,
                      bool photos, const Progress& progress = {});

}  // namespace exchange

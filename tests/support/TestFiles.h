#pragma once

// Plain files for tests: whole reads and writes, and pictures that do not compress.
//
//   QVERIFY(testsupport::writeBytes(path, bytes));
//   QCOMPARE(testsupport::fileBytes(path), bytes);

#include <QtGlobal>

class QByteArray;
class QString;

namespace testsupport {

// The file's bytes; empty when it cannot be read.
QByteArray fileBytes(const QString& path);

// Replaces the file's content with bytes; false unless all of them were written.
bool writeBytes(const QString& path, const QByteArray& bytes);

// Writes a side x side PNG of random pixels made from seed to path and answers path: its
// bytes span several library pages. Fatal when it cannot be written.
QString noisePhoto(const QString& path, int side, quint32 seed);

}  // namespace testsupport

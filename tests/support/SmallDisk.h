#pragma once

// A tmpfs of the given size ("8m") mounted on a fresh folder for as long as the object lives,
// for tests of a full disk. Mounting needs the right to; mounted() tells whether it worked.
//
//   testsupport::SmallDisk disk(QStringLiteral("8m"));
//   if (!disk.mounted()) QSKIP("mounting a tmpfs is not permitted here");

#include <QTemporaryDir>

namespace testsupport {

class SmallDisk final {
public:
    explicit SmallDisk(const QString& size);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool mounted() const { return m_mounted; }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
};

}  // namespace testsupport

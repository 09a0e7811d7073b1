/*
 * Mounts a size-limited tmpfs over a temporary folder, and unmounts it when the object goes away.
 */
#include "support/SmallDisk.h"

#include <sys/mount.h>

#include <QFile>

namespace testsupport {

SmallDisk::SmallDisk(const QString& size) {
    const QByteArray options = "size=" + size.toLatin1();
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", 0,
                        options.constData()) == 0;
}

SmallDisk::~SmallDisk() {
    // MNT_DETACH unmounts even if files there are still open, before m_dir is destroyed and
    // removes the folder.
    if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

}  // namespace testsupport

#pragma once

// What the screen saver shows, read from its library: the pictures (ScrFiles rows of type
// '2', in row order), the music (type '1') and the options. The library is opened read-only;
// a missing, damaged or foreign file gives an empty show and a reason.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {
class Connection;
}

namespace scr {

struct ScrPicture {
    qint64 id = 0;
    QString title;
    QString fileName;
};

class ScrData final {
public:
    ScrData();
    ~ScrData();

    // False with error() set when the file cannot be read as a library.
    bool open(const QString& libraryFile);
    QString error() const { return m_error; }

    const QList<ScrPicture>& pictures() const { return m_pictures; }
    // The stored bytes of a picture; empty when they cannot be read.
    QByteArray pictureBytes(qint64 id) const;
    // Writes the stored music to the temporary folder (under each file's own name) and
    // answers those files in row order; rows that cannot be written are left out.
    QStringList extractMusic() const;

    int intervalMs() const { return m_intervalMs; }
    bool randomEffects() const { return m_randomEffects; }
    bool loopMusic() const { return m_loopMusic; }

private:
    std::unique_ptr<db::Connection> m_conn;
    QString m_error;
    QList<ScrPicture> m_pictures;
    QList<qint64> m_music;
    int m_intervalMs = 3000;
    bool m_randomEffects = true;
    bool m_loopMusic = true;
};

// Seconds as the settings store them: a number from 1 to 3600 (decimals allowed); anything
// else gives the 3 s the settings show for an empty value.
int intervalFromText(const QString& text);

}  // namespace scr

#pragma once

#include <stdexcept>

#include <QString>

namespace db {

// The one error type of the database layer. An error of the engine carries its result code
// and a message for the person: for the common failures (disk full, read-only, locked, a
// damaged file, an I/O error, no memory, a file that cannot be opened) a sentence saying what
// happened and what to do, then the engine's own text as a detail line; for any other the
// engine's text alone.
class DbError final : public std::runtime_error {
public:
    // An error of this layer, told in its own words.
    explicit DbError(const QString& message);
    // An error of the engine: its (extended) result code and its own text.
    DbError(int engineCode, const QString& engineText);

    QString message() const { return m_message; }
    int engineCode() const { return m_engineCode; }  // 0 for errors of this layer

private:
    QString m_message;
    int m_engineCode = 0;
};

}  // namespace db

/*
 * An in-memory dataset over a select. open() runs the statement and caches every row in m_rows.
 * Navigation moves over m_visible, the indexes of the rows that pass the filter. When every column
 * comes from one table reached by one name, the select is rewritten to also fetch each row id and
 * to fetch blob columns as lengths. Such a query is editable: insert() or edit() builds m_editRow,
 * setValue or loadBlobFromFile marks columns dirty, and post() writes inside a savepoint, streams
 * files into blobs and reads the row back. Blob bytes are fetched only by value() or
 * saveBlobToFile().
 */
#include "platform/db/Query.h"

#include <algorithm>

#include <QFile>
#include <QRegularExpression>
#include <sqlite3.h>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/EngineError.h"
#include "platform/db/JetDialect.h"
#include "platform/db/SqlText.h"

namespace db {

struct Query::Row {
    std::vector<QVariant> values;  // blob columns hold their length (or NULL), not their bytes
    // -1 when rows were not tied to one table, or when an outer join gave that table no row.
    // Editing and blob streaming need a real id.
    qint64 rowId = -1;
    std::vector<QString> blobFiles;  // insert/edit only: files to stream into blob columns
    std::vector<bool> dirty;         // insert/edit only: columns that were set
};

namespace {

constexpr qint64 kMaxBlobBytes = 1000LL * 1000 * 1000;  // the engine's limit for one value
constexpr int kChunk = 1 << 20;
// Alias of the row id column the rewrite appends. It is read by position, just after the last
// named column.
const char* const kRowIdColumn = "__fotarix_rowid";

// Owns one prepared statement and finalizes it when it leaves scope, so each early throw in the
// callers releases it. Prepare, step and bind failures become DbError.
class Statement final {
public:
    Statement(sqlite3* db, const QString& sql) : m_db(db) {
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), static_cast<int>(text.size()), &m_stmt,
                               nullptr) != SQLITE_OK)
            throw engineError(db);
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return m_stmt; }
    // True while a row is available; throws on an engine error.
    bool step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw engineError(m_db);
    }
    // Binds a QVariant by its type. bool binds as 0 or 1, QByteArray as a blob, and QDateTime as
    // the text dateTimeText gives; any other type binds as its toString() text.
    void bind(int index, const QVariant& value) {
        int rc = SQLITE_OK;
        if (!value.isValid() || value.isNull()) {
            rc = sqlite3_bind_null(m_stmt, index);
        } else {
            switch (value.typeId()) {
                case QMetaType::Int:
                case QMetaType::LongLong:
                case QMetaType::UInt:
                case QMetaType::ULongLong:
                case QMetaType::Bool:
                    rc = sqlite3_bind_int64(m_stmt, index, value.toLongLong());
                    break;
                case QMetaType::Double:
                    rc = sqlite3_bind_double(m_stmt, index, value.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = value.toByteArray();
                    rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(),
                                             static_cast<sqlite3_uint64>(bytes.size()),
                                             SQLITE_TRANSIENT);
                    break;
                }
                case QMetaType::QDateTime:
                    rc = bindText(index, dateTimeText(value.toDateTime()));
                    break;
                default:
                    rc = bindText(index, value.toString());
            }
        }
        if (rc != SQLITE_OK) throw engineError(m_db);
    }
    // Binds a zero-filled value of size bytes, which streamBlobIntoRow later fills in place.
    void bindZeroBlob(int index, qint64 size) {
        if (sqlite3_bind_zeroblob64(m_stmt, index, static_cast<sqlite3_uint64>(size)) != SQLITE_OK)
            throw engineError(m_db);
    }

private:
    int bindText(int index, const QString& text) {
        const QByteArray utf8 = text.toUtf8();
        return sqlite3_bind_text64(m_stmt, index, utf8.constData(),
                                   static_cast<sqlite3_uint64>(utf8.size()), SQLITE_TRANSIENT,
                                   SQLITE_UTF8);
    }
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

// Maps the stored type of the current row's column. Integers become qint64, reals double, blobs a
// copy of their bytes, and NULL an invalid QVariant. Everything else is read as text. A blob
// column that the rewrite fetched as length() arrives here as an integer.
QVariant columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
        case SQLITE_INTEGER:
            return QVariant(static_cast<qint64>(sqlite3_column_int64(stmt, i)));
        case SQLITE_FLOAT:
            return QVariant(sqlite3_column_double(stmt, i));
        case SQLITE_BLOB: {
            const void* data = sqlite3_column_blob(stmt, i);
            return QVariant(QByteArray(static_cast<const char*>(data), sqlite3_column_bytes(stmt, i)));
        }
        case SQLITE_NULL:
            return QVariant();
        default:
            return QVariant(QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                sqlite3_column_bytes(stmt, i)));
    }
}

// Looks only at the declared type, so a column declared LONGBINARY or VARBINARY counts as a blob.
// An expression or an undeclared column does not count, whatever it holds.
bool isBlobType(const char* declared) {
    if (!declared) return false;
    const QByteArray type = QByteArray(declared).toUpper();
    return type.contains("BLOB") || type.contains("BINARY");
}

QString identifier(const QString& name) {
    QString text = name;
    text.replace(u'"', QStringLiteral("\"\""));
    return u'"' + text + u'"';
}

// Position of the select's own FROM keyword: outside quotes and parentheses. -1 when none.
int topLevelFrom(const QString& sql) {
    int depth = 0;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        // Inside a quote everything is skipped up to the closing character. A doubled quote closes
        // and reopens the quote, which comes to the same result.
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            quote = c == u'[' ? QChar(u']') : c;
        } else if (c == u'(') {
            ++depth;
        } else if (c == u')') {
            --depth;
        } else if (depth == 0 && (c == u'f' || c == u'F') &&
                   sql.mid(i, 4).compare(u"from", Qt::CaseInsensitive) == 0 &&
                   (i == 0 || !sql[i - 1].isLetterOrNumber()) &&
                   (i + 4 >= sql.size() || !(sql[i + 4].isLetterOrNumber() || sql[i + 4] == u'_'))) {
            return i;
        }
    }
    return -1;
}

// A plain table of a select's FROM clause and the name the statement reaches it by: its
// alias, or its own name, as written.
struct SourceTable {
    QString name;
    QString qualifier;
};

// Removes one level of quoting and undoes doubled closing characters: "a""b" gives a"b, and [x]
// gives x. Unquoted or single-quoted text passes unchanged.
QString unquotedName(const QString& text) {
    if (text.size() < 2 || !(text[0] == u'"' || text[0] == u'[' || text[0] == u'`')) return text;
    const QChar close = text[0] == u'[' ? QChar(u']') : text[0];
    return text.mid(1, text.size() - 2).replace(QString(2, close), QString(close));
}

// The tables named at the top level of the FROM clause that starts at `from`, in order.
// False when a source is not a plain table (a sub-select), so that no column can be tied to
// one name.
bool fromTables(const QString& sql, int from, QList<SourceTable>& tables) {
    // Any of these unquoted words ends the FROM clause.
    static const QStringList stopWords = {"where", "group", "order", "having", "limit",
                                          "union", "except", "intersect", "window"};
    static const QStringList joinWords = {"left", "right", "full", "inner", "outer", "cross",
                                          "natural"};
    static const QStringList notAliases = {"as", "indexed", "not", "by"};
    bool expectTable = true;   // after FROM, a comma or JOIN
    bool inCondition = false;  // after ON or USING, up to the next source
    bool afterDot = false;     // schema.table
    // Scanning starts just past the four letters of FROM.
    qsizetype i = from + 4;
    while (true) {
        while (i < sql.size() && sql[i].isSpace()) ++i;
        if (i >= sql.size()) break;
        const QChar c = sql[i];
        const qsizetype start = i;
        bool name = false;
        // Reads one token: a quoted part, a word, a whole parenthesised group, or a single
        // punctuation character.
        if (c == u'\'' || c == u'"' || c == u'[' || c == u'`') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            for (++i; i < sql.size(); ++i) {
                if (sql[i] != close) continue;
                if (close != u']' && i + 1 < sql.size() && sql[i + 1] == close) ++i;
                else break;
            }
            ++i;
            // Single-quoted text is a string, not a name.
            name = c != u'\'';
        } else if (c.isLetterOrNumber() || c == u'_') {
            while (i < sql.size() && (sql[i].isLetterOrNumber() || sql[i] == u'_')) ++i;
            name = true;
        } else if (c == u'(') {
            int depth = 0;
            for (; i < sql.size(); ++i) {
                if (sql[i] == u'(') ++depth;
                else if (sql[i] == u')' && --depth == 0) break;
            }
            ++i;
        } else {
            ++i;
        }
        const QString token = sql.mid(start, i - start);
        const QString word = token.toLower();
        // Only unquoted words act as keywords, so a table quoted as "order" is still a name.
        const bool bare = name && !(c == u'"' || c == u'[' || c == u'`');
        if (bare && stopWords.contains(word)) break;
        if (c == u',' || (bare && word == u"join")) {
            expectTable = true;
            inCondition = false;
        } else if (bare && joinWords.contains(word)) {
            inCondition = false;
        } else if (bare && (word == u"on" || word == u"using")) {
            inCondition = true;
        } else if (inCondition) {
            // Everything in an ON or USING condition is skipped until a comma, JOIN or join word
            // starts the next source.
            continue;
        } else if (expectTable || afterDot) {
            if (!name) return false;  // a sub-select
            // A dot means the previous name was a schema. Its entry is replaced by the table,
            // whose own token becomes the qualifier.
            if (afterDot) tables.removeLast();
            tables.append({unquotedName(token), token});
            expectTable = afterDot = false;
        } else if (c == u'.') {
            afterDot = true;
        } else if (name && !(bare && notAliases.contains(word))) {
            tables.last().qualifier = token;  // the alias
        }
    }
    return !tables.isEmpty();
}

}  // namespace

Query::Query(Connection* connection) { setConnection(connection); }

Query::~Query() {
    // A Connection destroyed first calls detachFromConnection, which clears m_connection, so this
    // never reaches a freed object.
    if (m_connection) m_connection->detach(this);
}

void Query::setConnection(Connection* connection) {
    // Closing first matters because the cached rows belong to the old connection.
    close();
    if (m_connection) m_connection->detach(this);
    m_connection = connection;
    if (m_connection) m_connection->attach(this);
}

void Query::detachFromConnection() {
    close();
    if (m_connection) m_connection->detach(this);
    m_connection = nullptr;
}

void Query::clearSql() { m_sql.clear(); }

void Query::addSql(const QString& line) {
    // Lines are joined with one space, so the end of one line never runs into the next line's
    // first word.
    m_sql = m_sql.isEmpty() ? line : m_sql + u' ' + line;
}

void Query::setSql(const QString& sql) { m_sql = sql; }

// Drops the rows and any pending edit without writing them; the SQL, the filter and the connection
// are kept.
void Query::close() {
    m_active = false;
    m_state = State::Browse;
    m_columns.clear();
    m_blobColumns.clear();
    m_table.clear();
    m_rows.clear();
    m_visible.clear();
    m_editRow.reset();
    m_pos = 0;
    m_eof = m_bof = true;
}

void Query::open() {
    close();
    if (!m_connection) throw DbError(QStringLiteral("查询没有连接"));
    sqlite3* db = m_connection->requireHandle();
    const QString sql = translateJetSql(m_sql);

    // First look at the statement's columns: where they come from and which are blobs.
    QString table;
    bool singleTable = true;
    QStringList names;
    QStringList origins;
    std::vector<int> blobs;
    {
        // The probe is only prepared, never stepped. Origin tables, origin column names and
        // declared types are read from the prepared statement.
        Statement probe(db, sql);
        const int count = sqlite3_column_count(probe.get());
        // A statement without result columns is rejected here; such text is run with execSql.
        if (count == 0) throw DbError(QStringLiteral("语句不返回记录：") + m_sql);
        for (int i = 0; i < count; ++i) {
            names << QString::fromUtf8(sqlite3_column_name(probe.get(), i));
            const char* origin = sqlite3_column_table_name(probe.get(), i);
            const char* column = sqlite3_column_origin_name(probe.get(), i);
            // An expression or a constant has no origin table, which leaves the query read-only.
            if (!origin || !column) {
                singleTable = false;
                origins << QString();
                continue;
            }
            const QString originTable = QString::fromUtf8(origin);
            if (table.isEmpty()) table = originTable;
            else if (table.compare(originTable, Qt::CaseInsensitive) != 0) singleTable = false;
            origins << QString::fromUtf8(column);
            // Only columns that come straight from a table can be blob columns.
            if (isBlobType(sqlite3_column_decltype(probe.get(), i)))
                blobs.push_back(i);
        }
    }
    // Grouped, distinct and compound selects do not map a result row to one stored row, so they
    // stay read-only.
    static const QRegularExpression grouped(QStringLiteral(R"(\b(group\s+by|distinct|union)\b)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const int from = topLevelFrom(sql);
    if (singleTable && (from < 0 || grouped.match(sql).hasMatch())) singleTable = false;
    // The columns are reached through the name the FROM clause gives their table (its alias
    // when a join names other tables too); a table named twice has no one name.
    QString qualifier;
    if (singleTable) {
        QList<SourceTable> tables;
        // FROM photos p JOIN tags t names photos once, so the qualifier is "p." and its columns
        // are reached as p."name". FROM photos a JOIN photos b names it twice, and the query stays
        // read-only.
        int named = 0;
        if (fromTables(sql, from, tables)) {
            for (const SourceTable& source : tables) {
                if (source.name.compare(table, Qt::CaseInsensitive) != 0) continue;
                qualifier = source.qualifier + u'.';
                ++named;
            }
        }
        singleTable = named == 1;
    }

    // A one-table select is re-written to carry the row id and to fetch blobs as lengths.
    QString run = sql;
    // With names [name, data], data a blob and qualifier "p.", the column list becomes p."name" AS
    // "name", length(p."data") AS "data", p.rowid AS the row id alias.
    if (singleTable) {
        QStringList select;
        for (int i = 0; i < names.size(); ++i) {
            const bool blob = std::find(blobs.begin(), blobs.end(), i) != blobs.end();
            const QString source = qualifier + identifier(origins[i]);
            select << (blob ? QStringLiteral("length(") + source + u')' : source) +
                          QStringLiteral(" AS ") + identifier(names[i]);
        }
        select << qualifier + QStringLiteral("rowid AS ") + QLatin1StringView(kRowIdColumn);
        // Everything from FROM on (joins, WHERE, ORDER BY) is kept as written; only the column
        // list is replaced.
        run = QStringLiteral("SELECT ") + select.join(u',') + u' ' + sql.mid(from);
        m_table = table;
        m_blobColumns = blobs;
    }

    Statement stmt(db, run);
    // When present, the row id sits at index valueCount, just after the last named column.
    const int valueCount = static_cast<int>(names.size());
    while (stmt.step()) {
        auto row = std::make_shared<Row>();
        row->values.reserve(static_cast<size_t>(valueCount));
        for (int i = 0; i < valueCount; ++i) row->values.push_back(columnValue(stmt.get(), i));
        // The table's side of an outer join may have no row: such a row has no row id.
        if (singleTable && sqlite3_column_type(stmt.get(), valueCount) != SQLITE_NULL)
            row->rowId = sqlite3_column_int64(stmt.get(), valueCount);
        m_rows.push_back(std::move(row));
    }
    m_columns = names;
    m_active = true;
    // Filtering also moves to the first visible row.
    applyFilter();
}

void Query::execSql() {
    close();
    if (!m_connection) throw DbError(QStringLiteral("查询没有连接"));
    // Connection::execute runs every statement of the text, and the dataset stays closed.
    m_connection->execute(m_sql);
}

void Query::requireActive() const {
    if (!m_active) throw DbError(QStringLiteral("数据集未打开"));
}

// ---- navigation ---------------------------------------------------------------------------

bool Query::isEmpty() const { return m_visible.empty(); }
int Query::recordCount() const { return static_cast<int>(m_visible.size()); }

void Query::first() {
    // bof stays true on the first row; eof is true only when nothing is visible.
    m_pos = 0;
    m_eof = m_visible.empty();
    m_bof = true;
}

void Query::last() {
    m_pos = m_visible.empty() ? 0 : static_cast<int>(m_visible.size()) - 1;
    m_eof = m_visible.empty();
    m_bof = m_visible.empty();
}

void Query::next() {
    if (m_eof) return;
    m_bof = false;
    if (m_pos + 1 >= static_cast<int>(m_visible.size())) {
        m_eof = true;  // stays on the last row, as a dataset does
        return;
    }
    ++m_pos;
}

// On the first row prior sets bof and stays put, as next does at the end.
void Query::prior() {
    if (m_visible.empty()) return;
    m_eof = false;
    if (m_pos == 0) {
        m_bof = true;
        return;
    }
    --m_pos;
}

bool Query::eof() const { return m_eof; }
bool Query::bof() const { return m_bof; }

// 1-based, and 0 for an empty dataset.
int Query::recNo() const { return m_visible.empty() ? 0 : m_pos + 1; }

void Query::setRecNo(int recNo) {
    if (m_visible.empty()) return;
    // Out-of-range numbers are clamped: setRecNo(0) goes to the first row, and setRecNo(99) on 5
    // rows goes to the fifth.
    m_pos = std::clamp(recNo, 1, static_cast<int>(m_visible.size())) - 1;
    m_eof = false;
    m_bof = m_pos == 0;
}

// Compares text forms, starting at the first visible row. A NULL matches only an empty wanted
// value, so locate(c, "") finds NULL or empty text and locate(c, "x") skips NULLs. An unknown
// column throws.
bool Query::locate(const QString& column, const QVariant& value) {
    const int index = columnIndex(column);
    const QString wanted = value.toString();
    for (size_t i = 0; i < m_visible.size(); ++i) {
        const QVariant& v = m_rows[static_cast<size_t>(m_visible[i])]->values[static_cast<size_t>(index)];
        if (v.toString() == wanted && !(v.isNull() && !wanted.isEmpty())) {
            m_pos = static_cast<int>(i);
            m_eof = false;
            m_bof = i == 0;
            return true;
        }
    }
    return false;
}

// ---- columns ------------------------------------------------------------------------------

bool Query::hasColumn(const QString& column) const {
    for (const QString& name : m_columns)
        if (name.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

bool Query::isBlobColumn(int index) const {
    return std::find(m_blobColumns.begin(), m_blobColumns.end(), index) != m_blobColumns.end();
}

int Query::columnIndex(const QString& column) const {
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].compare(column, Qt::CaseInsensitive) == 0) return i;
    // Names compare case-insensitively; an unknown name throws instead of answering -1.
    throw DbError(QStringLiteral("找不到字段 ") + column);
}

const Query::Row* Query::currentRow() const {
    requireActive();
    // While inserting or editing, the current row is the pending m_editRow, so reads see values
    // not yet posted.
    if (m_editRow) return m_editRow.get();
    if (m_visible.empty()) throw DbError(QStringLiteral("数据集为空，没有当前记录"));
    return m_rows[static_cast<size_t>(m_visible[static_cast<size_t>(m_pos)])].get();
}

bool Query::isNull(const QString& column) const {
    const Row* row = currentRow();
    const size_t index = static_cast<size_t>(columnIndex(column));
    // A column loaded from a file reads as not NULL before post(), although its held value is only
    // the file's size.
    if (m_editRow && !row->blobFiles[index].isEmpty()) return false;
    return row->values[index].isNull();
}

QVariant Query::value(const QString& column) const {
    const Row* row = currentRow();
    const int index = columnIndex(column);
    const bool blob = isBlobColumn(index);
    const QVariant& held = row->values[static_cast<size_t>(index)];
    // The held value answers directly for non-blob columns, for NULL blobs and for blobs set
    // during an edit. Otherwise it is only a length.
    if (!blob || held.isNull() || (m_editRow && row->dirty[static_cast<size_t>(index)])) return held;
    // A blob read as a value: fetch its bytes now (small values only are read this way).
    Statement stmt(m_connection->requireHandle(),
                   QStringLiteral("SELECT ") + identifier(column) + QStringLiteral(" FROM ") +
                       identifier(m_table) + QStringLiteral(" WHERE rowid=?"));
    // Blob columns exist only in rewritten single-table selects, so m_table is set. A row without
    // a row id binds -1, finds nothing and answers NULL.
    stmt.bind(1, row->rowId);
    return stmt.step() ? columnValue(stmt.get(), 0) : QVariant();
}

QString Query::asText(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return {};
    // A blob's text carries its bytes one to a character, so that written back it is the same.
    if (v.typeId() == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

qint64 Query::asInteger(const QString& column) const {
    const QVariant v = value(column);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok) return n;
    // Text that is not an integer is tried as a real and cut toward zero: "3.9" gives 3. Anything
    // else gives 0.
    const double d = v.toString().toDouble(&ok);
    return ok ? static_cast<qint64>(d) : 0;
}

QDateTime Query::asDateTime(const QString& column) const {
    const QVariant v = value(column);
    if (v.isNull()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    return parseDateTime(v.toString());
}

void Query::setValue(const QString& column, const QVariant& value) {
    if (!m_editRow) throw DbError(QStringLiteral("数据集不在编辑状态"));
    const size_t index = static_cast<size_t>(columnIndex(column));
    m_editRow->values[index] = value;
    // Text where every character is at most U+00FF becomes those bytes, so "é" becomes the single
    // byte 0xE9. Text with any character above U+00FF is stored as its UTF-8.
    if (isBlobColumn(static_cast<int>(index)) && value.typeId() == QMetaType::QString) {
        // Text into a blob: a text of byte-sized characters (a blob read as text) is those
        // bytes; any other text is stored as its UTF-8.
        const QString text = value.toString();
        const bool bytes = std::all_of(text.begin(), text.end(),
                                       [](QChar c) { return c.unicode() <= 0xFF; });
        m_editRow->values[index] = QVariant(bytes ? text.toLatin1() : text.toUtf8());
    }
    // Setting a value drops a file chosen earlier for the column through loadBlobFromFile.
    m_editRow->dirty[index] = true;
    m_editRow->blobFiles[index].clear();
}

void Query::setDateTime(const QString& column, const QDateTime& value) {
    // An invalid date-time is stored as NULL.
    setValue(column, value.isValid() ? QVariant(dateTimeText(value)) : QVariant());
}

// ---- blobs --------------------------------------------------------------------------------

qint64 Query::blobSize(const QString& column) const {
    // Answers 0 for NULL and the byte count for held bytes. A blob column still holding its
    // length() gives that length; any other value gives the size of its UTF-8 text.
    const Row* row = currentRow();
    const size_t index = static_cast<size_t>(columnIndex(column));
    const QVariant& v = row->values[index];
    if (v.isNull()) return 0;
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray().size();
    return isBlobColumn(static_cast<int>(index)) ? v.toLongLong() : v.toString().toUtf8().size();
}

void Query::saveBlobToFile(const QString& column, const QString& path) const {
    const Row* row = currentRow();
    const int index = columnIndex(column);
    QFile file(path);
    // The file is opened and truncated before anything is read, so it is emptied even when the
    // read then fails.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("无法写入文件 ") + path + QStringLiteral("：") +
                      file.errorString());
    const bool blob = isBlobColumn(index);
    const QVariant& held = row->values[static_cast<size_t>(index)];
    // Without a streamed column or a row id, the bytes come from the held value: a byte array as
    // it is, anything else as UTF-8.
    if (!blob || row->rowId < 0) {
        // Not a streamed column (a join, or a text column): its bytes are in the row.
        const QByteArray bytes = held.typeId() == QMetaType::QByteArray ? held.toByteArray()
                                                                        : held.toString().toUtf8();
        if (file.write(bytes) != bytes.size())
            throw DbError(QStringLiteral("写入文件失败：") + file.errorString());
        return;
    }
    if (held.isNull()) return;  // NULL: an empty file

    sqlite3* db = m_connection->requireHandle();
    sqlite3_blob* handle = nullptr;
    const QByteArray table = m_table.toUtf8();
    const QByteArray name = m_columns[index].toUtf8();
    // The current row's value is opened read-only (flag 0) by its row id.
    if (sqlite3_blob_open(db, "main", table.constData(), name.constData(), row->rowId, 0,
                          &handle) != SQLITE_OK) {
        const DbError error = engineError(db);
        sqlite3_blob_close(handle);
        throw error;
    }
    const int size = sqlite3_blob_bytes(handle);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    for (int offset = 0; offset < size; offset += kChunk) {
        const int n = std::min(kChunk, size - offset);
        if (sqlite3_blob_read(handle, chunk.data(), n, offset) != SQLITE_OK) {
            const DbError error = engineError(db);
            sqlite3_blob_close(handle);
            throw error;
        }
        if (file.write(chunk.constData(), n) != n) {
            sqlite3_blob_close(handle);
            throw DbError(QStringLiteral("写入文件失败：") + file.errorString());
        }
    }
    sqlite3_blob_close(handle);
    // Flushing reports a final write failure while the QFile is still open.
    if (!file.flush()) throw DbError(QStringLiteral("写入文件失败：") + file.errorString());
}

// Only the path and the size are recorded. The file is read at post(), so by then it must still
// exist with the same size.
void Query::loadBlobFromFile(const QString& column, const QString& path) {
    if (!m_editRow) throw DbError(QStringLiteral("数据集不在编辑状态"));
    const size_t index = static_cast<size_t>(columnIndex(column));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取文件 ") + path + QStringLiteral("：") +
                      file.errorString());
    // kMaxBlobBytes is 10^9 bytes; a larger file is refused before anything is recorded.
    if (file.size() > kMaxBlobBytes)
        throw DbError(QStringLiteral("文件 ") + path +
                      QStringLiteral(" 超过 1 GB，照片库无法保存这么大的文件"));
    // The held value becomes the file's size, which post() binds as a zero-filled blob of that
    // length.
    m_editRow->values[index] = QVariant(file.size());
    m_editRow->dirty[index] = true;
    m_editRow->blobFiles[index] = path;
}

// Fills an already reserved value in place. The value's size, set from the file's size, decides
// how many bytes are written.
void Query::streamBlobIntoRow(qint64 rowId, const QString& column, const QString& path) {
    sqlite3* db = m_connection->requireHandle();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取文件 ") + path + QStringLiteral("：") +
                      file.errorString());
    sqlite3_blob* handle = nullptr;
    const QByteArray table = m_table.toUtf8();
    const QByteArray name = column.toUtf8();
    if (sqlite3_blob_open(db, "main", table.constData(), name.constData(), rowId, 1, &handle) !=
        SQLITE_OK) {
        const DbError error = engineError(db);
        sqlite3_blob_close(handle);
        throw error;
    }
    const int size = sqlite3_blob_bytes(handle);
    QByteArray chunk(kChunk, Qt::Uninitialized);
    int offset = 0;
    while (offset < size) {
        // Reads at most the bytes still missing. A file that is now shorter gives a read of 0
        // before the end and throws.
        const qint64 n = file.read(chunk.data(), std::min(kChunk, size - offset));
        if (n <= 0) {
            sqlite3_blob_close(handle);
            throw DbError(QStringLiteral("读取文件 ") + path + QStringLiteral(" 时出错：") +
                          (n < 0 ? file.errorString() : QStringLiteral("文件在读取中变短了")));
        }
        if (sqlite3_blob_write(handle, chunk.constData(), static_cast<int>(n), offset) !=
            SQLITE_OK) {
            const DbError error = engineError(db);
            sqlite3_blob_close(handle);
            throw error;
        }
        offset += static_cast<int>(n);
    }
    // A file that grew meanwhile (still being written) would be stored cut short.
    char more = 0;
    // One more readable byte means the file grew after its size was taken.
    if (file.read(&more, 1) != 0) {
        sqlite3_blob_close(handle);
        throw DbError(QStringLiteral("读取文件 ") + path + QStringLiteral(" 时出错：") +
                      QStringLiteral("文件在读取中变长了"));
    }
    // A failing close is reported, since the engine may report a write error only there.
    if (sqlite3_blob_close(handle) != SQLITE_OK)
        throw engineError(db);
}

// ---- editing ------------------------------------------------------------------------------

void Query::insert() {
    requireActive();
    if (m_table.isEmpty()) throw DbError(QStringLiteral("此查询的记录不能修改"));
    // Values start as NULL with no column dirty, so an insert posted with nothing set becomes
    // INSERT ... DEFAULT VALUES.
    m_editRow = std::make_shared<Row>();
    m_editRow->values.resize(static_cast<size_t>(m_columns.size()));
    m_editRow->dirty.assign(static_cast<size_t>(m_columns.size()), false);
    m_editRow->blobFiles.resize(static_cast<size_t>(m_columns.size()));
    m_state = State::Insert;
}

void Query::edit() {
    requireActive();
    if (m_table.isEmpty()) throw DbError(QStringLiteral("此查询的记录不能修改"));
    const Row* row = currentRow();
    // The current row is copied, so cancel() throws the changes away without touching the cached
    // row.
    m_editRow = std::make_shared<Row>(*row);
    m_editRow->dirty.assign(static_cast<size_t>(m_columns.size()), false);
    m_editRow->blobFiles.assign(static_cast<size_t>(m_columns.size()), QString());
    m_state = State::Edit;
}

void Query::cancel() {
    m_editRow.reset();
    m_state = State::Browse;
}

void Query::post() {
    // Does nothing unless insert() or edit() left a row pending.
    if (!m_editRow) return;
    Connection& connection = *m_connection;
    sqlite3* db = connection.requireHandle();
    Row& row = *m_editRow;

    QStringList columns;
    std::vector<size_t> indexes;
    // Only dirty columns are written; an edit leaves the others as stored.
    for (size_t i = 0; i < row.dirty.size(); ++i) {
        if (!row.dirty[i]) continue;
        columns << identifier(m_columns[static_cast<int>(i)]);
        indexes.push_back(i);
    }

    // One savepoint around the row and its blobs: a failed stream leaves no half-written row.
    connection.execute(QStringLiteral("SAVEPOINT fotarix_post"));
    try {
        qint64 rowId = row.rowId;
        QString sql;
        if (m_state == State::Insert) {
            QStringList marks;
            for (size_t k = 0; k < indexes.size(); ++k) marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO ") + identifier(m_table);
            if (columns.isEmpty())
                sql += QStringLiteral(" DEFAULT VALUES");
            else
                sql += u'(' + columns.join(u',') + QStringLiteral(") VALUES(") +
                       marks.join(u',') + u')';
        } else {
            QStringList sets;
            for (const QString& c : columns) sets << c + QStringLiteral("=?");
            // An edit with nothing set writes nothing, but the row is still read back.
            if (!sets.isEmpty())
                sql = QStringLiteral("UPDATE ") + identifier(m_table) + QStringLiteral(" SET ") +
                      sets.join(u',') + QStringLiteral(" WHERE rowid=?");
        }
        if (!sql.isEmpty()) {
            Statement stmt(db, sql);
            int bindIndex = 1;
            for (size_t i : indexes) {
                // A column loaded from a file binds a zero-filled blob of the file's size, held in
                // values, and streaming fills it after the statement.
                if (!row.blobFiles[i].isEmpty()) stmt.bindZeroBlob(bindIndex++, row.values[i].toLongLong());
                else stmt.bind(bindIndex++, row.values[i]);
            }
            // For an update the row id is the last parameter, after all the SET values.
            if (m_state == State::Edit) stmt.bind(bindIndex, rowId);
            stmt.step();
            // A new row gets its row id here. The streams below and the read-back need that id.
            if (m_state == State::Insert) rowId = sqlite3_last_insert_rowid(db);
        }
        // Blobs stream only once the row exists. A failing stream throws into the catch, which
        // rolls back the row as well.
        for (size_t i : indexes)
            if (!row.blobFiles[i].isEmpty())
                streamBlobIntoRow(rowId, m_columns[static_cast<int>(i)], row.blobFiles[i]);
        // The savepoint covers the writing and the streaming only; the read-back comes after it is
        // released.
        connection.execute(QStringLiteral("RELEASE fotarix_post"));

        // Read the stored row back so that counters and defaults show.
        QStringList select;
        for (int i = 0; i < m_columns.size(); ++i) {
            select << (isBlobColumn(i) ? QStringLiteral("length(") + identifier(m_columns[i]) + u')'
                            : identifier(m_columns[i]));
        }
        Statement reread(db, QStringLiteral("SELECT ") + select.join(u',') +
                                 QStringLiteral(" FROM ") + identifier(m_table) +
                                 QStringLiteral(" WHERE rowid=?"));
        reread.bind(1, rowId);
        auto stored = std::make_shared<Row>();
        stored->rowId = rowId;
        if (reread.step()) {
            for (int i = 0; i < m_columns.size(); ++i)
                stored->values.push_back(columnValue(reread.get(), i));
        } else {
            // When the row is not found again, the values as set are kept.
            stored->values = row.values;
        }
        if (m_state == State::Insert) {
            // An inserted row joins the visible rows at the end and becomes current, whether or
            // not it passes the filter.
            m_rows.push_back(stored);
            m_visible.push_back(static_cast<int>(m_rows.size()) - 1);
            m_pos = static_cast<int>(m_visible.size()) - 1;
        } else {
            m_rows[static_cast<size_t>(m_visible[static_cast<size_t>(m_pos)])] = stored;
        }
        m_eof = false;
    } catch (...) {
        // Errors of the rollback itself are swallowed, so the original exception is the one that
        // propagates.
        try {
            connection.execute(QStringLiteral("ROLLBACK TO fotarix_post"));
            connection.execute(QStringLiteral("RELEASE fotarix_post"));
        } catch (...) {
        }
        throw;
    }
    // After a failure m_editRow stays as it was, so the caller can change values and post again,
    // or cancel.
    m_editRow.reset();
    m_state = State::Browse;
}

void Query::deleteRow() {
    requireActive();
    if (m_table.isEmpty()) throw DbError(QStringLiteral("此查询的记录不能修改"));
    if (m_visible.empty()) throw DbError(QStringLiteral("数据集为空，没有当前记录"));
    // A pending insert or edit is discarded first, so the current row is the stored one.
    cancel();
    const size_t rowIndex = static_cast<size_t>(m_visible[static_cast<size_t>(m_pos)]);
    Statement stmt(m_connection->requireHandle(),
                   QStringLiteral("DELETE FROM ") + identifier(m_table) +
                       QStringLiteral(" WHERE rowid=?"));
    stmt.bind(1, m_rows[rowIndex]->rowId);
    stmt.step();
    m_rows.erase(m_rows.begin() + static_cast<std::ptrdiff_t>(rowIndex));
    // Erasing shifts the indexes of later rows, so m_visible is rebuilt. applyFilter also calls
    // first(), which leaves the dataset on its first row.
    applyFilter();
    if (m_pos >= static_cast<int>(m_visible.size()))
        m_pos = std::max(0, static_cast<int>(m_visible.size()) - 1);
    m_eof = m_visible.empty();
}

// ---- filter -------------------------------------------------------------------------------

void Query::setFilter(const QString& filter) {
    m_filter = filter;
    // On an open dataset the filter takes effect at once; on a closed one, at the next open().
    if (m_active) applyFilter();
}

void Query::setFiltered(bool filtered) {
    m_filtered = filtered;
    if (m_active) applyFilter();
}

// "name = 'O''Brien' and year = 2020" gives the terms (name, O'Brien) and (year, 2020). A row
// passes when, for every term, its value is not NULL and its text form equals the term's value
// exactly. So year = 2020.0 does not match a stored 2020.
void Query::applyFilter() {
    // Terms: column = 'text' | column = number, joined by "and".
    struct Term {
        int column;
        QString value;
    };
    std::vector<Term> terms;
    if (m_filtered && !m_filter.trimmed().isEmpty()) {
        static const QRegularExpression andSplit(QStringLiteral(R"(\s+and\s+)"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // The column is the text before '='. The value is the rest with outer spaces trimmed and
        // quotes, if any, still on.
        static const QRegularExpression term(QStringLiteral(R"(^\s*([^=\s]+)\s*=\s*(.*?)\s*$)"));
        for (const QString& part : m_filter.split(andSplit)) {
            const auto match = term.match(part);
            if (!match.hasMatch()) throw DbError(QStringLiteral("无法识别的过滤条件：") + part);
            QString value = match.captured(2);
            if (value.size() >= 2 && value.startsWith(u'\'') && value.endsWith(u'\''))
                value = value.mid(1, value.size() - 2).replace(QStringLiteral("''"), QStringLiteral("'"));
            // An unknown column throws here through columnIndex, before any row is filtered.
            terms.push_back({columnIndex(match.captured(1)), value});
        }
    }
    m_visible.clear();
    m_visible.reserve(m_rows.size());
    for (size_t i = 0; i < m_rows.size(); ++i) {
        bool pass = true;
        for (const Term& t : terms) {
            const QVariant& v = m_rows[i]->values[static_cast<size_t>(t.column)];
            if (v.isNull() || v.toString() != t.value) {
                pass = false;
                break;
            }
        }
        if (pass) m_visible.push_back(static_cast<int>(i));
    }
    // Whatever the filter, the position starts again at the first visible row.
    first();
}

}  // namespace db

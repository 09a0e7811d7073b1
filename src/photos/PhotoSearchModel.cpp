#include "photos/PhotoSearchModel.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

#include <QDateTime>

#include "platform/db/Cursor.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "ui/Utils.h"

namespace photos {
namespace {

// Rows whose texts are read together, and how many such blocks are kept at most (a user who
// scrolls through a hundred thousand rows does not keep them all).
constexpr int kBlockRows = 64;
constexpr int kMaxBlocks = 512;

// The columns of a found photo: the ids first, then the texts in the grid's column order.
const QString kTextColumns = QStringLiteral(
    "select p.id as id,a.name as album_name,p.pic_name as pic_name,p.remark as remark,"
    "p.create_date as create_date,p.modify_date as modify_date from picture p left join album a "
    "on p.album_id = a.id ");

// A LIKE pattern that finds `text` anywhere, with the pattern characters taken literally.
QString containsPattern(const QString& text) {
    QString pattern;
    pattern.reserve(text.size() + 8);
    pattern += u'%';
    for (const QChar c : text) {
        if (c == u'%' || c == u'_' || c == u'\\') pattern += u'\\';
        pattern += c;
    }
    pattern += u'%';
    return pattern;
}

// A stored date-time as the user's short date and long time; other texts as they are.
QString dateForDisplay(const QString& stored) {
    if (stored.isEmpty()) return stored;
    const QDateTime value = db::parseDateTime(stored);
    if (!value.isValid()) return stored;
    return ui::FormatDateTime(value);
}

}  // namespace

struct PhotoSearchModel::Block {
    std::vector<Texts> rows;
};

// Every photo in the order of the results, with its name and description folded as LIKE
// compares them, one after the other in one buffer: name NUL remark NUL.
struct PhotoSearchModel::Catalogue {
    const db::Connection* connection = nullptr;
    QByteArray version;
    std::vector<Row> rows;
    QByteArray text;
    std::vector<qsizetype> starts;   // where each row's texts begin; one more at the end
    std::array<qsizetype, 256> frequency{};   // of each byte in text

    // Changes by this connection, the schema's version and commits by other connections.
    static QByteArray versionOf(const db::Connection& connection) {
        db::Cursor counters(connection,
                            QStringLiteral("select total_changes(),"
                                           "(select schema_version from pragma_schema_version),"
                                           "(select data_version from pragma_data_version)"));
        if (!counters.next()) return {};
        return counters.utf8(0).toByteArray() + '|' + counters.utf8(1).toByteArray() + '|' +
               counters.utf8(2).toByteArray();
    }

    static void fold(QByteArray& text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }

    void read(const db::Connection& from, const QByteArray& atVersion) {
        connection = &from;
        version = atVersion;
        db::Cursor all(from, QStringLiteral("select p.id as id,p.album_id as album_id,"
                                            "p.pic_name as pic_name,p.remark as remark "
                                            "from picture p order by album_id Desc"));
        while (all.next()) {
            rows.push_back({all.integer(0), all.integer(1), all.isNull(1)});
            starts.push_back(text.size());
            text += all.utf8(2);
            text += '\0';
            text += all.utf8(3);
            text += '\0';
        }
        starts.push_back(text.size());
        fold(text);
        for (const char c : text) ++frequency[static_cast<uchar>(c)];
    }

    // The rows whose name or description holds fragment (folded, without NUL), in order. The
    // buffer is scanned for the fragment's rarest byte, and only there compared whole.
    void find(const QByteArray& fragment, std::vector<Row>& found) const {
        const qsizetype length = fragment.size();
        qsizetype anchor = 0;
        for (qsizetype i = 1; i < length; ++i)
            if (frequency[static_cast<uchar>(fragment[i])] <
                frequency[static_cast<uchar>(fragment[anchor])])
                anchor = i;
        const char key = fragment[anchor];
        const char* base = text.constData();
        const qsizetype size = text.size();
        size_t row = 0;
        qsizetype from = anchor;
        while (from < size) {
            const auto* hit = static_cast<const char*>(std::memchr(base + from, key, size_t(size - from)));
            if (!hit) break;
            const qsizetype start = (hit - base) - anchor;
            if (start + length > size ||
                std::memcmp(base + start, fragment.constData(), size_t(length)) != 0) {
                from = (hit - base) + 1;
                continue;
            }
            while (starts[row + 1] <= start) ++row;   // a fragment never spans a NUL
            found.push_back(rows[row]);
            from = starts[row + 1] + anchor;          // one hit per row
        }
    }
};

QString PhotoSearchModel::recycleBinCaption() { return QStringLiteral("照片回收站"); }

QString PhotoSearchModel::conditionFor(const QString& text) {
    const QString fragment = text.trimmed();
    if (fragment.isEmpty()) return {};
    const QString pattern = db::quoted(containsPattern(fragment));
    return QStringLiteral("where (p.pic_name like ") + pattern +
           QStringLiteral(" escape '\\' or p.remark like ") + pattern +
           QStringLiteral(" escape '\\')");
}

QString PhotoSearchModel::statementFor(const QString& text) {
    // The album join decides neither which photos are found nor their order (an album id
    // names at most one album), so the search leaves it to the texts read for drawing.
    return QStringLiteral("select p.id as id,p.album_id as album_id from picture p ") +
           conditionFor(text) + QStringLiteral(" order by album_id Desc");
}

PhotoSearchModel::PhotoSearchModel(QObject* parent) : QAbstractTableModel(parent) {}

PhotoSearchModel::~PhotoSearchModel() = default;

void PhotoSearchModel::resetRows() {
    m_rows.clear();
    m_blocks.clear();
    m_loadedBlocks = 0;
}

void PhotoSearchModel::search(const db::Connection& connection, const QString& text) {
    beginResetModel();
    resetRows();
    m_connection = &connection;
    try {
        findRows(connection, text);
    } catch (...) {
        resetRows();
        endResetModel();
        throw;
    }
    m_blocks.resize((m_rows.size() + kBlockRows - 1) / kBlockRows);
    endResetModel();
}

void PhotoSearchModel::findRows(const db::Connection& connection, const QString& text) {
    QByteArray fragment = text.trimmed().toUtf8();
    Catalogue::fold(fragment);
    if (fragment.contains('\0')) {
        // Not in the copy's terms (its texts end in NUL): the engine answers.
        db::Cursor rows(connection, statementFor(text));
        while (rows.next()) m_rows.push_back({rows.integer(0), rows.integer(1), rows.isNull(1)});
        return;
    }
    const QByteArray version = Catalogue::versionOf(connection);
    if (!m_catalogue || m_catalogue->connection != &connection ||
        m_catalogue->version != version) {
        m_catalogue.reset();
        auto catalogue = std::make_unique<Catalogue>();
        catalogue->read(connection, version);
        m_catalogue = std::move(catalogue);
    }
    // m_rows keeps its capacity across searches, so a result like the last one costs no growth.
    if (fragment.isEmpty()) m_rows = m_catalogue->rows;
    else m_catalogue->find(fragment, m_rows);
}

void PhotoSearchModel::clear() {
    beginResetModel();
    resetRows();
    endResetModel();
}

const PhotoSearchModel::Texts& PhotoSearchModel::textsOf(int row) const {
    const size_t blockIndex = static_cast<size_t>(row / kBlockRows);
    std::unique_ptr<Block>& block = m_blocks[blockIndex];
    if (!block) {
        if (m_loadedBlocks >= kMaxBlocks) {
            for (auto& kept : m_blocks) kept.reset();
            m_loadedBlocks = 0;
        }
        block = std::make_unique<Block>();
        const size_t first = blockIndex * kBlockRows;
        const size_t count = std::min<size_t>(kBlockRows, m_rows.size() - first);
        block->rows.resize(count);
        ++m_loadedBlocks;

        QString ids;
        std::unordered_map<qint64, size_t> slot;
        for (size_t i = 0; i < count; ++i) {
            const qint64 id = m_rows[first + i].id;
            if (!ids.isEmpty()) ids += u',';
            ids += QString::number(id);
            slot.emplace(id, i);
        }
        try {
            db::Cursor texts(*m_connection, kTextColumns + QStringLiteral("where p.id in (") +
                                                ids + u')');
            while (texts.next()) {
                const auto found = slot.find(texts.integer(0));
                if (found == slot.end()) continue;
                Texts& target = block->rows[found->second];
                for (int column = 0; column < ColumnCount; ++column)
                    target[static_cast<size_t>(column)] = texts.text(column + 1);
            }
        } catch (const db::DbError&) {
            // Drawing cannot report an error: a row that cannot be read shows empty cells.
        }
    }
    return block->rows[static_cast<size_t>(row) - blockIndex * kBlockRows];
}

QString PhotoSearchModel::photoId(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    return QString::number(m_rows[static_cast<size_t>(row)].id);
}

QString PhotoSearchModel::albumId(int row) const {
    if (row < 0 || row >= rowCount()) return {};
    const Row& r = m_rows[static_cast<size_t>(row)];
    return r.albumNull ? QString() : QString::number(r.albumId);
}

QString PhotoSearchModel::storedText(int row, Column column) const {
    if (row < 0 || row >= rowCount() || column < 0 || column >= ColumnCount) return {};
    return textsOf(row)[static_cast<size_t>(column)];
}

QString PhotoSearchModel::displayText(int row, int column) const {
    const Row& r = m_rows[static_cast<size_t>(row)];
    if (column == AlbumName && (r.albumNull || r.albumId == 0)) return recycleBinCaption();
    const QString& stored = textsOf(row)[static_cast<size_t>(column)];
    if (column == CreateDate || column == ModifyDate) return dateForDisplay(stored);
    return stored;
}

int PhotoSearchModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int PhotoSearchModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant PhotoSearchModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= ColumnCount) return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return {};
    return displayText(index.row(), index.column());
}

QVariant PhotoSearchModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    switch (section) {
        case AlbumName: return QStringLiteral("所属相册");
        case PicName: return QStringLiteral("照片名称");
        case Remark: return QStringLiteral("照片说明");
        case CreateDate: return QStringLiteral("创建日期");
        case ModifyDate: return QStringLiteral("修改日期");
        default: return {};
    }
}

Qt::ItemFlags PhotoSearchModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

}  // namespace photos

#include "platform/db/JetDialect.h"

#include <QRegularExpression>

namespace db {
namespace {

bool isQuote(QChar c) { return c == u'\'' || c == u'"' || c == u'[' || c == u'`'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_'; }

// The index just past the quoted part that starts at i (a doubled quote stays inside).
qsizetype skipQuoted(const QString& sql, qsizetype i) {
    const QChar close = sql[i] == u'[' ? QChar(u']') : sql[i];
    for (qsizetype j = i + 1; j < sql.size(); ++j) {
        if (sql[j] != close) continue;
        if (close != u']' && j + 1 < sql.size() && sql[j + 1] == close) {
            ++j;
            continue;
        }
        return j + 1;
    }
    return sql.size();
}

qsizetype skipSpaces(const QString& sql, qsizetype i) {
    while (i < sql.size() && sql[i].isSpace()) ++i;
    return i;
}

qsizetype wordEnd(const QString& sql, qsizetype i) {
    while (i < sql.size() && isWordChar(sql[i])) ++i;
    return i;
}

// A column name or a quoted name starting at i; answers where it ends (i when none).
qsizetype nameEnd(const QString& sql, qsizetype i) {
    if (i >= sql.size()) return i;
    return isQuote(sql[i]) ? skipQuoted(sql, i) : wordEnd(sql, i);
}

// The index of the ',' or ')' that ends the column definition going on at i.
qsizetype definitionEnd(const QString& sql, qsizetype i) {
    int depth = 0;
    while (i < sql.size()) {
        const QChar c = sql[i];
        if (isQuote(c)) {
            i = skipQuoted(sql, i);
            continue;
        }
        if (c == u'(') ++depth;
        else if (c == u')' && depth-- == 0) return i;
        else if (c == u',' && depth == 0) return i;
        ++i;
    }
    return i;
}

// One "create table" statement with its Jet type words mapped.
QString translateCreateTable(const QString& sql) {
    static const QRegularExpression primaryKey(QStringLiteral(R"(^\s+primary\s+key\b)"),
                                               QRegularExpression::CaseInsensitiveOption);
    const QString autoKey = QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");

    // The column list starts at the first parenthesis outside quotes.
    qsizetype i = 0;
    while (i < sql.size() && sql[i] != u'(') i = isQuote(sql[i]) ? skipQuoted(sql, i) : i + 1;

    QString out = sql.left(i);
    while (i < sql.size() && sql[i] != u')') {
        out += sql[i];  // '(' or ','
        const qsizetype nameStart = skipSpaces(sql, i + 1);
        const qsizetype afterName = nameEnd(sql, nameStart);
        const qsizetype end = definitionEnd(sql, afterName);
        static const QRegularExpression constraint(
            QStringLiteral(R"(^(constraint|primary|unique|check|foreign)$)"),
            QRegularExpression::CaseInsensitiveOption);
        const QString name = sql.mid(nameStart, afterName - nameStart);
        const qsizetype typeStart = skipSpaces(sql, afterName);
        const qsizetype typeEnd = wordEnd(sql, typeStart);
        const QString type = sql.mid(typeStart, typeEnd - typeStart).toLower();
        QString mapped;
        qsizetype rest = typeEnd;
        if (!constraint.match(name).hasMatch() && typeStart > afterName) {
            if (type == u"counter") {
                mapped = autoKey;  // "counter PRIMARY KEY" and a bare counter alike
                const auto key = primaryKey.match(sql.mid(typeEnd, end - typeEnd));
                if (key.hasMatch()) rest = typeEnd + key.capturedLength();
            } else if (type == u"longtext" || type == u"memo") {
                mapped = QStringLiteral("TEXT");
            } else if (type == u"longbinary" || type == u"image" || type == u"oleobject") {
                mapped = QStringLiteral("BLOB");
            }
        }
        if (mapped.isEmpty())
            out += sql.mid(i + 1, end - i - 1);
        else
            out += sql.mid(i + 1, typeStart - i - 1) + mapped + sql.mid(rest, end - rest);
        i = end;
    }
    out += sql.mid(i);
    return out;
}

}  // namespace

QString translateJetSql(const QString& sql) {
    static const QRegularExpression createTable(
        QStringLiteral(R"(^\s*create\s+(temp\s+|temporary\s+)?table\b)"),
        QRegularExpression::CaseInsensitiveOption);
    // Statement by statement: each ends at a ';' outside quotes.
    QString out;
    qsizetype start = 0;
    while (start < sql.size()) {
        qsizetype end = start;
        while (end < sql.size() && sql[end] != u';')
            end = isQuote(sql[end]) ? skipQuoted(sql, end) : end + 1;
        const QString statement = sql.mid(start, end - start);
        out += createTable.match(statement).hasMatch() ? translateCreateTable(statement) : statement;
        if (end < sql.size()) out += u';';
        start = end + 1;
    }
    return out;
}

}  // namespace db

// The database layer against real SQLite files: connection strings, the statement forms the
// program uses, blob streaming, filters and errors.
#include <sys/resource.h>

#include <sqlite3.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"

using namespace db;

namespace {

// Schema in the program's own type words (counter, LONGTEXT, LONGBINARY) with locale collation on
// the names and remarks. init runs it as a single execute call holding two statements.
const char* const kSchema =
    "create table Album(id counter PRIMARY KEY, name TEXT COLLATE LOCALE, parent_id INTEGER,"
    " remark LONGTEXT);"
    "create table picture(id counter PRIMARY KEY, album_id INTEGER, pic_name TEXT COLLATE LOCALE,"
    " pic_type TEXT, create_date TEXT, modify_date TEXT, file_name TEXT, file_size INTEGER,"
    " remark LONGTEXT COLLATE LOCALE, pic_content LONGBINARY);";

// Bytes that differ from position to position, so that a tail of zeros shows.
QByteArray patternBytes(qint64 size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    // Each step takes the top eight bits of a 32-bit state, and the OR with 1 makes every byte
    // odd, so no byte is ever zero.
    for (char& c : bytes) c = static_cast<char>(((seed = seed * 1103515245u + 12345u) >> 24) | 1);
    return bytes;
}

// True only when the file opened and every byte was written.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// Resizes a file when the engine inserts a row: the moment after the file was measured for
// the new row and before its bytes are streamed in.
struct ResizeOnInsert {
    // File to resize, the length to give it, and how many inserts the hook saw.
    QString path;
    qint64 size = 0;
    int fired = 0;
};

void resizeOnInsert(void* data, int operation, const char*, const char*, sqlite3_int64) {
    auto* resize = static_cast<ResizeOnInsert*>(data);
    // Updates and deletes are ignored; fired lets the test check that exactly one insert triggered
    // the resize.
    if (operation != SQLITE_INSERT) return;
    ++resize->fired;
    QFile::resize(resize->path, resize->size);
}

// ru_maxrss is the highest resident size reached so far (kilobytes on Linux). It never drops, so a
// difference between two readings is growth of the peak.
long peakRssKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace

class TestDb final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // A new database file each test; init removes any leftover first.
    QString m_path;
    // Shared by every test: opened with the schema in init and closed in cleanup.
    Connection m_conn;

    QString readWrite(const QString& path) { return QString::fromLatin1(kReadWriteConnection) + path; }

    // Walks the whole result from first to eof. The tests show a NULL value coming back as an
    // empty string.
    QStringList column(const QString& sql, const QString& name) {
        Query q(&m_conn);
        q.setSql(sql);
        q.open();
        QStringList values;
        for (q.first(); !q.eof(); q.next()) values << q.asText(name);
        return values;
    }

private slots:
    void init() {
        m_path = m_dir.filePath(QStringLiteral("lib.pmd"));
        QFile::remove(m_path);
        QFile(m_path).open(QIODevice::WriteOnly);  // an empty file is an empty database
        m_conn.setConnectionString(readWrite(m_path));
        m_conn.open();
        // Both tables come from one execute call.
        m_conn.execute(QString::fromLatin1(kSchema));
    }
    // Closing here lets the next init remove and recreate the file.
    void cleanup() { m_conn.close(); }

    void connectionStrings_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("readOnly");
        QTest::newRow("read-write") << readWrite("/a/b.pmd") << "/a/b.pmd" << false;
        QTest::newRow("read-only") << QString::fromLatin1(kReadOnlyConnection) + "/a/b.pmd"
                                   << "/a/b.pmd" << true;
        // A ";" inside the path stays part of the path.
        QTest::newRow("path with ;") << readWrite("/x;y/照片.pmd") << "/x;y/照片.pmd" << false;
    }
    void connectionStrings() {
        QFETCH(QString, text);
        const ConnectionTarget target = parseConnectionString(text);
        QFETCH(QString, path);
        QFETCH(bool, readOnly);
        QCOMPARE(target.path, path);
        QCOMPARE(target.readOnly, readOnly);
    }

    // A read-only connection still reads: the freshly created Album table is empty. Any write
    // throws DbError.
    void readOnlyConnectionRefusesWrites() {
        Connection ro;
        ro.setConnectionString(QString::fromLatin1(kReadOnlyConnection) + m_path);
        ro.open();
        QVERIFY(ro.readOnly());
        Query q(&ro);
        q.setSql("select * from Album");
        q.open();
        QVERIFY(q.isEmpty());
        QVERIFY_THROWS_EXCEPTION(DbError, ro.execute("insert into Album(name,parent_id) values('a',0)"));
    }

    void tableNamesLeaveOutSystemTables() {
        const QStringList names = m_conn.tableNames();
        QCOMPARE(names, QStringList({"Album", "picture"}));  // no sqlite_sequence
        m_conn.execute("create table ScrFiles(id counter PRIMARY KEY, scr_type LONGTEXT,title "
                       "LONGTEXT,remark LONGTEXT,file_name LONGTEXT,file_content LONGBINARY)");
        QVERIFY(m_conn.tableNames().contains("ScrFiles"));
        // The Jet words became an auto-increment key, text and blob columns.
        QCOMPARE(column("select sql from sqlite_master where name='ScrFiles'", "sql").value(0),
                 QString("CREATE TABLE ScrFiles(id INTEGER PRIMARY KEY AUTOINCREMENT, scr_type "
                         "TEXT,title TEXT,remark TEXT,file_name TEXT,file_content BLOB)"));
    }

    void statementForms() {
        m_conn.execute("insert into Album(name,parent_id,remark) values('乙',0,'r1')");
        m_conn.execute("insert into Album(name,parent_id,remark) values('甲',0,'r2')");
        m_conn.execute("insert into Album(name,parent_id,remark) values('b',1,NULL)");
        // Aggregates are read back through their aliases; three albums were inserted.
        QCOMPARE(column("select Max(id) as MaxID from Album", "MaxID"), QStringList{"3"});
        QCOMPARE(column("select count(id) as mycount from Album", "mycount"), QStringList{"3"});
        // Names sort by the language's order (pinyin: jia before yi), not by code point.
        const QStringList byName = column("Select * from Album order by name ASC", "name");
        QVERIFY2(byName.indexOf("甲") < byName.indexOf("乙"), qPrintable(byName.join(',')));
        QCOMPARE(column("Select * from Album order by id Desc", "id"), QStringList({"3", "2", "1"}));
        // Only the album inserted with a NULL remark matches.
        QCOMPARE(column("select * from Album where remark is NULL", "name"), QStringList{"b"});
        // LIKE matches Chinese text inside a name.
        QCOMPARE(column("select * from Album where name like '%甲%'", "id"), QStringList{"2"});
        QVERIFY(column("select * from Album where 1<>1", "id").isEmpty());
        m_conn.execute("insert into picture(album_id,pic_name,remark) values(2,'p.jpg','x')");
        m_conn.execute("insert into picture(album_id,pic_name) values(NULL,'bin.jpg')");
        // The NULL-album photo still comes back from the left join, with an empty album name.
        QCOMPARE(column("select p.id as id,p.pic_name as pic_name,a.name as album_name from "
                        "picture p left join album a on p.album_id = a.id order by p.id",
                        "album_name"),
                 QStringList({"甲", ""}));
        // Moves p.jpg to album 1 and deletes bin.jpg; the mixed-case "Picture" then still names
        // the same table.
        m_conn.execute("update picture set album_id=1 where id=1");
        m_conn.execute("delete from picture where id=2");
        QCOMPARE(column("Select id,album_id,pic_name from Picture where album_id=1", "pic_name"),
                 QStringList{"p.jpg"});
    }

    // The one-table statements the program writes with table aliases and a join: their rows
    // stay editable and their blobs streamed, as from the table alone.
    void aliasedSelectsOfOneTable_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("left join") << "select p.id as id, p.pic_name as pic_name, p.pic_content as "
                                      "pic_content from picture p left join album a on "
                                      "p.album_id = a.id order by p.id";
        QTest::newRow("join, columns bare") << "select p.id, p.pic_name, p.pic_content from Picture "
                                               "as p inner join Album as a on a.id=p.album_id "
                                               "where a.name like '%甲%' order by p.id";
        QTest::newRow("alias, no join") << "select p.* from picture p where p.album_id = 1 order by p.id";
        QTest::newRow("album joined first") << "select p.id as id,p.pic_name as pic_name,"
                                               "p.pic_content as pic_content from album a, picture p "
                                               "where p.album_id = a.id order by p.id";
    }
    // An album with id 1 and two photos sharing one 3000-byte blob are written through an empty
    // result used as an insert cursor, before the statement under test is opened.
    void aliasedSelectsOfOneTable() {
        QFETCH(QString, sql);
        m_conn.execute("insert into Album(name,parent_id) values('甲',0)");
        const QByteArray bytes = patternBytes(3000, 3);
        const QString source = m_dir.filePath("alias.bin");
        QVERIFY(writeFile(source, bytes));
        {
            Query add(&m_conn);
            add.setSql("select * from picture where 1<>1");
            add.open();
            for (const char* name : {"one", "two"}) {
                add.append();
                add.setInteger("album_id", 1);
                add.setText("pic_name", name);
                add.loadBlobFromFile("pic_content", source);
                add.post();
            }
        }
        Query q(&m_conn);
        q.setSql(sql);
        q.open();
        // Both photos come back through the aliased statement, with the first row current.
        QCOMPARE(q.recordCount(), 2);
        QCOMPARE(q.asText("pic_name"), QString("one"));
        QCOMPARE(q.blobSize("pic_content"), bytes.size());
        const QString out = m_dir.filePath("alias.out");
        // The streamed-out file must equal the source byte for byte.
        q.saveBlobToFile("pic_content", out);
        QFile saved(out);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QVERIFY(saved.readAll() == bytes);
        // Editing the second row through the aliased statement must reach the table itself.
        q.next();
        q.edit();
        q.setText("pic_name", "二");
        q.post();
        QCOMPARE(column("select * from picture order by id", "pic_name"), QStringList({"one", "二"}));
    }

    // Jet type words are mapped where a column's type stands, and nowhere else: not in names,
    // not in quoted texts.
    void createTableMapsTypeWordsOnly_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("stored");
        QTest::newRow("column named like a type")
            << "create table t(image LONGBINARY, memo LONGTEXT)"
            << "CREATE TABLE t(image BLOB, memo TEXT)";
        QTest::newRow("counter named counter")
            << "create table t(counter counter PRIMARY KEY, b memo)"
            << "CREATE TABLE t(counter INTEGER PRIMARY KEY AUTOINCREMENT, b TEXT)";
        QTest::newRow("quoted names and texts")
            << "create table \"longtext\"([image] image, \"counter\" LONGTEXT default 'counter LONGBINARY')"
            << "CREATE TABLE \"longtext\"([image] BLOB, \"counter\" TEXT default 'counter LONGBINARY')";
        QTest::newRow("table constraint")
            << "create table t(a counter, b oleobject, check (length(b) > 0))"
            << "CREATE TABLE t(a INTEGER PRIMARY KEY AUTOINCREMENT, b BLOB, check (length(b) > 0))";
    }
    // The query lists only tables other than the two schema tables and sqlite_sequence, so exactly
    // the new table's stored text is compared.
    void createTableMapsTypeWordsOnly() {
        QFETCH(QString, statement);
        QFETCH(QString, stored);
        m_conn.execute(statement);
        QCOMPARE(column("select sql from sqlite_master where type='table' and name not in "
                        "('Album','picture','sqlite_sequence')", "sql"),
                 QStringList{stored});
    }

    // A blob read as text and written back as text keeps its exact bytes, as the package copy
    // of photos relies on; a text of characters beyond one byte is stored as its UTF-8.
    void blobTextCarriesItsBytes_data() {
        QTest::addColumn<QString>("sql");
        QTest::newRow("one table") << "select * from picture where pic_name='source'";
        QTest::newRow("two tables") << "select p.pic_content as pic_content, a.name as album from "
                                       "picture p left join album a on p.album_id = a.id "
                                       "where p.pic_name='source'";
    }
    void blobTextCarriesItsBytes() {
        QFETCH(QString, sql);
        QByteArray bytes;
        // Every byte value 0 to 255, followed by UTF-8 Chinese and broken sequences.
        for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
        bytes += QByteArray("照片\xC3(\xFF");  // valid and broken UTF-8 alike
        const QString source = m_dir.filePath("all-bytes.bin");
        QVERIFY(writeFile(source, bytes));
        Query q(&m_conn);
        q.setSql("select * from picture where 1<>1");
        q.open();
        q.append();
        q.setText("pic_name", "source");
        q.loadBlobFromFile("pic_content", source);
        q.post();

        Query from(&m_conn);
        from.setSql(sql);
        from.open();
        const QString text = from.asText("pic_content");
        // Equal sizes show that each byte became one character, with no UTF-8 decoding; the
        // Chinese bytes alone would otherwise give fewer characters.
        QCOMPARE(text.size(), bytes.size());
        q.append();
        q.setText("pic_name", "copy");
        // Written back as text, the bytes must match the source exactly.
        q.setText("pic_content", text);
        q.post();
        q.append();
        q.setText("pic_name", "chinese");
        // A text that did not come from a blob is stored as its UTF-8 bytes.
        q.setText("pic_content", "照片");
        q.post();

        Query stored(&m_conn);
        stored.setSql("select pic_name, typeof(pic_content) as kind, pic_content as bytes from "
                      "picture order by id");
        stored.open();
        // Rows in id order are source, copy and chinese. All three must be stored as blobs, and
        // the first two must hold the original bytes.
        for (const QByteArray& expected : {bytes, bytes, QString("照片").toUtf8()}) {
            QCOMPARE(stored.asText("kind"), QString("blob"));
            QVERIFY2(stored.value("bytes").toByteArray() == expected, qPrintable(stored.asText("pic_name")));
            stored.next();
        }
    }

    void quotesSurvive() {
        // Single quotes, double quotes and a pair of single quotes must all reach the engine as
        // written, and the same quoted text must find the row again.
        const QString name = QStringLiteral("it's \"quoted\" ''");
        m_conn.execute("insert into Album(name,parent_id,remark) values(" + quoted(name) + ",0," +
                       quoted("a'b") + ")");
        QCOMPARE(column("select * from Album where name=" + quoted(name), "remark"),
                 QStringList{"a'b"});
    }

    void navigationAndEditing() {
        Query q(&m_conn);
        // The empty result serves as a cursor for appending.
        q.setSql("select * from picture where 1<>1");
        q.open();
        QVERIFY(q.isEmpty());
        for (int i = 1; i <= 3; ++i) {
            q.append();
            q.setInteger("album_id", i);
            q.setText("pic_name", QString("n%1").arg(i));
            q.setDateTime("create_date", QDateTime(QDate(2020, 1, i), QTime(8, 0)));
            q.post();
        }
        QCOMPARE(q.recordCount(), 3);
        QCOMPARE(q.asInteger("id"), 3);  // the counter is read back after posting
        // Record numbers start at 1, so record 2 is n2.
        q.setRecNo(2);
        QCOMPARE(q.asText("pic_name"), QString("n2"));
        QCOMPARE(q.asDateTime("create_date"), QDateTime(QDate(2020, 1, 2), QTime(8, 0)));
        // modify_date was never set.
        QVERIFY(q.isNull("modify_date"));
        q.edit();
        q.setText("remark", "changed");
        q.post();
        // locate also moves the current row, here to the third record.
        QVERIFY(q.locate("pic_name", "n3"));
        QCOMPARE(q.recNo(), 3);
        q.deleteRow();
        // After n3 is deleted, n1 (NULL remark, read as "") and n2 remain.
        QCOMPARE(column("select * from picture order by id", "remark"), QStringList({"", "changed"}));
        // With two rows left, two steps from the first row reach eof.
        q.first();
        q.next();
        q.next();
        QVERIFY(q.eof());
    }

    void filterNarrowsRows() {
        for (const char* sql : {"insert into Album(name,parent_id) values('a',0)",
                                "insert into Album(name,parent_id) values('b',1)",
                                "insert into Album(name,parent_id) values('c',1)"})
            m_conn.execute(sql);
        Query q(&m_conn);
        q.setSql("select * from Album");
        q.open();
        // The filter compares parent_id with the text '1' and still keeps both albums whose parent
        // is 1.
        q.setFilter("parent_id = '1'");
        QCOMPARE(q.recordCount(), 3);  // not filtered yet
        q.setFiltered(true);
        QCOMPARE(q.recordCount(), 2);
        // After filtering, the first visible row is current.
        QCOMPARE(q.asText("name"), QString("b"));
        q.setFiltered(false);
        QCOMPARE(q.recordCount(), 3);
    }

    // Engine failures reach the person in Chinese: a sentence saying what happened and what
    // to do, then the engine's own text as a detail line. Other errors keep the engine's text.
    void errorsCarryTheEngineMessage_data() {
        // The kind of failure to cause, the primary result code expected, a word the first line
        // must contain (empty: the message is the engine text alone) and the engine's text.
        QTest::addColumn<QString>("failure");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("engineText");
        QTest::newRow("read-only") << "readonly" << SQLITE_READONLY << "只读"
                                   << "attempt to write a readonly database";
        QTest::newRow("not a database") << "notadb" << SQLITE_NOTADB << "已损坏"
                                        << "file is not a database";
        QTest::newRow("locked by another connection") << "locked" << SQLITE_BUSY << "已锁定"
                                                      << "database is locked";
        QTest::newRow("no such table") << "sql" << SQLITE_ERROR << QString()
                                       << "no such table: NoSuchTable";
    }
    void errorsCarryTheEngineMessage() {
        QFETCH(QString, failure);
        QFETCH(int, code);
        QFETCH(QString, said);
        QFETCH(QString, engineText);
        Connection other;
        // Only the read-only case opens this second connection read-only; the others open it
        // read-write on the same file.
        other.setConnectionString(failure == "readonly"
                                      ? QString::fromLatin1(kReadOnlyConnection) + m_path
                                      : readWrite(m_path));
        other.open();
        int caught = 0;
        QString message;
        try {
            if (failure == "readonly") {
                other.execute("insert into Album(name,parent_id) values('a',0)");
            } else if (failure == "notadb") {
                const QString path = m_dir.filePath("text.pmd");
                QVERIFY(writeFile(path, QByteArray("not a library, only text\n").repeated(300)));
                Connection c;
                c.setConnectionString(readWrite(path));
                c.open();
            } else if (failure == "locked") {
                // BEGIN IMMEDIATE takes the write lock, and the insert keeps the transaction open.
                // m_conn's own insert must then fail as busy.
                other.execute("BEGIN IMMEDIATE");
                other.execute("insert into Album(name,parent_id) values('held',0)");
                m_conn.execute("insert into Album(name,parent_id) values('a',0)");
            } else {
                Query q(&m_conn);
                q.setSql("select * from NoSuchTable");
                q.open();
            }
        } catch (const DbError& e) {
            // The low byte of an extended result code is its primary code, for example
            // SQLITE_BUSY.
            caught = e.engineCode() & 0xFF;
            message = e.message();
        }
        QCOMPARE(caught, code);
        if (said.isEmpty()) {
            QCOMPARE(message, engineText);
        } else {
            // A sentence, then the detail line, separated by a single newline.
            const QStringList lines = message.split(u'\n');
            QCOMPARE(lines.size(), 2);
            QVERIFY2(lines[0].contains(said) && lines[0].contains(QStringLiteral("请")),
                     qPrintable(lines[0]));
            QCOMPARE(lines[1], QStringLiteral("详细信息：") + engineText);
        }
        // After each case m_conn still throws DbError for a malformed statement.
        QVERIFY_THROWS_EXCEPTION(DbError, m_conn.execute("selec oops"));
    }

    void badFilesDoNotOpen_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("text file") << QByteArray("this is not a photo library at all, just text\n");
        QTest::newRow("missing") << QByteArray();
    }
    void badFilesDoNotOpen() {
        QFETCH(QByteArray, content);
        const QString path = m_dir.filePath("bad.pmd");
        QFile::remove(path);
        // The missing case writes nothing, so no file exists at the path.
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content.repeated(200));
        }
        Connection c;
        c.setConnectionString(readWrite(path));
        // A failed open leaves the connection closed.
        QVERIFY_THROWS_EXCEPTION(DbError, c.open());
        QVERIFY(!c.connected());
        if (content.isEmpty()) QVERIFY(!QFile::exists(path));  // never created
        else QCOMPARE(QFile(path).size(), content.size() * 200);  // left untouched
    }

    // A photo larger than 100 MB goes into the library and out again through files, and the
    // process never holds it in memory.
    void largeBlobRoundTrip() {
        // 120 MiB plus 12345 bytes, so the last block written is partial.
        const qint64 size = 120LL * 1024 * 1024 + 12345;
        const QString source = m_dir.filePath("big.bin");
        {
            QFile f(source);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray block(1 << 20, Qt::Uninitialized);
            quint32 x = 12345;
            for (qint64 written = 0; written < size;) {
                // The block is refilled for every MiB, so no two blocks repeat.
                for (char& c : block) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
                // The last pass writes size - written = 12345 bytes.
                const qint64 n = std::min<qint64>(block.size(), size - written);
                f.write(block.constData(), n);
                written += n;
            }
        }
        // Measured after the source file was written, so only growth during the insert and the
        // export counts.
        const long before = peakRssKb();
        {
            Query q(&m_conn);
            q.setSql("select * from picture where 1<>1");
            q.open();
            q.append();
            q.setText("pic_name", "big.bin");
            q.loadBlobFromFile("pic_content", source);
            q.post();
        }
        const QString out = m_dir.filePath("out.bin");
        {
            Query q(&m_conn);
            q.setSql("Select * from picture where id=1");
            q.open();
            QCOMPARE(q.blobSize("pic_content"), size);
            q.saveBlobToFile("pic_content", out);
        }
        const long growthKb = peakRssKb() - before;
        // The peak may grow by less than 32 MiB while 120 MiB pass through, so the blob is never
        // held whole.
        QVERIFY2(growthKb < 32 * 1024, qPrintable(QString("peak grew by %1 KB").arg(growthKb)));
        QFile a(source), b(out);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        QCOMPARE(b.size(), size);
        while (!a.atEnd()) QVERIFY(a.read(1 << 20) == b.read(1 << 20));
    }

    void blobFromMissingFileLeavesNoRow() {
        Query q(&m_conn);
        q.setSql("select * from picture where 1<>1");
        q.open();
        q.append();
        // The appended row is still pending after the failure; cancel drops it, and no row reaches
        // the table.
        QVERIFY_THROWS_EXCEPTION(DbError, q.loadBlobFromFile("pic_content", m_dir.filePath("nope")));
        q.cancel();
        QVERIFY(column("select * from picture", "id").isEmpty());
    }

    // A file that changes its length while its bytes are streamed into the row fails that
    // row: the message names the file, the row is rolled back (a transaction around it goes
    // on), and no byte the file did not have is stored, nor a photo cut short.
    void changingFileFailsItsRow_data() {
        QTest::addColumn<qint64>("newSize");
        QTest::addColumn<bool>("inTransaction");
        // The source holds 2 MiB + 777 bytes. New lengths: 1 MiB + 4321 (inside the second MiB),
        // exactly 1 MiB, 0, and 3 MiB.
        const qint64 chunk = 1 << 20;
        for (const bool inTransaction : {false, true}) {
            const char* where = inTransaction ? "in a transaction" : "on its own";
            QTest::addRow("shrunk mid-chunk, %s", where) << chunk + 4321 << inTransaction;
            QTest::addRow("shrunk at a chunk boundary, %s", where) << chunk << inTransaction;
            QTest::addRow("emptied, %s", where) << qint64(0) << inTransaction;
            QTest::addRow("grown, %s", where) << 3 * chunk << inTransaction;
        }
    }
    void changingFileFailsItsRow() {
        QFETCH(qint64, newSize);
        QFETCH(bool, inTransaction);
        const QString source = m_dir.filePath("changing 照片.jpg");
        QVERIFY(writeFile(source, patternBytes(2 * 1024 * 1024 + 777, 7)));
        if (inTransaction) m_conn.execute("BEGIN");
        // Inserted before the failing row, so a rollback of that row must still keep it.
        m_conn.execute("insert into picture(pic_name) values('before')");

        Query q(&m_conn);
        q.setSql("select * from picture where 1<>1");
        q.open();
        q.append();
        q.setText("pic_name", "changing");
        // The file is read in as its original length; the hook is installed only afterwards, so
        // only post's insert resizes it.
        q.loadBlobFromFile("pic_content", source);
        ResizeOnInsert resize{source, newSize};
        sqlite3_update_hook(m_conn.handle(), resizeOnInsert, &resize);
        QString message;
        try {
            q.post();
        } catch (const DbError& e) {
            message = e.message();
        }
        // The hook is removed before the later statements, so it cannot fire again.
        sqlite3_update_hook(m_conn.handle(), nullptr, nullptr);
        // Discards the append that failed.
        q.cancel();
        QCOMPARE(resize.fired, 1);
        QCOMPARE(QFile(source).size(), newSize);
        // The message must carry the full path, space and Chinese included.
        QVERIFY2(message.contains(source), qPrintable(message));

        QCOMPARE(column("select pic_name from picture", "pic_name"), QStringList{"before"});
        // Autocommit off means a transaction is still open: true only when the test opened one, so
        // the failed row ended only its own work.
        QCOMPARE(sqlite3_get_autocommit(m_conn.handle()) == 0, inTransaction);
        if (inTransaction) m_conn.execute("COMMIT");
        // Commits the outer transaction when there is one, then checks the file is intact.
        QCOMPARE(column("pragma integrity_check", "integrity_check"), QStringList{"ok"});
    }

    void nullBlobSavesEmptyFile() {
        // A row whose content is NULL.
        m_conn.execute("insert into picture(pic_name) values('empty')");
        Query q(&m_conn);
        q.setSql("select * from picture");
        q.open();
        const QString out = m_dir.filePath("empty.out");
        q.saveBlobToFile("pic_content", out);
        // Saving a NULL blob writes a file of zero bytes.
        QCOMPARE(QFile(out).size(), 0);
    }
};

// QTEST_GUILESS_MAIN needs no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestDb)
#include "test_db.moc"

// The library's data operations on a real library made from the template.
#include <algorithm>
#include <tuple>

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include "photos/RecycleBin.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/SqlText.h"
#include "store/PhotoLibrary.h"

// Each test function gets its own library: init copies the template into m_dir and opens it
// read-write, and cleanup deletes it, so no rows carry over from one test to the next.
class TestLibrary final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The same file name serves every test, so init removes any earlier copy first;
    // copyLibraryFile refuses to overwrite an existing file, as copyNeverOverwrites shows.
    QString m_path;
    // Owned by the test: created in init and deleted in cleanup, so it is null between tests.
    store::PhotoLibrary* m_lib = nullptr;

    // Lists every parameter row stored under key as "parent_id|pvalue|meaning", so a test sees
    // duplicate rows and the stored columns that ReadParameter alone would hide.
    QStringList parameterRows(const QString& key) {
        // The key goes through db::quoted, so a key holding single quotes, such as "it's 'key'",
        // reaches the statement as one literal.
        db::Query& q = m_lib->temp("select * from parameter where domain_no=" + db::quoted(key));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.asText("parent_id") + "|" + q.asText("pvalue") + "|" + q.asText("meaning");
        q.close();
        return out;
    }

private slots:
    void init() {
        m_path = m_dir.filePath("lib.pmd");
        QFile::remove(m_path);
        QString error;
        // QVERIFY2 ends the test function at once if the template copy fails, and prints the error
        // text the copy filled in.
        QVERIFY2(store::copyLibraryFile(qEnvironmentVariable("FOTARIX_BUILD_DIR") + "/Model.dll",
                                        m_path, &error),
                 qPrintable(error));
        m_lib = new store::PhotoLibrary;
        m_lib->AdoConn().setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + m_path);
        m_lib->AdoConn().open();
    }
    void cleanup() {
        delete m_lib;
        m_lib = nullptr;
    }

    // The rows cover a Chinese key, single and double quotes in both key and value to exercise
    // quoting, and an empty value.
    void parameters_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("plain") << "每日一帖" << "False";
        QTest::newRow("quotes") << "it's 'key'" << "O'Brien's \"photo\" ''";
        QTest::newRow("empty value") << "程序标题" << "";
    }
    void parameters() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        QCOMPARE(m_lib->ReadParameter(key), QString());
        m_lib->WriteParameter(key, value);
        // A first write adds one row with parent_id 0, the value, and an empty meaning.
        QCOMPARE(parameterRows(key), QStringList{"0|" + value + "|"});
        m_lib->WriteParameter(key, value + "2");
        // The second write has to find the row by its key and change it; a second row would make
        // the list two long.
        QCOMPARE(parameterRows(key), QStringList{"0|" + value + "2|"});  // updated, not added
        QCOMPARE(m_lib->ReadParameter(key), value + "2");
    }

    // The library has no connection, so the read returns an empty string and the write is dropped;
    // the test passes as long as neither call throws.
    void notConnectedDoesNothing() {
        store::PhotoLibrary closed;
        QCOMPARE(closed.ReadParameter("每日一帖"), QString());
        closed.WriteParameter("每日一帖", "True");  // no error, nothing written
    }

    // ReadParameter uses the same scratch query that temp() returns, and it leaves that query
    // inactive, so a caller can't keep walking a temp() query across a ReadParameter call.
    void readParameterEndsAWalkOfTheScratchQuery() {
        db::Query& q = m_lib->temp("select * from parameter");
        q.open();
        QVERIFY(!q.isEmpty());
        m_lib->ReadParameter("每日一帖");
        QVERIFY(!q.active());
    }

    // ScrFiles starts out absent and is then found by a lower-case name, and Album is found by an
    // upper-case one; the engine's own sqlite_sequence table is not reported as a library table.
    void tableExistsIgnoresCase() {
        QVERIFY(!m_lib->TableExists("ScrFiles"));
        m_lib->ExecuteSql("create table ScrFiles(id counter PRIMARY KEY, scr_type LONGTEXT,title "
                          "LONGTEXT,remark LONGTEXT,file_name LONGTEXT,file_content LONGBINARY\t)");
        QVERIFY(m_lib->TableExists("scrfiles"));
        QVERIFY(m_lib->TableExists("ALBUM"));
        QVERIFY(!m_lib->TableExists("sqlite_sequence"));
    }

    // A photo whose album_id is 0 or NULL belongs to the recycle bin, while the photo in album 1
    // must stay out of the bin and still be found under its album.
    void recycleBinRowsAppearInNoAlbum() {
        m_lib->ExecuteSql("insert into Album(name,parent_id) values('a',0)");
        m_lib->ExecuteSql("insert into picture(album_id,pic_name) values(0,'zero')");
        m_lib->ExecuteSql("insert into picture(album_id,pic_name) values(NULL,'null')");
        m_lib->ExecuteSql("insert into picture(album_id,pic_name) values(1,'kept')");
        QStringList inBin;
        for (const photos::BinPhoto& photo : photos::recycleBinPhotos(*m_lib)) inBin << photo.name;
        // The test sorts the names itself because it doesn't check the order recycleBinPhotos
        // returns.
        inBin.sort();
        QCOMPARE(inBin, QStringList({"null", "zero"}));
        db::Query& album = m_lib->temp("select * from picture where album_id=1");
        album.open();
        QCOMPARE(album.recordCount(), 1);
        QCOMPARE(album.asText("pic_name"), QString("kept"));
    }

    // Album and photo names come out of the library's statements in the order people expect:
    // numbers by their value ("相册9" before "相册10") and Chinese by pinyin. The expected order
    // is worked out here from each name's pinyin, written by hand.
    void namesSortByPinyinAndNumber_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("album names") << "album";
        QTest::newRow("photo names") << "pic_name";
        QTest::newRow("photo descriptions") << "remark";
    }
    void namesSortByPinyinAndNumber() {
        QFETCH(QString, what);
        // Under any other system locale the test is skipped rather than failed.
        const QLocale::Language language = QLocale::system().language();
        if (language != QLocale::C && language != QLocale::Chinese)
            QSKIP("names sort by pinyin under a Chinese or C system locale only");
        struct Name {
            QString text;
            QString pinyin;  // syllables apart, so that "xi an" comes before "xiang"
            // The number at the end of the name, or 0 when there is none, so "相册2" < "相册9" <
            // "相册10" even though all three have the pinyin "xiang ce".
            int number;
        };
        const QList<Name> names = {
            {"上海", "shang hai", 0}, {"相册10", "xiang ce", 10}, {"北京", "bei jing", 0},
            {"相册9", "xiang ce", 9}, {"南京", "nan jing", 0},    {"成都", "cheng du", 0},
            {"相册2", "xiang ce", 2}, {"西安", "xi an", 0},       {"安徽", "an hui", 0},
            {"广州", "guang zhou", 0}, {"杭州", "hang zhou", 0},
        };
        QList<Name> sorted = names;
        // The sort compares pinyin first and then number. "xi an" sorts before "xiang ce" because
        // at the third character a space (0x20) is less than 'a', so the expected order runs 安徽,
        // 北京, 成都, 广州, 杭州, 南京, 上海, 西安, 相册2, 相册9, 相册10.
        std::sort(sorted.begin(), sorted.end(), [](const Name& a, const Name& b) {
            return std::tie(a.pinyin, a.number) < std::tie(b.pinyin, b.number);
        });
        QStringList expected;
        for (const Name& n : sorted) expected << n.text;

        QStringList got;
        // Albums come from ReloadAlbums through ADOQuery1, so that case checks the library's own
        // album statement and needs the reload to see the new rows.
        if (what == "album") {
            for (const Name& n : names)
                m_lib->ExecuteSql("insert into Album(name,parent_id) values(" + db::quoted(n.text) + ",0)");
            m_lib->ReloadAlbums();
            db::Query& albums = m_lib->ADOQuery1();
            for (albums.first(); !albums.eof(); albums.next()) got << albums.asText("name");
        } else {
            for (const Name& n : names)
                m_lib->ExecuteSql("insert into picture(album_id,pic_name,remark) values(1," +
                                  db::quoted(n.text) + "," + db::quoted(n.text) + ")");
            // This statement names the column with a plain order by and no collation, so the
            // pinyin and number order has to come from the connection itself.
            db::Query& list = m_lib->temp("Select id,album_id,pic_name,create_date,modify_date,"
                                          "file_name,file_size,remark from Picture where "
                                          "album_id=1 order by " + what);
            list.open();
            for (list.first(); !list.eof(); list.next()) got << list.asText(what);
        }
        QCOMPARE(got, expected);
    }

    // A second library opens the same file with the read-only connection string. Reads still work,
    // the write throws DbError, and m_lib still finds no "x", so nothing reached the file.
    void readOnlyLibraryRefusesWrites() {
        store::PhotoLibrary ro;
        ro.AdoConn().setConnectionString(QString::fromLatin1(db::kReadOnlyConnection) + m_path);
        ro.AdoConn().open();
        QVERIFY(ro.readOnly());
        QCOMPARE(ro.ReadParameter("x"), QString());
        QVERIFY_THROWS_EXCEPTION(db::DbError, ro.WriteParameter("x", "y"));
        QCOMPARE(m_lib->ReadParameter("x"), QString());
    }

    // An existing target file must keep its bytes, and the call must return an error text.
    void copyNeverOverwrites() {
        const QString other = m_dir.filePath("other.pmd");
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("keep me");
        f.close();
        QString error;
        QVERIFY(!store::copyLibraryFile(m_path, other, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("keep me"));
        QVERIFY(!store::copyLibraryFile(m_path, m_dir.filePath("missing/folder/x.pmd"), &error));
        // A copy into a folder that doesn't exist fails and leaves no ".part" file under the
        // target's name.
        QVERIFY(!QFile::exists(m_dir.filePath("missing/folder/x.pmd.part")));
    }
};

// Runs under a QCoreApplication; these tests open no windows.
QTEST_GUILESS_MAIN(TestLibrary)
#include "test_library.moc"

// The background music list on a real library file: titles, rows added and deleted, the
// delete question, a read-only library, and listening through the real media player to WAV
// files the test writes, a file that cannot be played and a file that is gone.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/media/MusicPlayer.h"
#include "show/MusicListPage.h"
#include "show/MusicRows.h"
#include "support/MediaTestMain.h"
#include "support/TestLibrary.h"
#include "support/WavFile.h"
#include "ui/Dialogs.h"

using Mode = media::MusicPlayer::Mode;

namespace {

// Bytes no decoder takes for audio: below 0xE0, so not even an MPEG frame sync can occur.
void writeNoise(const QString& path) {
    // Fills 20000 bytes with (i * 7919 + 13) % 0xE0, which keeps every byte at or below 0xDF; for
    // example, i = 1 gives 7932 % 224 = 92.
    QByteArray bytes(20000, '\0');
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 7919 + 13) % 0xE0);
    // QFile's destructor closes the file, so all the bytes are on disk once writeNoise returns.
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

}  // namespace

// Each test gets a fresh temporary folder holding a copy of the template library, opened
// read-write by init and torn down by cleanup. The page's dialogs never appear: a responder
// records each request in m_asked and returns m_answer.
class TestMusic final : public QObject {
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;
    // Full path of this test's library copy; a new one is made by each init.
    QString m_library;
    // The connection the tests use for setup SQL, and the one m_scratch runs over; openLibrary
    // replaces both.
    db::Connection* m_conn = nullptr;
    // The query every MusicListPage is built over, so the page's reads and writes go through
    // m_conn's mode.
    db::Query* m_scratch = nullptr;
    // Every dialog request the page made in the current test, in the order it made them.
    QList<ui::dialogs::Request> m_asked;
    // The answer given to every request; init resets it, and tests set files, button or accepted
    // before clicking.
    ui::dialogs::Answer m_answer;

    // Valid only between init and cleanup, while m_dir exists.
    QString file(const QString& name) const { return m_dir->filePath(name); }

    // Deletes the query before its connection, then reopens the same file, so a test can switch
    // the library to read-only after setting up rows.
    void openLibrary(bool readOnly) {
        delete m_scratch;
        delete m_conn;
        m_conn = new db::Connection;
        m_conn->setConnectionString(
            QString::fromLatin1(readOnly ? db::kReadOnlyConnection : db::kReadWriteConnection) +
            m_library);
        m_conn->open();
        m_scratch = new db::Query(m_conn);
    }

    // "title|file_name" of every music row, in row order.
    QStringList rows() {
        // Uses its own read-write connection, so it sees what is stored even when m_conn is
        // read-only or the page holds pending state.
        db::Connection conn;
        conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + m_library);
        conn.open();
        db::Query q(&conn);
        // Sorting by id gives the comparisons a fixed order.
        q.setSql(QStringLiteral("select * from ScrFiles order by id"));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            // Entries start with scr_type, so a music row reads like "1|song|/m/song.mp3".
            out << q.asText("scr_type") + u'|' + q.asText("title") + u'|' + q.asText("file_name");
            // The "|extra" suffix marks a row with a remark or stored content. Tests that expect
            // plain entries therefore also check that the page left those columns empty.
            if (!q.isNull("remark") || q.blobSize("file_content") > 0)
                out.last() += QStringLiteral("|extra");
        }
        return out;
    }

    void createScrFiles() {
        // Runs the page's own table definition. The template library has no ScrFiles, so tests
        // that insert rows directly call this first.
        m_conn->execute(QString::fromLatin1(show::kCreateScrFiles));
    }

    void insertRow(const QString& title, const QString& fileName) {
        // scr_type '1' is what the list shows; listShowsOnlyMusicRows inserts '2' to show the
        // difference.
        m_conn->execute(QStringLiteral("insert into ScrFiles(scr_type,title,file_name) values('1','") +
                        title + "','" + fileName + "')");
    }

    // Joins the texts of columns 0 and 1 with '|', so captions compare like rows() without
    // scr_type.
    QStringList captions(QTreeWidget* list) {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* it = list->topLevelItem(i);
            out << it->text(0) + u'|' + it->text(1);
        }
        return out;
    }

    // Found by object name; a renamed widget makes this return null and the test crash rather than
    // fail.
    static QTreeWidget* listOf(show::MusicListPage& page) {
        return page.findChild<QTreeWidget*>(QStringLiteral("ListView1"));
    }
    static QPushButton* buttonOf(show::MusicListPage& page, const char* name) {
        return page.findChild<QPushButton*>(QLatin1String(name));
    }
    // Changes the current item, which is what the page reacts to when it sets the player's file.
    static void select(show::MusicListPage& page, int row) {
        QTreeWidget* list = listOf(page);
        list->setCurrentItem(list->topLevelItem(row));
    }

    // A page over a library with one music row for the given file, that row selected.
    void pageWith(show::MusicListPage& page, const QString& path) {
        // Creates the table, so it must be used on a fresh library that has no ScrFiles yet.
        createScrFiles();
        insertRow(QStringLiteral("t"), path);
        page.fillMusicList();
        select(page, 0);
    }

private slots:
    // The temporary folder is new for each test, so rows, files and read-only state never carry
    // over between tests.
    void init() {
        m_dir = new QTemporaryDir;
        m_library = file("lib.pmd");
        QVERIFY(testsupport::copyTemplateLibrary(m_library));
        openLibrary(false);
        m_asked.clear();
        m_answer = ui::dialogs::Answer();
        // Captures this, so cleanup has to clear it before the test object's state goes away.
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_asked << r;
            return m_answer;
        });
    }
    // The responder goes first, then the query before its connection, then the folder that holds
    // the library file.
    void cleanup() {
        ui::dialogs::setResponder({});
        delete m_scratch;
        m_scratch = nullptr;
        delete m_conn;
        m_conn = nullptr;
        delete m_dir;
        m_dir = nullptr;
    }

    // musicTitle drops the last four characters of the file name. "readme" has six, so "re" is
    // left; "a.b" has three, so nothing is left.
    void title_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("title");
        QTest::newRow("mp3") << "/music/song.mp3" << "song";
        QTest::newRow("four-letter extension keeps its dot") << "/music/dance.midi" << "dance.";
        QTest::newRow("chinese name") << "/音乐/春天的故事.wav" << "春天的故事";
        QTest::newRow("no extension loses letters") << "/music/readme" << "re";
        QTest::newRow("shorter than four") << "/music/a.b" << "";
    }
    void title() {
        QFETCH(QString, path);
        QFETCH(QString, title);
        QCOMPARE(show::musicTitle(path), title);
    }

    // The picker's files become rows in the order chosen, with titles from musicTitle. An
    // apostrophe in "it's" has to come through into both the table and the list.
    void addFilesInOrder() {
        show::MusicListPage page(*m_scratch);
        page.fillMusicList();  // no ScrFiles yet: an empty list, no message
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(listOf(page)->topLevelItemCount(), 0);

        const QStringList chosen{"/m/song.mp3", "/m/dance.midi", "/m/it's.wav"};
        // The responder hands this list back for the OpenFiles request the Add button makes.
        m_answer.files = chosen;
        buttonOf(page, "sbAdd")->click();

        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].kind, ui::dialogs::Kind::OpenFiles);
        QCOMPARE(m_asked[0].text, QStringLiteral("选择音乐文件"));
        // Each pattern has to appear somewhere in the filter text; the test does not check the
        // filter's exact layout.
        for (const char* pattern : {"*.mp3", "*.wma", "*.wav", "*.mid", "*.midi", "*.RMI"})
            QVERIFY2(m_asked[0].filter.contains(QLatin1String(pattern)), pattern);
        QCOMPARE(rows(), (QStringList{"1|song|/m/song.mp3", "1|dance.|/m/dance.midi",
                                      "1|it's|/m/it's.wav"}));
        QCOMPARE(captions(listOf(page)),
                 (QStringList{"song|/m/song.mp3", "dance.|/m/dance.midi", "it's|/m/it's.wav"}));
        // The id column carries the row id and is a single pixel wide.
        QVERIFY(listOf(page)->topLevelItem(0)->text(2).toInt() > 0);
        // Checks the header's section width, not the column's data, which holds the row id.
        QCOMPARE(listOf(page)->header()->sectionSize(2), 1);

        // The same file again is a second entry; a cancelled dialog adds nothing.
        m_answer.files = {"/m/song.mp3"};
        buttonOf(page, "sbAdd")->click();
        QCOMPARE(rows().size(), 4);
        QCOMPARE(rows().last(), QStringLiteral("1|song|/m/song.mp3"));
        const QStringList before = rows();
        // The files are still set to song.mp3, so an unchanged table shows that the page checks
        // acceptance, not just the list.
        m_answer.accepted = false;
        buttonOf(page, "sbAdd")->click();
        QCOMPARE(rows(), before);
    }

    void listShowsOnlyMusicRows() {
        createScrFiles();
        insertRow("a", "/m/a.mp3");
        // A scr_type '2' row sits between the two music rows; the list must skip it and keep a and
        // b in order.
        m_conn->execute("insert into ScrFiles(scr_type,title,file_name) values('2','pic','/p.jpg')");
        insertRow("b", "/m/b.mp3");
        show::MusicListPage page(*m_scratch);
        page.fillMusicList();
        QCOMPARE(captions(listOf(page)), (QStringList{"a|/m/a.mp3", "b|/m/b.mp3"}));
    }

    void deleteAsksFirst_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes);
        QTest::newRow("no") << int(QMessageBox::No);
    }
    // Only a.wav is written; b's row points at a file that does not exist.
    void deleteAsksFirst() {
        QFETCH(int, answer);
        const QString a = file("a.wav"), b = file("b.wav");
        QVERIFY(testsupport::writeToneWav(a, 0.1));
        createScrFiles();
        insertRow("a", a);
        insertRow("b", b);
        show::MusicListPage page(*m_scratch);
        page.fillMusicList();

        // With no current item, Del must not even ask the question.
        buttonOf(page, "sbDel")->click();  // nothing selected: nothing asked
        QVERIFY(m_asked.isEmpty());

        select(page, 0);
        m_answer.button = static_cast<QMessageBox::StandardButton>(answer);
        buttonOf(page, "sbDel")->click();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].title, QStringLiteral("是否删除"));
        // The question names the full file path, not the title.
        QCOMPARE(m_asked[0].text, QStringLiteral("您真的要删除") + a + QStringLiteral("吗？"));
        QCOMPARE(m_asked[0].icon, QMessageBox::Warning);
        QCOMPARE(m_asked[0].buttons, QMessageBox::Yes | QMessageBox::No);

        // Yes removes a's row from both the table and the list; No leaves both rows.
        const QStringList expected = answer == QMessageBox::Yes
                                         ? QStringList{"1|b|" + b}
                                         : QStringList{"1|a|" + a, "1|b|" + b};
        QCOMPARE(rows(), expected);
        QCOMPARE(listOf(page)->topLevelItemCount(), expected.size());
        QVERIFY(QFile::exists(a));  // the music file itself is never touched
    }

    // Rows are inserted before the library is reopened read-only, so the page loads them but
    // cannot change them.
    void readOnlyLibraryRefusesChanges() {
        createScrFiles();
        insertRow("a", "/m/a.mp3");
        openLibrary(true);
        show::MusicListPage page(*m_scratch);
        page.fillMusicList();
        QCOMPARE(listOf(page)->topLevelItemCount(), 1);

        m_answer.files = {"/m/b.mp3"};
        buttonOf(page, "sbAdd")->click();
        select(page, 0);
        m_answer.button = QMessageBox::Yes;
        buttonOf(page, "sbDel")->click();

        // Two warnings and no other requests: Add refuses before showing the file picker, and Del
        // refuses before asking its question.
        QCOMPARE(m_asked.size(), 2);
        for (const auto& r : m_asked) {
            QCOMPARE(r.kind, ui::dialogs::Kind::MessageBox);
            QCOMPARE(r.title, QStringLiteral("提示信息"));
            QCOMPARE(r.text, QStringLiteral("当前照片库是以只读方式打开的，不能进行修改！"));
            QCOMPARE(r.icon, QMessageBox::Warning);
        }
        QCOMPARE(rows(), QStringList{"1|a|/m/a.mp3"});
    }

    // The table is rebuilt without a title column, so the page's insert fails inside the database
    // engine.
    void databaseErrorIsShown() {
        createScrFiles();
        insertRow("a", "/m/a.mp3");
        show::MusicListPage page(*m_scratch);
        page.fillMusicList();
        // The table goes away behind the page's back: adding fails with the engine's message.
        m_conn->execute("drop table ScrFiles");
        m_conn->execute("create table ScrFiles(id counter PRIMARY KEY, scr_type LONGTEXT)");
        m_answer.files = {"/m/b.mp3"};
        buttonOf(page, "sbAdd")->click();
        // Exactly two requests means the failure is reported once, not once per file or per
        // attempt.
        QCOMPARE(m_asked.size(), 2);  // the file picker, then the error, told once
        QCOMPARE(m_asked[1].icon, QMessageBox::Critical);
        QVERIFY2(m_asked[1].text.contains("title"), qPrintable(m_asked[1].text));
    }

    // Selecting a row only sets the player's file name; the player stays NotReady until Play is
    // pressed.
    void selectingSetsFileNameOnly() {
        const QString a = file("a.wav");
        QVERIFY(testsupport::writeToneWav(a, 0.5));
        createScrFiles();
        insertRow("a", a);
        // gone.wav is never written, so this row points at nothing.
        insertRow("gone", file("gone.wav"));
        show::MusicListPage page(*m_scratch);
        page.fillMusicList();
        select(page, 0);
        QCOMPARE(page.player()->fileName(), a);
        QCOMPARE(page.player()->mode(), Mode::NotReady);
        select(page, 1);  // a missing file leaves the player's file as it was
        QCOMPARE(page.player()->fileName(), a);
    }

    // Driven by the player's own signals, with generous limits: the modes it goes through, in
    // order, and positions only as "moving" or "back at the start".
    void playPauseResumeStop() {
        const QString path = file("tone.wav");
        // A 30-second tone, long enough that no step of the test reaches its end.
        QVERIFY(testsupport::writeToneWav(path, 30));
        show::MusicListPage page(*m_scratch);
        pageWith(page, path);
        media::MusicPlayer* player = page.player();
        QSignalSpy modes(player, &media::MusicPlayer::modeChanged);
        // The object name is used exactly as the page spells it.
        QPushButton* pause = buttonOf(page, "sbPasue");

        pause->click();  // not playing: nothing happens
        QCOMPARE(pause->text(), QStringLiteral("暂停"));
        QCOMPARE(modes.size(), 0);

        buttonOf(page, "sbPlay")->click();
        QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Playing, 20000);
        // Played long enough that going back to the start would show.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > 1000, 20000);
        QCOMPARE(player->fileName(), path);

        pause->click();
        QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Paused, 20000);
        QCOMPARE(pause->text(), QStringLiteral("继续"));
        // Taken once the pause has taken effect, as the mark the resumed position is compared
        // against.
        const qint64 held = player->position();

        pause->click();
        QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Playing, 20000);
        QCOMPARE(pause->text(), QStringLiteral("暂停"));
        // It goes on from where it was paused (a quarter second allowed for the back end's
        // reporting), not from the start.
        QTRY_VERIFY_WITH_TIMEOUT(player->position() != held, 20000);
        // For example, with held = 1500 any position above 1250 passes; a restart from 0 does not.
        QVERIFY2(player->position() > held - 250,
                 qPrintable(QStringLiteral("%1 after %2").arg(player->position()).arg(held)));
        QTRY_VERIFY_WITH_TIMEOUT(player->position() > held, 20000);

        // Stop rewinds and leaves the pause button's caption as it is.
        pause->click();
        QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Paused, 20000);
        QCOMPARE(pause->text(), QStringLiteral("继续"));
        buttonOf(page, "sbStop")->click();
        QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Stopped, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(player->position(), qint64(0), 20000);
        QCOMPARE(pause->text(), QStringLiteral("继续"));
        pause->click();  // stopped: nothing happens
        QCOMPARE(player->mode(), Mode::Stopped);

        // Playing again opens the file anew, and the button offers to pause again.
        buttonOf(page, "sbPlay")->click();
        QTRY_COMPARE_WITH_TIMEOUT(player->mode(), Mode::Playing, 20000);
        QCOMPARE(pause->text(), QStringLiteral("暂停"));

        page.closePlayer();
        // Checked at once rather than with a wait, so closing has to reach NotReady before
        // closePlayer returns.
        QCOMPARE(player->mode(), Mode::NotReady);
        QVERIFY(m_asked.isEmpty());

        // Every change of mode, in order (a mode told twice running is one change).
        QList<Mode> changes;
        // Repeated modes are collapsed, so only real transitions are counted.
        for (const QList<QVariant>& signal : modes) {
            const Mode mode = signal.at(0).value<Mode>();
            if (changes.isEmpty() || changes.last() != mode) changes << mode;
        }
        // Read as: Play opens and starts the file (Stopped, Playing), then pause, resume, pause.
        // Stop gives Stopped, and Play again closes and reopens the file (NotReady, Stopped,
        // Playing). closePlayer ends the list with NotReady.
        QCOMPARE(changes, (QList<Mode>{Mode::Stopped, Mode::Playing, Mode::Paused, Mode::Playing,
                                       Mode::Paused, Mode::Stopped, Mode::NotReady, Mode::Stopped,
                                       Mode::Playing, Mode::NotReady}));
    }

    void doubleClickPlays() {
        const QString path = file("tone.wav");
        QVERIFY(testsupport::writeToneWav(path, 30));
        show::MusicListPage page(*m_scratch);
        pageWith(page, path);
        // The page is shown so that the list has real geometry for the mouse events to hit.
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTreeWidget* list = listOf(page);
        const QRect cell = list->visualItemRect(list->topLevelItem(0));
        // A widget double click arrives after the press of the first click.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        // 10 seconds allows for the media back end's start-up.
        QTRY_COMPARE_WITH_TIMEOUT(page.player()->mode(), Mode::Playing, 10000);
    }

    void unplayableFileIsReported() {
        // Noise under an .mp3 name, so only decoding can reject it.
        const QString bad = file("noise.mp3");
        writeNoise(bad);
        show::MusicListPage page(*m_scratch);
        pageWith(page, bad);
        buttonOf(page, "sbPlay")->click();
        // The report comes from the player's asynchronous failure, so the test waits for it rather
        // than checking right after the click.
        QTRY_COMPARE_WITH_TIMEOUT(m_asked.size(), 1, 15000);
        QCOMPARE(m_asked[0].kind, ui::dialogs::Kind::MessageBox);
        QCOMPARE(m_asked[0].title, QStringLiteral("提示信息"));
        QCOMPARE(m_asked[0].icon, QMessageBox::Warning);
        QVERIFY2(m_asked[0].text.startsWith(QStringLiteral("无法播放音乐文件“") + bad + "”："),
                 qPrintable(m_asked[0].text));
        QCOMPARE(page.player()->mode(), Mode::NotReady);
        QVERIFY(!page.player()->errorString().isEmpty());

        // Told once; the entry stays; pause and stop do nothing.
        QTest::qWait(500);
        QCOMPARE(m_asked.size(), 1);
        buttonOf(page, "sbPasue")->click();
        buttonOf(page, "sbStop")->click();
        // Pause on a failed file leaves the caption at "暂停".
        QCOMPARE(buttonOf(page, "sbPasue")->text(), QStringLiteral("暂停"));
        QCOMPARE(rows(), QStringList{"1|t|" + bad});
        QCOMPARE(listOf(page)->topLevelItemCount(), 1);
        QVERIFY(QFile::exists(bad));

        // A good file plays afterwards.
        const QString good = file("tone.wav");
        QVERIFY(testsupport::writeToneWav(good, 30));
        // The row is added behind the page's back, and fillMusicList reloads it as the second
        // entry.
        insertRow("good", good);
        page.fillMusicList();
        select(page, 1);
        buttonOf(page, "sbPlay")->click();
        QTRY_COMPARE_WITH_TIMEOUT(page.player()->mode(), Mode::Playing, 10000);
        // Playing the good file adds no request of its own.
        QCOMPARE(m_asked.size(), 1);
    }

    // A file that does not exist is never opened, and no one is told about it.
    void missingFileDoesNothing() {
        show::MusicListPage page(*m_scratch);
        // pageWith's row points at gone.mp3, which is never written.
        pageWith(page, file("gone.mp3"));
        buttonOf(page, "sbPlay")->click();
        QTest::qWait(500);
        QCOMPARE(page.player()->mode(), Mode::NotReady);
        QVERIFY(!page.player()->isOpen());
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(rows().size(), 1);
    }

    // Drives MusicPlayer directly, without the page: open, then play, and expect finished exactly
    // once.
    void playerTellsTheEndOfATrack() {
        const QString path = file("short.wav");
        // A 0.3 s tone, so length() is expected to be around 300 ms, within 250 to 350.
        QVERIFY(testsupport::writeToneWav(path, 0.3));
        media::MusicPlayer player;
        QSignalSpy finished(&player, &media::MusicPlayer::finished);
        QSignalSpy failed(&player, &media::MusicPlayer::failed);
        player.setFileName(path);
        player.open();
        player.play();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 15000);
        QCOMPARE(failed.size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(player.length() >= 250 && player.length() <= 350, 5000);
    }
};

int main(int argc, char** argv) {
    // The value returned is kept in env for the whole run, so the media environment it sets up
    // stays in place while the tests execute.
    const auto env = testsupport::prepareMediaEnvironment();
    // A full QApplication, because the page and its widgets need one.
    QApplication app(argc, argv);
    TestMusic test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_music.moc"

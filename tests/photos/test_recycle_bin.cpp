// The recycle bin window on a real library file with real image bytes: which photos it lists,
// the preview through temporary files, restoring into an album chosen in the real album
// picker, deleting for good after the question, and a library opened read-only.
#include <algorithm>
#include <utility>

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "albums/TFrm_Select.h"
#include "photos/TFrm_RecycleBin.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/image/ImageView.h"
#include "store/PhotoLibrary.h"
#include "support/ModalDialogs.h"
#include "support/TestLibrary.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "ui/Utils.h"

using photos::TFrm_RecycleBin;

namespace {

// The exact warning text every refused change must produce when the library was opened read-only;
// readOnlyLibraryRefuses compares each recorded dialog request against it.
const QString kReadOnly = QStringLiteral("当前照片库是以只读方式打开的，不能进行修改！");
// The error notice, kind 0 in noticeTexts, expected when a restore changes no row, whether the
// photo was deleted meanwhile or no photo was selected.
const QString kRestoreFailed = QStringLiteral("从回收站恢复照片时出现错误，请重试！");

// Builds real image bytes for the fixtures: a solid RGB32 image of the given size, encoded in
// memory through a QBuffer, so each stored photo decodes to a known size. Quality 90 affects only
// JPEG. A failed encode stops the run with qFatal, so no test ever compares against empty bytes.
QByteArray encoded(const QSize& size, QColor colour, const char* format) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, format, 90)) qFatal("cannot encode a %s fixture", format);
    return bytes;
}

}  // namespace

// Every private slot runs between init and cleanup, so each test starts from a newly built library
// file with the same three photos and an empty record of dialogs and notices.
class TestRecycleBin final : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    // Path of the library file, rebuilt by init under the temporary base directory.
    QString m_path;
    // The read-write library that tests use unless they open their own; cleanup resets it so the
    // file is closed before the next init removes it.
    std::unique_ptr<store::PhotoLibrary> m_library;
    // Every request that reaches the responder installed in init, in order, so tests can count and
    // inspect questions and warnings.
    QList<ui::dialogs::Request> m_requests;
    // Answers handed out first-in first-out by the responder; when the list is empty the responder
    // picks Yes if offered, otherwise Ok.
    QList<ui::dialogs::Answer> m_answers;
    QByteArray m_png;
    QByteArray m_jpeg;
    // Ids of the photos init adds: one with album_id NULL, one with album_id 0 (both in the bin)
    // and one in album 1 (outside it).
    qint64 m_nullPhoto = 0;
    qint64 m_zeroPhoto = 0;
    qint64 m_keptPhoto = 0;

    // Inserts a picture row with plain SQL. album is pasted in unquoted, so callers pass SQL text
    // such as "NULL", "0" or "2". The content goes in as a hex blob literal: bytes 0x89 0x50
    // become X'8950'. Text fields go through db::quoted, so the apostrophe in "it's zero" is
    // escaped correctly.
    qint64 addPhoto(const QString& album, const QString& name, const QString& remark,
                    const QString& fileName, const QByteArray& bytes) {
        m_library->AdoConn().execute(
            "insert into picture(album_id,pic_name,remark,file_name,create_date,pic_content) "
            "values(" + album + "," + db::quoted(name) + "," + db::quoted(remark) + "," +
            db::quoted(fileName) + ",'2009-05-01 10:20:30',X'" + QString::fromLatin1(bytes.toHex()) + "')");
        // lastInsertId is read on the same connection right after the insert, so it is the id of
        // the row just added.
        return m_library->AdoConn().lastInsertId();
    }

    // "NULL", "" (no such photo) or the album id of a photo, read back with SQL.
    QString albumOf(qint64 photo) {
        // The query returned by temp is opened and closed within this call, so later calls can
        // reuse it.
        db::Query& q = m_library->temp("select album_id from picture where id=" + QString::number(photo));
        q.open();
        // Three outcomes let tests tell a deleted row from a row in the bin: an empty QString when
        // no row matches, the text NULL for a null album_id, otherwise the id as text.
        const QString album = q.isEmpty() ? QString() : q.isNull("album_id") ? QStringLiteral("NULL")
                                                                               : q.asText("album_id");
        q.close();
        return album;
    }

    // The library file as it is on disk: a command that writes nothing leaves it byte for byte.
    QByteArray libraryBytes() const {
        // Reads the file again on every call, and an unreadable file gives empty bytes. Comparing
        // the result before and after a click proves that the click wrote nothing.
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Processing pending events after show lets the window finish its loading (filling the list,
    // selecting the first row, showing its preview) before the test inspects it.
    std::unique_ptr<TFrm_RecycleBin> openBin(store::PhotoLibrary& library) {
        auto bin = std::make_unique<TFrm_RecycleBin>(library);
        bin->show();
        QCoreApplication::processEvents();
        return bin;
    }
    std::unique_ptr<TFrm_RecycleBin> openBin() { return openBin(*m_library); }

    // Linear search of the name column; returns -1 when no row has that name.
    static int rowOf(const TFrm_RecycleBin& bin, const QString& name) {
        for (int row = 0; row < bin.ListView1->rowCount(); ++row)
            if (bin.ListView1->item(row, TFrm_RecycleBin::NameColumn)->text() == name) return row;
        return -1;
    }
    // Sorted, so that checks of which photos are listed do not depend on row order. The order test
    // reads the rows itself, without sorting, for exactly this reason.
    static QStringList names(const TFrm_RecycleBin& bin) {
        QStringList out;
        for (int row = 0; row < bin.ListView1->rowCount(); ++row)
            out << bin.ListView1->item(row, TFrm_RecycleBin::NameColumn)->text();
        out.sort();
        return out;
    }
    // The hidden column in which the window keeps the path of the temporary file it wrote for that
    // row's preview.
    static QString tempFileOf(const TFrm_RecycleBin& bin, int row) {
        return bin.ListView1->item(row, TFrm_RecycleBin::TempFileColumn)->text();
    }

    // Flattens the notice history to "kind:text" strings. For example, kind 1 with text T becomes
    // "1:T", so a whole history can be checked in one QCOMPARE.
    QStringList noticeTexts() const {
        QStringList texts;
        for (const ui::NoticeRecord& n : ui::noticeHistory())
            texts << QString::number(n.kind) + u':' + n.text;
        return texts;
    }

private slots:
    // Runs once before all tests. It points the home and temp environment variables into the
    // temporary base, then checks that the app temp dir follows them, so preview files land where
    // the tests can read them and vanish with the base.
    void initTestCase() {
        QVERIFY(m_base.isValid());
        for (const char* sub : {"home", "tmp"}) QDir(m_base.path()).mkpath(sub);
        qputenv("FOTARIX_HOME", QFile::encodeName(m_base.filePath("home")));
        qputenv("TMPDIR", QFile::encodeName(m_base.filePath("tmp")));
        QVERIFY(ui::GetAppTempDir().startsWith(m_base.filePath("tmp")));
        m_png = encoded(QSize(40, 30), Qt::red, "PNG");
        m_jpeg = encoded(QSize(64, 48), Qt::blue, "JPEG");
    }

    // Runs before each test. The responder stands in for real message boxes: it records each
    // request and returns either a queued answer or the default.
    void init() {
        m_requests.clear();
        m_answers.clear();
        ui::clearNoticeHistory();
        ui::dialogs::setResponder([this](const ui::dialogs::Request& request) {
            m_requests << request;
            if (!m_answers.isEmpty()) return m_answers.takeFirst();
            ui::dialogs::Answer answer;
            // By default any Yes/No question is accepted, so a test that queues nothing takes the
            // Yes path.
            answer.button =
                request.buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : QMessageBox::Ok;
            return answer;
        });

        // The old file is removed first, so that makeEmptyLibrary builds a fresh file and nothing
        // from the previous test carries over.
        m_path = m_base.filePath("bin.pmd");
        QFile::remove(m_path);
        QVERIFY(testsupport::makeEmptyLibrary(m_path));
        m_library = std::make_unique<store::PhotoLibrary>();
        m_library->AdoConn().setConnectionString(QLatin1String(db::kReadWriteConnection) + m_path);
        m_library->AdoConn().open();
        // Album 1 is top-level (parent 0) and album 2 sits under it. The restore data expects ids
        // 1 and 2, so these inserts must stay the first ones on the empty table.
        m_library->AdoConn().execute("insert into Album(name,parent_id) values('家庭',0)");
        m_library->AdoConn().execute("insert into Album(name,parent_id) values('旅行',1)");

        // Stored paths from another system keep their extension whatever the separators.
        m_nullPhoto = addPhoto("NULL", "null.png", "空的相册", "C:\\pics.old\\null.png", m_png);
        // The remark with an apostrophe checks quoting on insert and display; this is the JPEG
        // fixture, 64 by 48.
        m_zeroPhoto = addPhoto("0", "zero.jpg", "it's zero", "/home/u/zero.jpg", m_jpeg);
        m_keptPhoto = addPhoto("1", "kept.png", "在相册里", "/home/u/kept.png", m_png);
    }

    // Frees the shared album picker and drops the responder, so later dialogs never call the
    // lambda that captures this fixture. The library is then closed.
    void cleanup() {
        TFrm_Select::FreeInstance();
        ui::dialogs::setResponder({});
        m_library.reset();
    }

    void windowAsDrawn() {
        auto bin = openBin();
        QCOMPARE(bin->windowTitle(), QStringLiteral("照片回收站"));
        QCOMPARE(bin->size(), QSize(611, 389));
        QTableWidget* list = bin->findChild<QTableWidget*>("ListView1");
        QVERIFY(list);
        const QStringList titles = {"照片名称", "照片说明", "id", "tempfileName"};
        for (int c = 0; c < titles.size(); ++c)
            QCOMPARE(list->horizontalHeaderItem(c)->text(), titles[c]);
        // Only the two visible columns have fixed widths. The id and temp file columns are hidden,
        // but the helpers above still read them.
        QCOMPARE(list->columnWidth(0), 150);
        QCOMPARE(list->columnWidth(1), 173);
        QVERIFY(!list->isColumnHidden(0) && !list->isColumnHidden(1));
        QVERIFY(list->isColumnHidden(2) && list->isColumnHidden(3));
        QVERIFY(list->showGrid());
        QCOMPARE(list->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(list->selectionBehavior(), QAbstractItemView::SelectRows);
        QCOMPARE(bin->findChild<QLabel*>("Label1")->text(), QStringLiteral("照片缩略图预览："));
        QCOMPARE(bin->findChild<QPushButton*>("BtnResume")->text(), QStringLiteral("恢复(&R)"));
        QCOMPARE(bin->findChild<QPushButton*>("BitBtn1")->text(), QStringLiteral("彻底删除"));
        QCOMPARE(bin->findChild<QPushButton*>("BtnClose")->text(), QStringLiteral("关闭(&C)"));
        auto* preview = bin->findChild<image::ImageView*>("ImageEn1");
        QVERIFY(preview);
        QCOMPARE(preview->background(), QColor(255, 251, 240));
        QCOMPARE(bin->StatusText->minimumWidth(), 500);
        // Closing hides the window, and the unique_ptr then destroys it.
        bin->BtnClose->click();
        QVERIFY(!bin->isVisible());
    }

    // Album id NULL and album id 0 are the bin; a photo in an album is not.
    void listsEveryPhotoOfTheBinAndNoOther() {
        auto bin = openBin();
        QCOMPARE(names(*bin), (QStringList{"null.png", "zero.jpg"}));
        const int zero = rowOf(*bin, "zero.jpg");
        QCOMPARE(bin->ListView1->item(zero, TFrm_RecycleBin::RemarkColumn)->text(), QStringLiteral("it's zero"));
        QCOMPARE(bin->ListView1->item(zero, TFrm_RecycleBin::IdColumn)->text(), QString::number(m_zeroPhoto));
        // The status line states the count of listed rows: 2 here, the NULL photo and the 0 photo.
        QCOMPARE(bin->StatusText->text(),
                 QStringLiteral("  照片库回收站中共有 2 张照片；您可进行恢复和彻底删除操作，在回收站中删除的照片将无法恢复"));
        // Report rows alternate their colours.
        QCOMPARE(bin->ListView1->item(0, 0)->background().color(), QColor(244, 252, 227));
        // One cell is checked in row 0 and one in row 1, in different columns, to show that the
        // colour depends on the row and not the column.
        QCOMPARE(bin->ListView1->item(1, 1)->background().color(), QColor(254, 255, 243));
        // The first row (album_id 0 comes first, see below) is selected and shown.
        QCOMPARE(bin->ListView1->selectedItems().first()->row(), 0);
        // The selected first row is the album-0 photo, so the preview holds the JPEG fixture, 64
        // pixels wide.
        QCOMPARE(bin->ListView1->item(0, 0)->text(), QStringLiteral("zero.jpg"));
        QCOMPARE(bin->ImageEn1->imageWidth(), 64);
    }

    // The rows come in the order the engine returns them, nothing sorted or turned around. The
    // schema's index on (album_id, pic_name bytewise, ...) answers the statement, one term of its
    // "or" after the other: the photos with album_id 0 first, then those with none, each group in
    // the bytewise order of its names, which is neither the order of insertion nor the locale's
    // ("相册10" before "相册9", "B" before "a").
    void listsInTheOrderTheStatementReturns() {
        struct Photo { const char* album; const char* name; };
        // Each group mixes upper and lower case, and digits inside non-ASCII names, so a locale
        // sort and a bytewise sort would give different orders. The photo in album 2 is inserted
        // but must not be listed.
        const Photo added[] = {{"NULL", "相册9"}, {"0", "b.png"}, {"NULL", "B.png"},
                               {"0", "相册9"},    {"NULL", "a.png"}, {"0", "相册10"},
                               {"NULL", "相册10"}, {"0", "B.png"}, {"2", "in an album"}};
        // The pairs sort by the bool first (false, album 0, before true, no album) and then
        // bytewise by QByteArray. The sorted list therefore mirrors the engine's order: "B.png"
        // (0x42) comes before "a.png" (0x61), and "相册10" before "相册9" because '1' is less than
        // '9'.
        QList<std::pair<bool, QByteArray>> expected;   // (in no album, name as stored)
        expected << std::pair{true, QByteArray("null.png")} << std::pair{false, QByteArray("zero.jpg")};
        for (const Photo& photo : added) {
            addPhoto(photo.album, QString::fromUtf8(photo.name), "", "/p/x.png", m_png);
            if (QByteArrayView(photo.album) != "2")
                expected << std::pair{QByteArrayView(photo.album) == "NULL", QByteArray(photo.name)};
        }
        std::sort(expected.begin(), expected.end());
        QStringList expectedNames;
        for (const auto& [noAlbum, name] : expected) expectedNames << QString::fromUtf8(name);

        auto bin = openBin();
        QStringList listed;
        for (int row = 0; row < bin->ListView1->rowCount(); ++row)
            listed << bin->ListView1->item(row, TFrm_RecycleBin::NameColumn)->text();
        QCOMPARE(listed, expectedNames);
        // B.png from the album-0 group opens the list, and 相册9, the bytewise-last name of the NULL
        // group, closes it.
        QCOMPARE(listed.first(), QStringLiteral("B.png"));   // the sort above is bytewise
        QCOMPARE(listed.last(), QStringLiteral("相册9"));
    }

    void emptyBin() {
        // Removes every bin row, including the fixtures, while leaving the photo in album 1 in
        // place.
        m_library->AdoConn().execute("delete from picture where album_id = 0 or album_id is NULL");
        auto bin = openBin();
        QCOMPARE(bin->ListView1->rowCount(), 0);
        // With no rows, nothing is selected, so the preview stays empty.
        QVERIFY(bin->ImageEn1->isEmpty());
        QVERIFY(bin->StatusText->text().startsWith(QStringLiteral("  照片库回收站中共有 0 张照片；")));
    }

    // The preview goes through a temporary file holding the photo's exact bytes, written once.
    void previewWritesThePhotosBytes() {
        auto bin = openBin();
        struct Expected { QString name; QString suffix; QByteArray bytes; QSize size; };
        const QList<Expected> photos = {{"null.png", "png", m_png, {40, 30}},
                                        {"zero.jpg", "jpg", m_jpeg, {64, 48}}};
        for (const Expected& photo : photos) {
            const int row = rowOf(*bin, photo.name);
            bin->ListView1->selectRow(row);
            const QString file = tempFileOf(*bin, row);
            // The suffix comes from the stored file name. "C:\pics.old\null.png" still gives png
            // despite the backslashes and the dot in the directory name.
            QVERIFY2(file.startsWith(ui::GetAppTempDir()), qPrintable(file));
            QCOMPARE(QFileInfo(file).suffix(), photo.suffix);
            QFile written(file);
            QVERIFY(written.open(QIODevice::ReadOnly));
            QCOMPARE(written.readAll(), photo.bytes);
            QCOMPARE(QSize(bin->ImageEn1->imageWidth(), bin->ImageEn1->imageHeight()), photo.size);
        }
        // Shown again from the same file; a file that went away is written anew.
        const int png = rowOf(*bin, "null.png");
        const QString first = tempFileOf(*bin, png);
        // Selecting the row that is already selected must reuse the same file rather than write a
        // new one.
        bin->ListView1->selectRow(png);
        QCOMPARE(tempFileOf(*bin, png), first);
        QVERIFY(QFile::remove(first));
        // Clearing the selection first makes the next selectRow a real change, so the preview is
        // loaded again and finds its file missing.
        bin->ListView1->clearSelection();
        bin->ListView1->selectRow(png);
        const QString again = tempFileOf(*bin, png);
        // The rewritten file gets a new path, and its bytes are again exactly the PNG fixture.
        QVERIFY(again != first);
        QFile rewritten(again);
        QVERIFY(rewritten.open(QIODevice::ReadOnly));
        QCOMPARE(rewritten.readAll(), m_png);
        QCOMPARE(bin->ImageEn1->imageWidth(), 40);
    }

    void restore_data() {
        QTest::addColumn<QString>("album");   // chosen in the picker; empty: cancelled
        QTest::addColumn<QString>("albumAfter");
        QTest::addColumn<QString>("notice");
        QTest::newRow("into an album") << "旅行" << "2" << "1:照片【zero.jpg】恢复成功！";
        QTest::newRow("into a top-level album") << "家庭" << "1" << "1:照片【zero.jpg】恢复成功！";
        // A cancelled picker leaves the photo in the bin (album 0) and produces a kind-1 notice
        // instead of the success text.
        QTest::newRow("picker cancelled") << "" << "0" << "1:您没有选择照片所属相册，无法恢复照片！";
    }
    void restore() {
        QFETCH(QString, album);
        QFETCH(QString, albumAfter);
        QFETCH(QString, notice);
        auto bin = openBin();
        bin->ListView1->selectRow(rowOf(*bin, "zero.jpg"));
        const QString status = bin->StatusText->text();
        const QByteArray before = libraryBytes();
        // Arranges for the real album picker to choose this album by name, or to cancel when the
        // name is empty, before the click opens it.
        testsupport::answerAlbumPicker(album);
        bin->BtnResume->click();

        QCOMPARE(albumOf(m_zeroPhoto), albumAfter);
        QCOMPARE(albumOf(m_nullPhoto), QStringLiteral("NULL"));
        QCOMPARE(noticeTexts(), QStringList{notice});
        // After a cancel, nothing may be written: both rows stay and the file is unchanged byte
        // for byte.
        if (album.isEmpty()) {
            QCOMPARE(bin->ListView1->rowCount(), 2);
            QVERIFY(libraryBytes() == before);
            return;
        }
        QCOMPARE(names(*bin), QStringList{"null.png"});
        QVERIFY(bin->ImageEn1->isEmpty());
        QVERIFY(bin->ListView1->selectedItems().isEmpty());
        // The status line keeps its old count of 2 even though only one row is left.
        QCOMPARE(bin->StatusText->text(), status);  // counted again only when shown again
        // The remaining row moves to position 0 and takes the colour of a first row.
        QCOMPARE(bin->ListView1->item(0, 0)->background().color(), QColor(244, 252, 227));
    }

    // A restore that changes no row is an error, never a success.
    void restoreOfAPhotoThatIsGone() {
        // The row is deleted after the window has listed it, so the window still shows the photo
        // and its update matches no row.
        auto bin = openBin();
        bin->ListView1->selectRow(rowOf(*bin, "zero.jpg"));
        m_library->AdoConn().execute("delete from picture where id=" + QString::number(m_zeroPhoto));
        const QByteArray before = libraryBytes();
        testsupport::answerAlbumPicker("旅行");
        bin->BtnResume->click();
        QCOMPARE(noticeTexts(), QStringList{"0:" + kRestoreFailed});
        // After the failure the list keeps both rows, and the file is exactly as it was before the
        // click.
        QCOMPARE(bin->ListView1->rowCount(), 2);
        QVERIFY(libraryBytes() == before);
    }

    void restoreWithoutASelectedPhoto() {
        auto bin = openBin();
        bin->ListView1->clearSelection();
        const QByteArray before = libraryBytes();
        testsupport::answerAlbumPicker("旅行");
        bin->BtnResume->click();
        QCOMPARE(noticeTexts(), QStringList{"0:" + kRestoreFailed});
        // Without a selection, restore reports the same error as a vanished photo and touches
        // neither bin row.
        QCOMPARE(albumOf(m_zeroPhoto), QStringLiteral("0"));
        QCOMPARE(albumOf(m_nullPhoto), QStringLiteral("NULL"));
        QVERIFY(libraryBytes() == before);
    }

    void purge_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::newRow("yes") << QMessageBox::Yes;
        QTest::newRow("no") << QMessageBox::No;
    }
    void purge() {
        QFETCH(QMessageBox::StandardButton, answer);
        auto bin = openBin();
        bin->ListView1->selectRow(rowOf(*bin, "null.png"));
        ui::dialogs::Answer reply;
        reply.button = answer;
        // The answer must be queued before the click, because the question is asked during the
        // click.
        m_answers << reply;
        const QByteArray before = libraryBytes();
        bin->BitBtn1->click();

        // Exactly one question is asked, with the photo's name in the text.
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests[0].title, QStringLiteral("删除照片？"));
        QCOMPARE(m_requests[0].text,
                 QStringLiteral("您真的要彻底删除照片【null.png】吗？（删除后将不能恢复，请慎重操作）"));
        QCOMPARE(m_requests[0].icon, QMessageBox::Warning);
        QCOMPARE(m_requests[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // The default button is No, so pressing Enter keeps the photo.
        QCOMPARE(m_requests[0].defaultButton, QMessageBox::No);  // Enter keeps the photo
        if (answer == QMessageBox::Yes) {
            // An empty QString from albumOf means the row no longer exists.
            QCOMPARE(albumOf(m_nullPhoto), QString());  // the row is gone
            QCOMPARE(names(*bin), QStringList{"zero.jpg"});
            QVERIFY(bin->ImageEn1->isEmpty());
        } else {
            QCOMPARE(albumOf(m_nullPhoto), QStringLiteral("NULL"));
            QVERIFY(libraryBytes() == before);
            QCOMPARE(bin->ListView1->rowCount(), 2);
            // Answering No leaves the preview showing as well as the data.
            QVERIFY(!bin->ImageEn1->isEmpty());
        }
        // Both answers leave the other bin photo and the photo in an album untouched, and neither
        // raises a notice.
        QCOMPARE(albumOf(m_zeroPhoto), QStringLiteral("0"));
        QCOMPARE(albumOf(m_keptPhoto), QStringLiteral("1"));
        QVERIFY(ui::noticeHistory().isEmpty());
    }

    void purgeWithoutASelectedPhoto() {
        auto bin = openBin();
        bin->ListView1->clearSelection();
        const QByteArray before = libraryBytes();
        bin->BitBtn1->click();
        // Without a selection, no question is asked; instead a kind-1 notice appears and the file
        // is unchanged.
        QVERIFY(m_requests.isEmpty());
        QCOMPARE(noticeTexts(), QStringList{"1:请选择您要删除的照片，否则无法删除！"});
        QCOMPARE(albumOf(m_nullPhoto), QStringLiteral("NULL"));
        QCOMPARE(albumOf(m_zeroPhoto), QStringLiteral("0"));
        QVERIFY(libraryBytes() == before);
    }

    // A library opened read-only lists and previews, but restores and deletes nothing.
    void readOnlyLibraryRefuses() {
        // A second library object opens the same file through the read-only connection string,
        // while m_library stays open.
        store::PhotoLibrary readOnly;
        readOnly.AdoConn().setConnectionString(QLatin1String(db::kReadOnlyConnection) + m_path);
        readOnly.AdoConn().open();
        QVERIFY(readOnly.readOnly());
        auto bin = openBin(readOnly);
        QCOMPARE(bin->ListView1->rowCount(), 2);
        QVERIFY(!bin->ImageEn1->isEmpty());
        const QByteArray before = libraryBytes();

        // Were the picker shown, this closes it and records it, so that the test cannot hang.
        testsupport::ModalWatchdog watchdog;
        bin->BtnResume->click();
        bin->BitBtn1->click();
        watchdog.stop();

        // The picker never opened, and exactly two warnings came in, one for restore and one for
        // delete.
        QVERIFY(watchdog.opened().isEmpty());
        QCOMPARE(m_requests.size(), 2);
        for (const ui::dialogs::Request& request : m_requests) {
            QCOMPARE(request.text, kReadOnly);
            QCOMPARE(request.title, QStringLiteral("提示信息"));
            QCOMPARE(request.icon, QMessageBox::Warning);
        }
        QCOMPARE(bin->ListView1->rowCount(), 2);
        QCOMPARE(albumOf(m_nullPhoto), QStringLiteral("NULL"));
        QCOMPARE(albumOf(m_zeroPhoto), QStringLiteral("0"));
        QVERIFY(libraryBytes() == before);

        // Without a selected photo the bin's own notice comes first.
        bin->ListView1->clearSelection();
        bin->BitBtn1->click();
        QCOMPARE(m_requests.size(), 2);
        QCOMPARE(noticeTexts(), QStringList{"1:请选择您要删除的照片，否则无法删除！"});
    }
};

// QTEST_MAIN supplies main and runs every private slot. The moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestRecycleBin)
#include "test_recycle_bin.moc"

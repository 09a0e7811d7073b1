// The photo search window on a real library file: every photo on an empty text, fragments of
// names and descriptions (quotes, pattern characters, backslashes and Chinese taken as typed),
// the grid's columns and rows, locating by button and by double click, and engine errors.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QStatusBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include "photos/PhotoSearchModel.h"
#include "photos/TFrm_Search.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/SqlText.h"
#include "store/PhotoLibrary.h"
#include "support/TestLibrary.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"

using photos::PhotoSearchModel;
using photos::TFrm_Search;

namespace {

// One call of the window's locate callback, kept as the album id and photo id strings it received.
struct Located {
    QString albumId;
    QString photoId;
};

}  // namespace

class TestSearch final : public QObject {
    Q_OBJECT

    QTemporaryDir m_base;
    // Replaced by openLibrary before each test and released in cleanup, so no test sees another
    // test's connection.
    std::unique_ptr<store::PhotoLibrary> m_library;
    // Every dialog request the responder set in init receives. It answers each with a default
    // Answer, so no dialog waits for a person.
    QList<ui::dialogs::Request> m_requests;
    // Each call of the locate callback, in the order the window made them.
    QList<Located> m_located;

    // Removes any file of that name first, so the library always starts from makeEmptyLibrary even
    // when an earlier test left the file behind. If that call fails, QVERIFY records the failure
    // and returns before a connection is opened.
    void openLibrary(const QString& name) {
        const QString path = m_base.filePath(name);
        QFile::remove(path);
        QVERIFY(testsupport::makeEmptyLibrary(path));
        m_library = std::make_unique<store::PhotoLibrary>();
        // The connection string is the read-write prefix followed by the bare path.
        m_library->AdoConn().setConnectionString(QLatin1String(db::kReadWriteConnection) + path);
        m_library->AdoConn().open();
    }

    // Returns the id the engine gave the new album. The name goes through db::quoted, while the
    // parent is written as a plain number.
    qint64 addAlbum(const QString& name, qint64 parent) {
        m_library->AdoConn().execute("insert into Album(name,parent_id) values(" + db::quoted(name) +
                                     "," + QString::number(parent) + ")");
        return m_library->AdoConn().lastInsertId();
    }

    // album: an id, "NULL" or "0".
    qint64 addPhoto(const QString& album, const QString& name, const QString& remark,
                    const QString& created = QStringLiteral("2009-05-01 10:20:30")) {
        // The album text is spliced in unquoted, so "NULL" and "0" reach the engine as literals.
        // The file name is the photo name under a fixed folder, and the content is a short fixed
        // blob literal.
        m_library->AdoConn().execute(
            "insert into picture(album_id,pic_name,remark,create_date,file_name,pic_content) "
            "values(" + album + "," + db::quoted(name) + "," + db::quoted(remark) + "," +
            db::quoted(created) + "," + db::quoted("D:\\pics\\" + name) + ",X'FFD8FFD9')");
        // This id is what the locate test later compares with the model's photoId.
        return m_library->AdoConn().lastInsertId();
    }

    // The standard library: two albums and photos whose names and descriptions carry the
    // characters a search must take literally.
    void fillStandard() {
        // Each init rebuilds this file, so edits a test makes, such as the modify date or a
        // renamed table, never carry over.
        openLibrary(QStringLiteral("search.pmd"));
        const qint64 family = addAlbum(QStringLiteral("家庭"), 0);
        const qint64 travel = addAlbum(QStringLiteral("旅行"), family);
        // The photos below name their albums by the literal texts "1" and "2", so the fresh file
        // must hand out exactly these ids.
        QCOMPARE(family, 1);
        QCOMPARE(travel, 2);
        // Seven photos: three in album 1, two in album 2, one with a NULL album and one with album
        // 0. emptyTextListsEveryPhoto counts on these numbers.
        addPhoto("1", "IMG_0001.jpg", "春游 在公园里");
        addPhoto("2", "beach.png", "O'Brien's party");
        addPhoto("NULL", "100%_done.jpg", "deleted");
        addPhoto("0", "a_b.jpg", "zero bin");
        addPhoto("2", "100 percent.jpg", "ab c");
        addPhoto("1", "axb.jpg", "平常的一天");
        // The C++ literal holds single backslashes: C:\photos\old.
        addPhoto("1", "IMG_0002.JPG", "C:\\photos\\old");
    }

    // Stored texts of one column for every row, in model order.
    static QStringList column(const PhotoSearchModel* model, PhotoSearchModel::Column c) {
        QStringList values;
        for (int row = 0; row < model->rowCount(); ++row) values << model->storedText(row, c);
        return values;
    }

    // The callback appends to m_located. One round of event processing after show lets pending
    // work from showing finish before the test checks anything.
    std::unique_ptr<TFrm_Search> openWindow() {
        auto window = std::make_unique<TFrm_Search>(
            *m_library, [this](const QString& albumId, const QString& photoId) {
                m_located.append({albumId, photoId});
            });
        window->show();
        QCoreApplication::processEvents();
        return window;
    }

    // A linear scan by stored photo name. It returns -1 when no row has that name, which locate
    // rejects with QVERIFY.
    int rowOf(const PhotoSearchModel* model, const QString& name) {
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->storedText(row, PhotoSearchModel::PicName) == name) return row;
        return -1;
    }

private slots:
    // Points both variables at subdirectories of the temporary base, which is removed together
    // with the test object.
    void initTestCase() {
        QVERIFY(m_base.isValid());
        for (const char* sub : {"home", "tmp"}) QDir(m_base.path()).mkpath(sub);
        qputenv("FOTARIX_HOME", QFile::encodeName(m_base.filePath("home")));
        qputenv("TMPDIR", QFile::encodeName(m_base.filePath("tmp")));
    }

    // Runs before every test: it empties the captured calls and notices, installs the capturing
    // responder and rebuilds the standard library.
    void init() {
        m_requests.clear();
        m_located.clear();
        ui::clearNoticeHistory();
        ui::dialogs::setResponder([this](const ui::dialogs::Request& request) {
            m_requests << request;
            return ui::dialogs::Answer{};
        });
        fillStandard();
    }

    // An empty responder uninstalls the capturing one before m_requests could be left behind by a
    // later window.
    void cleanup() {
        ui::dialogs::setResponder({});
        m_library.reset();
    }

    void windowAsDrawn() {
        auto window = openWindow();
        QCOMPARE(window->windowTitle(), QStringLiteral("查找照片"));
        QCOMPARE(window->size(), QSize(584, 417));
        QCOMPARE(window->findChild<QLabel*>("Label1")->text(), QStringLiteral("请输入照片名称或说明："));
        QCOMPARE(window->findChild<QPushButton*>("BtnOK")->text(), QStringLiteral("查找(&S)"));
        QCOMPARE(window->findChild<QPushButton*>("BtnLocate")->text(), QStringLiteral("定位(&L)"));
        QCOMPARE(window->findChild<QPushButton*>("BtnClose")->text(), QStringLiteral("取消(&C)"));
        QVERIFY(window->findChild<QLineEdit*>("EdtValue"));
        QCOMPARE(window->findChild<QLabel*>("StatusText")->text(),
                 QStringLiteral("  查询条件支持模糊查询，只需要输入您要查找的关键字即可。双击即可定位到相应的图片"));

        auto* grid = window->findChild<QTableView*>("DBGridEh1");
        QVERIFY(grid);
        // Titles and widths are indexed by column number, the same numbers the model's Column
        // values use in the loop.
        const QStringList titles = {"所属相册", "照片名称", "照片说明", "创建日期", "修改日期"};
        const QList<int> widths = {107, 213, 270, 118, 125};
        QCOMPARE(grid->model()->columnCount(), titles.size());
        for (int c = 0; c < titles.size(); ++c) {
            QCOMPARE(grid->model()->headerData(c, Qt::Horizontal).toString(), titles[c]);
            // The date columns grow where the font needs it for a whole date-time.
            if (c == PhotoSearchModel::CreateDate || c == PhotoSearchModel::ModifyDate)
                QVERIFY2(grid->columnWidth(c) >= widths[c], qPrintable(titles[c]));
            else
                QCOMPARE(grid->columnWidth(c), widths[c]);
        }
        // Rows are 18 pixels high, the grid is read-only, and a click selects the whole row.
        QCOMPARE(grid->verticalHeader()->defaultSectionSize(), 18);
        QCOMPARE(grid->editTriggers(), QAbstractItemView::NoEditTriggers);
        QCOMPARE(grid->selectionBehavior(), QAbstractItemView::SelectRows);

        // Close hides the window; the unique_ptr destroys it at the end of the test.
        window->BtnClose->click();
        QVERIFY(!window->isVisible());
    }

    // Opening lists every photo, the recycle bin's too, by album id descending (NULL last).
    void emptyTextListsEveryPhoto() {
        auto window = openWindow();
        const PhotoSearchModel* model = window->model();
        // All seven standard photos, including the NULL-album and album-0 photos.
        QCOMPARE(model->rowCount(), 7);
        QStringList albums;
        for (int row = 0; row < model->rowCount(); ++row) albums << model->albumId(row);
        // Descending album ids give 2, 2, 1, 1, 1, 0, and the NULL album is listed last as an
        // empty string.
        QCOMPARE(albums, (QStringList{"2", "2", "1", "1", "1", "0", ""}));
        QCOMPARE(model->storedText(6, PhotoSearchModel::PicName), QStringLiteral("100%_done.jpg"));
        QCOMPARE(window->DBGridEh1->currentIndex().row(), 0);

        // Spaces alone are an empty text too.
        window->EdtValue->setText("IMG");
        // The text first narrows to the two IMG rows, so getting all seven back shows that blanks
        // alone reset the search.
        window->EdtValue->setText("   ");
        QCOMPARE(model->rowCount(), 7);
    }

    void gridShowsAlbumAndDates() {
        // Only beach.png gets a modify date; every other photo keeps NULL.
        m_library->AdoConn().execute(
            "update picture set modify_date='2010-01-02 03:04:05' where pic_name='beach.png'");
        // Dates in Chinese under a C locale, in columns wide enough for them.
        const QLocale saved;
        QLocale::setDefault(QLocale::c());
        auto window = openWindow();
        const QAbstractItemModel* grid = window->DBGridEh1->model();
        const int beach = rowOf(window->model(), "beach.png");
        // Display data is formatted: 2009-05-01 10:20:30 shows as 2009/5/1 10:20:30. The month and
        // day lose their leading zero, while the time keeps its zeros (03:04:05).
        const QString createdText = grid->index(beach, PhotoSearchModel::CreateDate).data().toString();
        const QString modifiedText = grid->index(beach, PhotoSearchModel::ModifyDate).data().toString();
        QLocale::setDefault(saved);
        QCOMPARE(createdText, QStringLiteral("2009/5/1 10:20:30"));
        QCOMPARE(modifiedText, QStringLiteral("2010/1/2 03:04:05"));
        // Text, a margin of three pixels either side, and the grid line.
        const QFontMetrics metrics = window->DBGridEh1->fontMetrics();
        // Because month and day drop leading zeros, a two-digit month and day with a full time is
        // the longest text a date can take.
        const int widest = metrics.horizontalAdvance(QStringLiteral("2028/12/28 23:58:58")) + 7;
        for (const int column : {PhotoSearchModel::CreateDate, PhotoSearchModel::ModifyDate})
            QVERIFY2(window->DBGridEh1->columnWidth(column) >= widest,
                     qPrintable(QString::number(window->DBGridEh1->columnWidth(column))));

        QCOMPARE(grid->index(beach, PhotoSearchModel::AlbumName).data().toString(), QStringLiteral("旅行"));
        QCOMPARE(grid->index(beach, PhotoSearchModel::PicName).data().toString(), QStringLiteral("beach.png"));
        QCOMPARE(grid->index(beach, PhotoSearchModel::Remark).data().toString(), QStringLiteral("O'Brien's party"));
        // storedText keeps the raw engine text, unlike the display data.
        QCOMPARE(window->model()->storedText(beach, PhotoSearchModel::ModifyDate),
                 QStringLiteral("2010-01-02 03:04:05"));
        // A NULL modify date shows as an empty cell.
        QCOMPARE(grid->index(rowOf(window->model(), "axb.jpg"), PhotoSearchModel::ModifyDate)
                     .data().toString(), QString());

        // Photos in the recycle bin, by NULL or by 0, show the bin as their album.
        for (const char* name : {"100%_done.jpg", "a_b.jpg"})
            QCOMPARE(grid->index(rowOf(window->model(), name), PhotoSearchModel::AlbumName)
                         .data().toString(), PhotoSearchModel::recycleBinCaption());
        // The bin caption exists only in display data; the stored album name of an album-0 photo
        // stays empty.
        QCOMPARE(window->model()->storedText(rowOf(window->model(), "a_b.jpg"),
                                             PhotoSearchModel::AlbumName), QString());
    }

    // Each row gives the typed text and the photo names it must find, in any order.
    void fragments_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("name") << "IMG" << QStringList{"IMG_0001.jpg", "IMG_0002.JPG"};
        QTest::newRow("letters in any case") << "img_000" << QStringList{"IMG_0001.jpg", "IMG_0002.JPG"};
        // Matches six of the seven names; only beach.png lacks ".jpg", and IMG_0002.JPG matches
        // despite its upper case.
        QTest::newRow("extension in any case") << ".jpg"
            << QStringList{"IMG_0001.jpg", "100%_done.jpg", "a_b.jpg", "100 percent.jpg", "axb.jpg", "IMG_0002.JPG"};
        QTest::newRow("description") << "party" << QStringList{"beach.png"};
        QTest::newRow("chinese") << "春游" << QStringList{"IMG_0001.jpg"};
        QTest::newRow("chinese inside") << "的一" << QStringList{"axb.jpg"};
        QTest::newRow("quote") << "O'Brien's" << QStringList{"beach.png"};
        // A lone quote matches only the O'Brien remark, so it must reach the engine as a
        // character, not end a string.
        QTest::newRow("quote alone") << "'" << QStringList{"beach.png"};
        QTest::newRow("percent is literal") << "100%" << QStringList{"100%_done.jpg"};
        // "%" finds only the name that contains it, not every row as a pattern wildcard would.
        QTest::newRow("percent alone") << "%" << QStringList{"100%_done.jpg"};
        QTest::newRow("underscore is literal") << "a_b" << QStringList{"a_b.jpg"};
        // "_" finds the four names that contain an underscore, not all seven as a one-character
        // wildcard would.
        QTest::newRow("underscore alone") << "_"
            << QStringList{"IMG_0001.jpg", "100%_done.jpg", "a_b.jpg", "IMG_0002.JPG"};
        // The literal is C:\photos, which matches the remark of IMG_0002.JPG.
        QTest::newRow("backslash") << "C:\\photos" << QStringList{"IMG_0002.JPG"};
        QTest::newRow("surrounding blanks") << "  beach  " << QStringList{"beach.png"};
        QTest::newRow("nothing") << "no such photo" << QStringList{};
    }
    // Setting the text is enough to search, because every change of text runs a search.
    void fragments() {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        auto window = openWindow();
        window->EdtValue->setText(text);  // every keystroke searches
        const QStringList names = column(window->model(), PhotoSearchModel::PicName);
        // Comparing sets ignores order; the size check that follows catches duplicate rows.
        QCOMPARE(QSet<QString>(names.begin(), names.end()), QSet<QString>(found.begin(), found.end()));
        QCOMPARE(names.size(), found.size());
        // The search button runs the same search again.
        window->BtnOK->click();
        QCOMPARE(window->model()->rowCount(), found.size());
    }

    // Texts are read for the rows drawn; every row still shows its own photo, far down too.
    void everyRowShowsItsOwnPhoto() {
        // Replaces the standard library that init built with a file of 300 photos.
        openLibrary(QStringLiteral("many.pmd"));
        QList<qint64> albums;
        for (int a = 0; a < 5; ++a) albums << addAlbum("相册" + QString::number(a), 0);
        for (int i = 0; i < 300; ++i) {
            // Every 50th photo (i = 0, 50, …, 250, six photos) gets a NULL album; the rest cycle
            // through the five albums.
            const QString album = i % 50 == 0 ? QStringLiteral("NULL") : QString::number(albums[i % 5]);
            // The name is fixed afterwards to P<id> and the remark to R<id>, so each text can be
            // traced to its own row.
            const qint64 id = addPhoto(album, "photo", "note");
            m_library->AdoConn().execute("update picture set pic_name='P" + QString::number(id) +
                                         "', remark='R" + QString::number(id) + "' where id=" +
                                         QString::number(id));
        }
        auto window = openWindow();
        const PhotoSearchModel* model = window->model();
        QCOMPARE(model->rowCount(), 300);
        // Read from the last row backwards, so that texts are read out of order.
        for (int row = model->rowCount() - 1; row >= 0; --row) {
            const QString id = model->photoId(row);
            QCOMPARE(model->storedText(row, PhotoSearchModel::PicName), "P" + id);
            QCOMPARE(model->index(row, PhotoSearchModel::Remark).data().toString(), "R" + id);
            const QString albumId = model->albumId(row);
            const QString album = model->storedText(row, PhotoSearchModel::AlbumName);
            // The fresh file numbers albums 1 to 5 for names ending 0 to 4, so album id n carries
            // the name ending in n-1.
            QCOMPARE(album, albumId.isEmpty() ? QString() : "相册" + QString::number(albumId.toInt() - 1));
            // An empty id reads as 0, so a NULL row above a numbered row fails this check. That is
            // how NULL albums are kept last.
            if (row > 0) QVERIFY(model->albumId(row - 1).toInt() >= albumId.toInt() || albumId.isEmpty());
        }
        // Every name is P followed by its id, so containing "P1" means starting with P1. Of ids 1
        // to 300 that is 1, 10 to 19 and 100 to 199, which makes 111. No remark matches, since
        // remarks start with R.
        window->EdtValue->setText("P1");
        for (int row = 0; row < model->rowCount(); ++row)
            QVERIFY(model->storedText(row, PhotoSearchModel::PicName).startsWith("P1"));
        QCOMPARE(model->rowCount(), 111);  // P1, P10..P19, P100..P199
    }

    void locate_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("byDoubleClick");
        // Three rows expect the callback with album "2" or "1"; three expect the recycle-bin
        // message, by NULL album or by album 0.
        QTest::addColumn<QString>("albumId");  // empty: the recycle-bin message instead
        QTest::newRow("button") << "beach.png" << false << "2";
        QTest::newRow("double click") << "axb.jpg" << true << "1";
        QTest::newRow("bin by NULL") << "100%_done.jpg" << false << "";
        QTest::newRow("bin by 0") << "a_b.jpg" << false << "";
        QTest::newRow("bin by double click") << "a_b.jpg" << true << "";
    }
    void locate() {
        QFETCH(QString, name);
        QFETCH(bool, byDoubleClick);
        QFETCH(QString, albumId);
        auto window = openWindow();
        QTableView* grid = window->DBGridEh1;
        const int row = rowOf(window->model(), name);
        QVERIFY(row >= 0);
        // Read before any click, to compare with what the callback later receives.
        const QString photoId = window->model()->photoId(row);
        if (byDoubleClick) {
            // Scrolling first makes the cell visible, so visualRect gives a point inside the
            // viewport.
            grid->scrollTo(grid->model()->index(row, 1));
            const QRect cell = grid->visualRect(grid->model()->index(row, 1));
            // A widget double click arrives after the press of the first click.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            QCOMPARE(grid->currentIndex().row(), row);
        } else {
            // Making the row current without a click, then pressing the button.
            grid->setCurrentIndex(grid->model()->index(row, 0));
            window->BtnLocate->click();
        }
        if (albumId.isEmpty()) {
            QVERIFY(m_located.isEmpty());
            // A binned photo gives exactly one information box with only an OK button, and no
            // callback.
            QCOMPARE(m_requests.size(), 1);
            QCOMPARE(m_requests[0].title, QStringLiteral("提示信息"));
            QCOMPARE(m_requests[0].text, QStringLiteral("该照片已经被删除到回收站中，请到回收站中查看！"));
            QCOMPARE(m_requests[0].icon, QMessageBox::Information);
            QCOMPARE(m_requests[0].buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        } else {
            QVERIFY(m_requests.isEmpty());
            // A photo in an album gives exactly one callback with both ids and no dialog.
            QCOMPARE(m_located.size(), 1);
            QCOMPARE(m_located[0].albumId, albumId);
            QCOMPARE(m_located[0].photoId, photoId);
        }
        QVERIFY(window->isVisible());  // the window stays open after locating
    }

    void locateWithoutRowsDoesNothing() {
        auto window = openWindow();
        // With no matching row, Locate makes neither a callback nor a dialog.
        window->EdtValue->setText("no such photo");
        window->BtnLocate->click();
        QVERIFY(m_located.isEmpty());
        QVERIFY(m_requests.isEmpty());
    }

    // A failing search is reported and leaves the grid empty; the next one works again.
    void engineErrorLeavesGridEmpty() {
        auto window = openWindow();
        QCOMPARE(window->model()->rowCount(), 7);
        // The table is renamed under the open window, so the next search fails inside the engine.
        m_library->AdoConn().execute("alter table picture rename to picture_gone");
        window->EdtValue->setText("IMG");
        QCOMPARE(window->model()->rowCount(), 0);
        // The failure is reported once, as an error notice whose text names the missing table.
        QCOMPARE(ui::noticeHistory().size(), 1);
        QCOMPARE(ui::noticeHistory()[0].kind, int(ui::NoticeError));
        QVERIFY(ui::noticeHistory()[0].text.contains("picture"));
        m_library->AdoConn().execute("alter table picture_gone rename to picture");
        // "IMG_" differs from the last text, so this change runs a new search; it finds the two
        // IMG_ names.
        window->EdtValue->setText("IMG_");
        QCOMPARE(window->model()->rowCount(), 2);
    }
};

// QTEST_MAIN creates a QApplication, which the widgets need.
QTEST_MAIN(TestSearch)
#include "test_search.moc"

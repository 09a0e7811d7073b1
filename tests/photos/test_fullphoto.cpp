// The whole photo behind a preview decoded at the size it is shown: export, the preview's
// rotate buttons and the information rows use the photo itself, also after its temporary
// file has gone, and refuse clearly when the photo cannot be had at all.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <cmath>
#include <memory>

#include "BrowserWindow.h"

#include "albums/TTreeMaker.h"
#include "albums/TreeHooks.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoCommands.h"
#include "photos/PhotoListView.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/Query.h"
#include "platform/image/ImageIo.h"
#include "platform/image/ImageProcessing.h"
#include "platform/image/ImageView.h"
#include "platform/image/InfoRows.h"
#include "store/PhotoLibrary.h"
#include "support/TestLibrary.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "ui/Utils.h"

namespace {

constexpr int kWidth = 1600;
constexpr int kHeight = 1200;

// Four coloured quarters and a dark bar along the top show the orientation; a fine
// checkerboard of brightness is lost by a picture scaled down and up again.
QImage photoContent() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            QRgb c = x < kWidth / 2 ? (y < kHeight / 2 ? qRgb(220, 40, 40) : qRgb(40, 200, 60))
                                    : (y < kHeight / 2 ? qRgb(40, 60, 220) : qRgb(230, 220, 50));
            if (y < 100) c = qRgb(20, 20, 20);
            const int d = (x / 4 + y / 4) % 2 == 0 ? -30 : 30;   // fine detail in brightness only
            c = qRgb(qBound(0, qRed(c) + d, 255), qBound(0, qGreen(c) + d, 255), qBound(0, qBlue(c) + d, 255));
            image.setPixel(x, y, c);
        }
    return image;
}

// Mean absolute difference per channel; a large value for images of different sizes.
double meanDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 1e9;
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const QRgb*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const QRgb*>(y.constScanLine(row));
        for (int col = 0; col < x.width(); ++col)
            sum += std::abs(qRed(p[col]) - qRed(q[col])) + std::abs(qGreen(p[col]) - qGreen(q[col])) +
                   std::abs(qBlue(p[col]) - qBlue(q[col]));
    }
    return sum / (3.0 * x.width() * x.height());
}

QString valueOf(const QList<image::InfoRow>& rows, const QString& caption) {
    for (const image::InfoRow& row : rows)
        if (row.caption == caption) return row.value;
    return QStringLiteral("<missing>");
}

}  // namespace

class TestFullPhoto final : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QImage m_content;
    QString m_source;
    int m_serial = 0;

    std::unique_ptr<store::PhotoLibrary> m_library;
    std::unique_ptr<QWidget> m_window;
    QTreeWidget* m_tree = nullptr;
    photos::PhotoBrowser* m_browser = nullptr;
    photos::PhotoCommands* m_commands = nullptr;
    QList<ui::dialogs::Request> m_requests;
    QString m_saveAs;   // the answer to the save dialog

    // A library holding the photo in the album "旅行", shown in a window of the usual parts
    // with the photo selected and previewed.
    void showPhoto() {
        const QString path = m_dir.filePath(QStringLiteral("lib%1.pmd").arg(++m_serial));
        QVERIFY(testsupport::makeEmptyLibrary(path));
        m_library = std::make_unique<store::PhotoLibrary>();
        m_library->AdoConn().setConnectionString(QLatin1String(db::kReadWriteConnection) + path);
        m_library->AdoConn().open();
        m_library->ExecuteSql(QStringLiteral(
            "insert into Album(id,name,parent_id,remark) values(1,'数码相册',0,'');"
            "insert into Album(id,name,parent_id,remark) values(2,'旅行',1,'')"));
        {
            db::Query add(&m_library->AdoConn());
            add.setSql(QStringLiteral("select * from picture where 1<>1"));
            add.open();
            add.append();
            add.setInteger(QStringLiteral("album_id"), 2);
            add.setText(QStringLiteral("pic_name"), QStringLiteral("湖边"));
            add.setText(QStringLiteral("file_name"), m_source);
            add.setText(QStringLiteral("remark"), QString());
            add.loadBlobFromFile(QStringLiteral("pic_content"), m_source);
            add.post();
        }
        m_library->ReloadAlbums();

        m_window.reset();
        BrowserWindow parts = makeBrowserWindow(*m_library);
        m_window = std::move(parts.window);
        m_tree = parts.tree;
        m_browser = parts.browser;
        m_commands = new photos::PhotoCommands(
            {m_library.get(), m_browser, m_tree, parts.maker, m_window.get()}, m_window.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));

        const auto found = m_tree->findItems(QStringLiteral("旅行"), Qt::MatchExactly | Qt::MatchRecursive);
        QCOMPARE(found.size(), 1);
        albums::selectTreeNode(m_tree, found.first());
        m_browser->TreeChange(found.first());
        QCOMPARE(m_browser->rowCount(), 1);
        m_browser->selectRow(0);
        m_browser->ListView1Click();
        QVERIFY(QFile::exists(m_browser->rowTempFile(0)));
        // The preview is far narrower than the photo, so it was decoded reduced.
        QVERIFY(m_browser->ImageEn1()->viewport()->width() < kWidth / 2);
        QCOMPARE(m_browser->ImageEn1()->imageWidth(), kWidth);
    }

    QStringList messages() const {
        QStringList texts;
        for (const auto& r : m_requests)
            if (r.kind == ui::dialogs::Kind::MessageBox) texts << r.text;
        return texts;
    }

    // Runs "export", "rotate left" or "rotate right".
    void run(const QString& command) {
        if (command == QLatin1String("export")) m_commands->ToolButton25Click();
        else if (command == QLatin1String("rotate left")) m_browser->ToolButton13Click();
        else m_browser->ToolButton15Click();
    }

private slots:
    void initTestCase() {
        QVERIFY(m_dir.isValid());
        QDir(m_dir.path()).mkpath(QStringLiteral("tmp"));
        QDir(m_dir.path()).mkpath(QStringLiteral("home"));
        qputenv("TMPDIR", QFile::encodeName(m_dir.filePath(QStringLiteral("tmp"))));
        qputenv("FOTARIX_HOME", QFile::encodeName(m_dir.filePath(QStringLiteral("home"))));
        m_content = photoContent();
        m_source = m_dir.filePath(QStringLiteral("lake.jpg"));
        QVERIFY(image::saveImage(m_content, m_source, {.jpegQuality = 95}).ok());
    }

    void init() {
        m_requests.clear();
        m_saveAs = m_dir.filePath(QStringLiteral("exported.jpg"));
        QFile::remove(m_saveAs);
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_requests << r;
            ui::dialogs::Answer a;
            if (r.kind == ui::dialogs::Kind::SaveFile) a.text = m_saveAs;
            return a;
        });
    }

    void cleanup() {
        ui::dialogs::setResponder({});
        m_window.reset();
        m_library.reset();
        ui::clearNoticeHistory();
        ui::DeleteTempFiles();
    }

    // The information rows give the photo's own size, not the reduced preview's.
    void informationRowsGiveThePhotosSize() {
        showPhoto();
        const QList<image::InfoRow> rows = m_browser->shownInfoRows();
        QCOMPARE(valueOf(rows, QStringLiteral("照片宽度")), QStringLiteral("1600"));
        QCOMPARE(valueOf(rows, QStringLiteral("照片高度")), QStringLiteral("1200"));
    }

    // With the temporary file gone (the folder emptied, or cleaned by the system), the
    // commands still get the whole photo: it is written out again from the library.
    void commandsUseTheWholePhotoAfterItsFileHasGone_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("quarterTurns");
        QTest::newRow("export") << "export" << 0;
        QTest::newRow("rotate left") << "rotate left" << -1;
        QTest::newRow("rotate right") << "rotate right" << 1;
    }

    void commandsUseTheWholePhotoAfterItsFileHasGone() {
        QFETCH(QString, command);
        QFETCH(int, quarterTurns);
        showPhoto();
        QVERIFY(QFile::remove(m_browser->rowTempFile(0)));
        run(command);
        QCOMPARE(messages(), QStringList());
        const QImage expected = image::rotatedQuarterTurns(m_content, quarterTurns);
        const QImage result = command == QLatin1String("export")
                                  ? image::loadImage(m_saveAs).document.image
                                  : m_browser->ImageEn1()->image();
        QCOMPARE(result.size(), expected.size());
        QVERIFY2(meanDifference(result, expected) < 4.0,
                 qPrintable(QString::number(meanDifference(result, expected))));
        // The row names the file written again.
        QVERIFY(QFile::exists(m_browser->rowTempFile(0)));
    }

    // When the photo cannot be had at all, the commands say so and change nothing.
    void commandsRefuseWhenThePhotoCannotBeHad_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("export") << "export" << "无法读取照片原图，照片没有导出：照片已不在照片库中";
        QTest::newRow("rotate left") << "rotate left" << "无法读取照片原图，不能旋转：照片已不在照片库中";
        QTest::newRow("rotate right") << "rotate right" << "无法读取照片原图，不能旋转：照片已不在照片库中";
    }

    void commandsRefuseWhenThePhotoCannotBeHad() {
        QFETCH(QString, command);
        QFETCH(QString, message);
        showPhoto();
        QVERIFY(QFile::remove(m_browser->rowTempFile(0)));
        m_library->ExecuteSql(QStringLiteral("delete from picture"));
        run(command);
        QCOMPARE(messages(), QStringList{message});
        QVERIFY(!QFile::exists(m_saveAs));
        image::ImageView* preview = m_browser->ImageEn1();
        QCOMPARE(preview->imageWidth(), kWidth);
        QCOMPARE(preview->imageHeight(), kHeight);
        QVERIFY(preview->image().isNull());
    }
};

QTEST_MAIN(TestFullPhoto)
#include "test_fullphoto.moc"

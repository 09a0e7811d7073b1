// The program's application object and start-up settings: Qt's own dialogs in Chinese, and
// the one error report that catches what escapes an event handler, with the process going on.
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include "app/Application.h"
#include "app/TFrm_Main.h"
#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "support/ProgramFolder.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"

namespace {

// Receives one kind of event and fails the way a handler's database call fails.
class FailingReceiver final : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) throw db::DbError(QStringLiteral("database disk image is malformed"));
        return QObject::event(e);
    }
};

}  // namespace

class TestApplication final : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QList<ui::dialogs::Request> m_asked;

private slots:
    void initTestCase() {
        app::setUpApplication();
        QVERIFY(testsupport::setUpProgramFolder(m_root.path()));
    }
    void init() {
        m_asked.clear();
        ui::dialogs::setResponder([this](const ui::dialogs::Request& r) {
            m_asked << r;
            return ui::dialogs::Answer{};
        });
    }
    void cleanup() { ui::dialogs::setResponder({}); }

    void fileDialogSpeaksChinese() {
        QFileDialog dialog(nullptr, "添加照片", m_root.path());
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFiles);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        auto* box = dialog.findChild<QDialogButtonBox*>("buttonBox");
        QCOMPARE(dialog.findChild<QLabel*>("lookInLabel")->text(), QString("查找范围："));
        QCOMPARE(dialog.findChild<QLabel*>("fileNameLabel")->text(), QString("文件名称(&N)："));
        QCOMPARE(dialog.findChild<QLabel*>("fileTypeLabel")->text(), QString("文件类型："));
        QCOMPARE(box->button(QDialogButtonBox::Open)->text(), QString("打开(&O)"));
        QCOMPARE(box->button(QDialogButtonBox::Cancel)->text(), QString("取消"));
    }

    void messageBoxButtonsSpeakChinese() {
        QMessageBox box(QMessageBox::Information, "提示信息", "您是否要退出晴窗影册Fotarix？",
                        QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("是(&Y)"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QString("否(&N)"));
    }

    // An error thrown inside any event handler is shown with its text; the program goes on.
    void escapedErrorIsReported() {
        FailingReceiver receiver;
        QEvent event(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &event);
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked[0].text, QString("database disk image is malformed"));
        QCOMPARE(m_asked[0].title, QString("晴窗影册Fotarix 2009"));
        QCOMPARE(m_asked[0].icon, QMessageBox::Critical);
        QEvent again(QEvent::User);
        QCoreApplication::sendEvent(&receiver, &again);
        QCOMPARE(m_asked.size(), 2);
    }

    // Another program holds the library locked while the window is activated (the daily tips
    // read a parameter) and while a command runs: both errors are reported, once each.
    void lockedLibrary() {
        TFrm_Main w;
        QVERIFY(!w.terminated());
        db::Connection other;
        other.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + w.PicDbPath());
        other.open();
        other.execute("begin exclusive");
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QTRY_COMPARE(m_asked.size(), 1);
        QVERIFY2(m_asked[0].text.contains("locked"), qPrintable(m_asked[0].text));
        QCOMPARE(w.TipsShown(), QString());
        // Activating again does not report the same failure again (no endless boxes).
        QWidget elsewhere;
        elsewhere.show();
        elsewhere.activateWindow();
        QTRY_VERIFY(!w.isActiveWindow());
        w.activateWindow();
        QTRY_VERIFY(w.isActiveWindow());
        QCOMPARE(m_asked.size(), 1);

        // Selecting an album loads its photos; sorting the list loads them again.
        QTreeWidgetItem* root = w.tree()->topLevelItem(0);
        w.tree()->setCurrentItem(root);
        root->setSelected(true);
        QTRY_COMPARE(m_asked.size(), 2);
        w.findChild<QAction*>("N88")->trigger();
        QCOMPARE(m_asked.size(), 3);
        for (const ui::dialogs::Request& r : m_asked) QVERIFY2(r.text.contains("locked"), qPrintable(r.text));
        other.execute("rollback");
        QVERIFY(w.isVisible());
    }
};

int main(int argc, char* argv[]) {
    app::Application application(argc, argv);
    TestApplication test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_application.moc"

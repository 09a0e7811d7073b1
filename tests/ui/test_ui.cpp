// Tests of the shared UI layer: notices, wait windows, temporary files and file facts, the
// size text, the folder picker and the Enter rule of the dialogs.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/AppPaths.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "ui/TFrmBase.h"
#include "ui/TFrm_Wait.h"
#include "ui/TFrm_Wait2.h"
#include "ui/TMsgForm.h"
#include "ui/Utils.h"
#include "ui/WaitWindows.h"

namespace {

// The primary screen's usable rectangle, without panels and docks. Notice positions, wait-window
// centring and dialog centring are checked against it.
QRect workArea()
{
    return QGuiApplication::primaryScreen()->availableGeometry();
}

// One past the last usable row: y plus height, where QRect::bottom() would give one less. A notice
// at rest has y + height equal to this.
int areaBottom()
{
    return workArea().y() + workArea().height();
}

// The newest live notice, or null when none is live. liveNotices lists notices in the order they
// were shown, as noticesFreedAtExit relies on, so the last entry is the one just shown.
TMsgForm* lastNotice()
{
    const auto& live = TMsgForm::liveNotices();
    return live.isEmpty() ? nullptr : live.last();
}

// Walks a notice to its resting place without running the event loop (so its own timers
// never fire in between); false when it does not get there.
bool tickToRest(TMsgForm* form)
{
    // Capped at 10000 ticks, so a notice that never leaves SlidingIn ends the loop and fails the
    // check below instead of hanging the test.
    for (int i = 0; i < 10000 && form->phase() == TMsgForm::Phase::SlidingIn; ++i)
        form->slideInTick();
    return form->phase() == TMsgForm::Phase::Resting;
}

// Runs pending deleteLater requests now. These tests mostly drive notices by hand without entering
// the event loop, so a closed notice's QPointer only turns null after this.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Truncates any earlier file at path. A failed open marks the test failed, but QVERIFY2 returns
// from this helper only, not from the caller.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

// Permission bits of path itself: lstat does not follow a link, and the mask drops the file-type
// bits. 07777 keeps setuid, setgid and sticky, so a 0700 check also proves those bits are clear.
mode_t modeOf(const QString& path)
{
    struct stat st {};
    ::lstat(QFile::encodeName(path).constData(), &st);
    return st.st_mode & 07777;
}

// Makes dir/name a file that cannot be deleted: through the directory's permissions, or for
// root (whom permissions do not stop) through the immutable flag. Undone with locked=false.
bool setUndeletable(const QString& dir, const QString& name, bool locked)
{
    const QString path = dir + u'/' + name;
    // Not root: removing the owner's write bit on the directory stops entries in it from being
    // unlinked, while read and execute keep it listable. locked=false gives the write bit back.
    if (::geteuid() != 0) {
        return QFile::setPermissions(dir, locked ? QFile::ReadOwner | QFile::ExeOwner
                                                 : QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ExeOwner);
    }
    // Root: toggles FS_IMMUTABLE_FL on the file itself by reading its inode flags and writing them
    // back, so other flags are kept. Where the filesystem lacks these ioctls the result is false,
    // and deleteTempFiles then skips its locked case.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (ok) {
        flags = locked ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        ok = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return ok;
}

// A dialog of the program's kind with two fields, a memo, a grid and a button.
class SampleDialog final : public TFrmBase {
public:
    // Focus order follows construction order, so the Enter rule's "next field" goes first, second,
    // memo, grid, button. Every widget is parented to the dialog and freed with it.
    SampleDialog()
    {
        auto* layout = new QVBoxLayout(this);
        first = new QLineEdit(this);
        second = new QLineEdit(this);
        memo = new QPlainTextEdit(this);
        grid = new QTableView(this);
        // A 3 by 2 model owned by the grid, so the table has cells that can hold focus when Return
        // is pressed.
        grid->setModel(new QStandardItemModel(3, 2, grid));
        button = new QPushButton(QStringLiteral("确定"), this);
        for (QWidget* w : {static_cast<QWidget*>(first), static_cast<QWidget*>(second),
                           static_cast<QWidget*>(memo), static_cast<QWidget*>(grid),
                           static_cast<QWidget*>(button)})
            layout->addWidget(w);
    }
    // Raw pointers to widgets owned by the dialog through Qt parenting; tests use them to set
    // focus and send keys.
    QLineEdit* first;
    QLineEdit* second;
    QPlainTextEdit* memo;
    QTableView* grid;
    QPushButton* button;
};

}  // namespace

// Qt Test runs each private slot as a test function, in declaration order. initTestCase runs once
// before all of them, cleanup runs after every function and every data row, and each X_data slot
// supplies the rows for X.
class TestUi final : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void noticeKinds_data();
    void noticeKinds();
    void noticeHeight_data();
    void noticeHeight();
    void noticeSlideInSteps();
    void noticeClickSendsAway_data();
    void noticeClickSendsAway();
    void noticeSlidesOutAndFrees();
    void noticesOverlap();
    void noticeRunsOnItsTimersWithoutFocus();
    void noticesFreedAtExit();

    void waitWindowProgress();
    void waitWindowModes();
    void dualProgress();

    void tempDirFromTmpdir();
    void tempDirDefault();
    void tempDirRefusesForeignLink();
    void tempFileNames();
    void deleteTempFiles();
    void fileSize_data();
    void fileSize();
    void fileTime_data();
    void fileTime();
    void systemDir();
    void rightText_data();
    void rightText();
    void formatSizeKB_data();
    void formatSizeKB();
    void browseForFolder_data();
    void browseForFolder();

    void enterRule();
    void enterGoesToDefaultButton();

    void programPaths();
    void dialogFacade();
    void fileFiltersMatchEitherCase();
    void startFolders();
    void enterAnswersTheDefault_data();
    void enterAnswersTheDefault();
    void dateTimeText_data();
    void dateTimeText();

private:
    // m_home becomes FOTARIX_HOME, where settings, the system folder and the fallback temp folder
    // end up. m_tmp becomes TMPDIR. Both folders are removed when the test object is destroyed.
    QTemporaryDir m_home;
    QTemporaryDir m_tmp;
};

// Points the program's home and temp lookups at private folders before any test runs, so the
// user's real folders are left alone. qputenv changes only this process's environment.
void TestUi::initTestCase()
{
    QVERIFY(m_home.isValid());
    QVERIFY(m_tmp.isValid());
    qputenv("FOTARIX_HOME", QFile::encodeName(m_home.path()));
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
}

// Resets shared state after each test or data row: it frees every live notice, closes both wait
// windows and removes the dialog responder, so later tests show real dialogs. TMPDIR is restored
// because several tests change or unset it.
void TestUi::cleanup()
{
    TMsgForm::freeAll();
    ui::CloseWaitWindow();
    ui::CloseDualProgress();
    ui::dialogs::setResponder({});
    qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
}

// ---- notices ----

void TestUi::noticeKinds_data()
{
    // Kinds 0, 1 and 2 each have their own title, picture and gradient colour. The rows for 7 and
    // -1 show that any other value takes the information look.
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QColor>("right");
    QTest::newRow("error") << 0 << "系统错误信息" << "imgError" << QColor(240, 128, 128);
    QTest::newRow("information") << 1 << "系统提示信息" << "imgInfo" << QColor(128, 224, 240);
    QTest::newRow("warning") << 2 << "系统警告信息" << "imgWarning" << QColor(224, 240, 128);
    QTest::newRow("other value") << 7 << "系统提示信息" << "imgInfo" << QColor(128, 224, 240);
    QTest::newRow("negative") << -1 << "系统提示信息" << "imgInfo" << QColor(128, 224, 240);
}

void TestUi::noticeKinds()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    QFETCH(QString, picture);
    QFETCH(QColor, right);

    // History is cleared first, because cleanup does not clear it; the single entry checked below
    // is then this notice's.
    ui::clearNoticeHistory();
    ui::ShowNotice(QStringLiteral("相册已删除"), kind);
    TMsgForm* form = lastNotice();
    QVERIFY(form);
    QCOMPARE(ui::noticeHistory().size(), 1);
    QCOMPARE(ui::noticeHistory().first().text, QStringLiteral("相册已删除"));
    QCOMPARE(ui::noticeHistory().first().kind, kind);

    QCOMPARE(form->findChild<QLabel*>("lblIcon")->text(), title);
    QCOMPARE(form->findChild<QLabel*>("lblMsg")->text(), QStringLiteral("相册已删除"));
    // Exactly one of the three picture labels is visible: the one the row names.
    for (const char* name : {"imgError", "imgWarning", "imgInfo"})
        QCOMPARE(form->findChild<QLabel*>(name)->isVisible(), picture == QLatin1String(name));
    // The notice has been shown, yet it takes no keyboard focus, so it cannot take input away from
    // the window in use.
    QVERIFY(!form->testAttribute(Qt::WA_WState_Hidden));
    QVERIFY(form->windowFlags() & Qt::WindowDoesNotAcceptFocus);

    // Gradient: white on the left, each column left + (right - left) * i / width, the same on
    // every row, inside a grey frame.
    const QImage& bg = form->background();
    QCOMPARE(bg.size(), form->size());
    const int w = bg.width();
    for (int i : {1, w / 3, w / 2, w - 2}) {
        // Integer arithmetic truncates toward zero. For example, error (right 240,128,128) on a
        // 224-wide notice at i = 112: red 255 + (-15 * 112) / 224 = 255 - 7 = 248, and green and
        // blue 255 + (-127 * 112) / 224 = 255 - 63 = 192.
        const QColor expected(255 + (right.red() - 255) * i / w,
                              255 + (right.green() - 255) * i / w,
                              255 + (right.blue() - 255) * i / w);
        // Sampled near the top and near the bottom to show that each column has one colour from
        // top to bottom.
        QCOMPARE(bg.pixelColor(i, 5), expected);
        QCOMPARE(bg.pixelColor(i, bg.height() - 2), expected);
    }
    // Points on the one-pixel frame: the top-left corner, the right edge at row 40, and the bottom
    // edge at column 100.
    for (QPoint p : {QPoint(0, 0), QPoint(w - 1, 40), QPoint(100, bg.height() - 1)})
        QCOMPARE(bg.pixelColor(p), QColor(119, 119, 119));
}

void TestUi::noticeHeight_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("grows");
    // grows says whether the text needs more than the base label height. Empty and short text keep
    // the base size. Long wrapping text, a path with no break points and text taller than any
    // screen all grow.
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("short") << QStringLiteral("照片已保存") << false;
    QTest::newRow("long") << QStringLiteral("照片库文件无法打开，").repeated(20) << true;
    QTest::newRow("unbroken path")
        << (QStringLiteral("/home/user/") + QStringLiteral("x").repeated(300)) << true;
    QTest::newRow("more than the screen") << QStringLiteral("很长的提示").repeated(2000) << true;
}

void TestUi::noticeHeight()
{
    QFETCH(QString, text);
    QFETCH(bool, grows);

    ui::ShowNotice(text, 1);
    TMsgForm* form = lastNotice();
    QVERIFY(form);
    auto* lblMsg = form->findChild<QLabel*>("lblMsg");
    // The width is fixed at 224 and the label's origin at (24,64); only the height depends on the
    // text.
    QCOMPARE(form->width(), 224);
    QCOMPARE(lblMsg->geometry().topLeft(), QPoint(24, 64));
    if (grows) {
        QVERIFY(form->height() > 131);
        // The form grows by exactly what the label grows, from a base form 131 high with a 57-high
        // label. For example, a label 157 high gives a form 231 high.
        QCOMPARE(lblMsg->height() - 57, form->height() - 131);
    } else {
        QCOMPARE(form->height(), 131);
        QCOMPARE(lblMsg->height(), 57);
    }
    // Even the 2000-fold repeated text is capped at the work-area height.
    QVERIFY(form->height() <= workArea().height());
    QCOMPARE(form->background().size(), form->size());

    // Starts with six pixels in view at the right edge, rests with its bottom on the
    // work-area bottom, the extra height included.
    const QRect area = workArea();
    // The right edge sits one pixel inside the work area's right edge. The slide changes y only,
    // as the same x check after resting shows.
    QCOMPARE(form->x(), area.x() + area.width() - form->width() - 1);
    QCOMPARE(form->y(), areaBottom() - 6);
    QVERIFY(tickToRest(form));
    QCOMPARE(form->y() + form->height(), areaBottom());
    QCOMPARE(form->x(), area.x() + area.width() - form->width() - 1);
}

void TestUi::noticeSlideInSteps()
{
    ui::ShowNotice(QStringLiteral("已复制"), 1);
    TMsgForm* form = lastNotice();
    QList<int> steps;
    int y = form->y();
    // Records how many pixels each of the first 11 ticks moves the notice up (y falls as it
    // rises). The expected steps speed up in stages, 24 pixels in all, and the notice is still
    // sliding in afterwards.
    for (int i = 0; i < 11; ++i) {
        form->slideInTick();
        steps << y - form->y();
        y = form->y();
    }
    QCOMPARE(steps, (QList<int>{1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 4}));
    QCOMPARE(form->phase(), TMsgForm::Phase::SlidingIn);
}

void TestUi::noticeClickSendsAway_data()
{
    QTest::addColumn<QString>("target");
    QTest::newRow("window") << QString();
    QTest::newRow("message") << QStringLiteral("lblMsg");
    QTest::newRow("title") << QStringLiteral("lblIcon");
    // An empty target means clicking the form itself. Each named child label must start the
    // slide-out as well.
    QTest::newRow("picture") << QStringLiteral("imgWarning");
}

void TestUi::noticeClickSendsAway()
{
    QFETCH(QString, target);
    ui::ShowNotice(QStringLiteral("请先选择相册"), 2);
    TMsgForm* form = lastNotice();
    // Eight ticks leave the notice partway in, so the click arrives while it is still SlidingIn,
    // not only when it is at rest.
    for (int i = 0; i < 8; ++i)
        form->slideInTick();
    const int yAtClick = form->y();
    QWidget* clicked = target.isEmpty() ? static_cast<QWidget*>(form)
                                        : form->findChild<QWidget*>(target);
    QVERIFY(clicked);
    // (5,5) is in the clicked widget's own coordinates.
    QTest::mouseClick(clicked, Qt::LeftButton, {}, QPoint(5, 5));
    // The click only switches the phase. The notice moves on the next slideOutTick, and it moves
    // down, so y grows.
    QCOMPARE(form->phase(), TMsgForm::Phase::SlidingOut);
    QCOMPARE(form->y(), yAtClick);
    form->slideOutTick();
    QVERIFY(form->y() > yAtClick);
}

void TestUi::noticeSlidesOutAndFrees()
{
    ui::ShowNotice(QStringLiteral("导出完成"), 1);
    QPointer<TMsgForm> form = lastNotice();
    QVERIFY(tickToRest(form));
    // Ends the rest by hand, starting SlidingOut without waiting for any timer.
    form->endRest();
    // It leaves fast and slows down: every step is at most the one before.
    int y = form->y();
    // INT_MAX lets the first step be any size of at least 1; after that each step may not exceed
    // the one before.
    int lastStep = INT_MAX;
    for (int i = 0; i < 10000 && form->phase() == TMsgForm::Phase::SlidingOut; ++i) {
        form->slideOutTick();
        const int step = form->y() - y;
        QVERIFY(step >= 1 && step <= lastStep);
        lastStep = step;
        y = form->y();
    }
    // The phase reaches Closed only once the top is at or below the work-area bottom, fully out of
    // view. Deletion is deferred, so the QPointer stays set until flushDeletes.
    QCOMPARE(form->phase(), TMsgForm::Phase::Closed);
    QVERIFY(form->y() >= areaBottom());
    flushDeletes();
    QVERIFY(form.isNull());
    QVERIFY(TMsgForm::liveNotices().isEmpty());
}

void TestUi::noticesOverlap()
{
    ui::ShowNotice(QStringLiteral("第一条"), 1);
    QPointer<TMsgForm> first = lastNotice();
    ui::ShowNotice(QStringLiteral("第二条"), 0);
    QPointer<TMsgForm> second = lastNotice();
    QVERIFY(first != second);
    QCOMPARE(TMsgForm::liveNotices().size(), 2);
    // A second notice does not stack above the first: both take the same geometry while sliding in
    // and once at rest.
    QCOMPARE(second->geometry(), first->geometry());
    QVERIFY(tickToRest(first));
    QVERIFY(tickToRest(second));
    QCOMPARE(second->geometry(), first->geometry());

    // Each goes on its own schedule.
    first->endRest();
    // Ending one notice's rest leaves the other resting.
    QCOMPARE(second->phase(), TMsgForm::Phase::Resting);
    // Loops until the phase leaves SlidingOut; the QPointer guard also ends the loop if the notice
    // is gone.
    while (first && first->phase() == TMsgForm::Phase::SlidingOut)
        first->slideOutTick();
    flushDeletes();
    QVERIFY(first.isNull());
    QVERIFY(second);
    // The remaining notice stays at rest, its bottom on the work area.
    QCOMPARE(second->y() + second->height(), areaBottom());
}

void TestUi::noticeRunsOnItsTimersWithoutFocus()
{
    // A real active window with a focused line edit, so the test can show that the notice leaves
    // keyboard focus where it was.
    QWidget main;
    auto* edit = new QLineEdit(&main);
    main.show();
    QApplication::setActiveWindow(&main);
    QVERIFY(QTest::qWaitForWindowActive(&main));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    ui::ShowNotice(QStringLiteral("照片已移入回收站"), 1);
    QPointer<TMsgForm> form = lastNotice();
    // Here the event loop runs and the notice's own timers drive it: it is at rest within 3 s,
    // then deleted within a further 6 s, with no calls from the test.
    QTRY_COMPARE_WITH_TIMEOUT(form->phase(), TMsgForm::Phase::Resting, 3000);
    QCOMPARE(form->y() + form->height(), areaBottom());
    QVERIFY(edit->hasFocus());
    QVERIFY(!form->isActiveWindow());
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), 6000);
}

void TestUi::noticesFreedAtExit()
{
    ui::ShowNotice(QStringLiteral("甲"), 1);
    ui::ShowNotice(QStringLiteral("乙"), 2);
    QPointer<TMsgForm> a = TMsgForm::liveNotices().at(0);
    QPointer<TMsgForm> b = TMsgForm::liveNotices().at(1);
    // freeAll deletes every live notice at once, with no event processing before the checks, and
    // empties the live list.
    TMsgForm::freeAll();
    QVERIFY(a.isNull());
    QVERIFY(b.isNull());
    QVERIFY(TMsgForm::liveNotices().isEmpty());
}

// ---- wait windows ----

void TestUi::waitWindowProgress()
{
    // With no window open, SetWaitProgress and CloseWaitWindow do nothing and create no window.
    QVERIFY(!ui::waitWindow());
    ui::SetWaitProgress(3);  // nothing open: nothing happens
    ui::CloseWaitWindow();
    QVERIFY(!ui::waitWindow());

    // Mode "2" shows a progress bar whose maximum is the last argument. The window is 368 by 54
    // and centred on the work area.
    ui::ShowWaitWindow(QStringLiteral("2"), QStringLiteral("任意"), 5);
    QPointer<TFrm_Wait> w = ui::waitWindow();
    QVERIFY(w);
    QVERIFY(w->isVisible());
    QCOMPARE(w->size(), QSize(368, 54));
    QCOMPARE(w->geometry().center(), workArea().center());
    auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->maximum(), 5);
    QCOMPARE(bar->value(), 0);
    // Each position is shown exactly as given, up to the maximum.
    for (int i = 1; i <= 5; ++i) {
        ui::SetWaitProgress(i);
        QCOMPARE(bar->value(), i);
    }
    QCOMPARE(bar->value(), bar->maximum());
    ui::SetWaitProgress(9);  // beyond the end stays full
    QCOMPARE(bar->value(), 5);

    // Closing deletes the window at once, since the QPointer is null without event processing.
    // Progress calls made afterwards do not reopen it.
    ui::CloseWaitWindow();
    QVERIFY(w.isNull());
    QVERIFY(!ui::waitWindow());
    ui::SetWaitProgress(2);
    QVERIFY(!ui::waitWindow());
}

void TestUi::waitWindowModes()
{
    // Mode "1" shows only the message, centred, with the bar hidden.
    ui::ShowWaitWindow(QStringLiteral("1"), QStringLiteral("正在备份照片库，请稍候..."), 0);
    TFrm_Wait* w = ui::waitWindow();
    QVERIFY(w && w->isVisible());
    auto* panel = w->findChild<QLabel*>("Panel1");
    auto* bar = w->findChild<QProgressBar*>("ProgressBar1");
    QCOMPARE(panel->text(), QStringLiteral("正在备份照片库，请稍候..."));
    QVERIFY(panel->alignment() & Qt::AlignHCenter);
    QVERIFY(!bar->isVisible());

    // Another mode changes nothing; the same window is used again.
    ui::ShowWaitWindow(QStringLiteral("3"), QStringLiteral("别的"), 9);
    QCOMPARE(ui::waitWindow(), w);
    QCOMPARE(panel->text(), QStringLiteral("正在备份照片库，请稍候..."));
    QVERIFY(!bar->isVisible());

    // Mode "2" shows the bar and leaves the text.
    ui::ShowWaitWindow(QStringLiteral("2"), QStringLiteral("别的"), 0);
    QCOMPARE(ui::waitWindow(), w);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->value(), 0);
    ui::SetWaitProgress(1);  // an empty range keeps an empty bar, not a busy one
    QCOMPARE(bar->value(), bar->minimum());
    // QProgressBar shows a busy animation when minimum and maximum are equal. A maximum above the
    // minimum shows that a count of 0 was not stored as it stands.
    QVERIFY(bar->maximum() > bar->minimum());
    QCOMPARE(panel->text(), QStringLiteral("正在备份照片库，请稍候..."));
}

void TestUi::dualProgress()
{
    ui::CloseDualProgress();  // without a show: nothing
    ui::SetDualProgress(1, 2, 3);
    QVERIFY(!ui::dualProgressWindow());

    // ShowDualProgress sets the label and the outer maximum, and both bars start at 0. The window
    // is 368 by 77.
    ui::ShowDualProgress(QStringLiteral("正在导出相册"), 3);
    QPointer<TFrm_Wait2> w = ui::dualProgressWindow();
    QVERIFY(w && w->isVisible());
    QCOMPARE(w->size(), QSize(368, 77));
    auto* label = w->findChild<QLabel*>("Label1");
    auto* outer = w->findChild<QProgressBar*>("ProgressBar1");
    auto* inner = w->findChild<QProgressBar*>("ProgressBar2");
    QCOMPARE(label->text(), QStringLiteral("正在导出相册"));
    QVERIFY(outer->isVisible() && inner->isVisible());
    QCOMPARE(outer->maximum(), 3);
    QCOMPARE(outer->value(), 0);
    QCOMPARE(inner->value(), 0);

    // Arguments are the outer position, the inner maximum and the inner position, so every call
    // may also change the inner range.
    ui::SetDualProgress(1, 10, 4);
    QCOMPARE(outer->value(), 1);
    QCOMPARE(inner->maximum(), 10);
    QCOMPARE(inner->value(), 4);
    ui::SetDualProgress(2, 4, 9);  // inner position past the new maximum: a full bar
    QCOMPARE(outer->value(), 2);
    QCOMPARE(inner->maximum(), 4);
    QCOMPARE(inner->value(), 4);

    // Showing again while the window is open reuses the same window. It resets both bars and
    // applies the new outer maximum.
    ui::ShowDualProgress(QStringLiteral("第二次"), 6);
    QCOMPARE(ui::dualProgressWindow(), w.data());
    QCOMPARE(outer->maximum(), 6);
    QCOMPARE(outer->value(), 0);
    QCOMPARE(inner->value(), 0);

    // Closing deletes the window at once; a second close with nothing open does nothing.
    ui::CloseDualProgress();
    QVERIFY(w.isNull());
    ui::CloseDualProgress();
    QVERIFY(!ui::dualProgressWindow());
}

// ---- temporary files and file facts ----

void TestUi::tempDirFromTmpdir()
{
    QTemporaryDir base;
    // A trailing slash on TMPDIR must not produce a double slash in the result.
    qputenv("TMPDIR", QFile::encodeName(base.path() + "/"));
    const QString dir = ui::GetAppTempDir();
    // The result ends in a slash and the folder is owner-only (0700).
    QCOMPARE(dir, base.path() + QStringLiteral("/Fotarix/"));
    QVERIFY(QFileInfo(dir).isDir());
    QCOMPARE(modeOf(dir), mode_t(0700));
    QCOMPARE(ui::GetAppTempDir(), dir);  // a second call finds it
}

void TestUi::tempDirDefault()
{
    // With TMPDIR unset the base is /tmp/fotarix-<uid>, and both base and app folder are
    // owner-only. The base is removed afterwards only if this test created it.
    const QString base = QStringLiteral("/tmp/fotarix-%1").arg(::getuid());
    const bool existed = QFileInfo::exists(base);
    qunsetenv("TMPDIR");
    const QString dir = ui::GetAppTempDir();
    QCOMPARE(dir, base + QStringLiteral("/Fotarix/"));
    QCOMPARE(modeOf(base), mode_t(0700));
    QCOMPARE(modeOf(dir), mode_t(0700));
    if (!existed)
        QDir(base).removeRecursively();
}

void TestUi::tempDirRefusesForeignLink()
{
    // A "Fotarix" entry that is a link (planted in a shared TMPDIR) is not followed.
    QTemporaryDir base;
    QTemporaryDir elsewhere;
    QVERIFY(QFile::link(elsewhere.path(), base.path() + QStringLiteral("/Fotarix")));
    qputenv("TMPDIR", QFile::encodeName(base.path()));
    const QString dir = ui::GetAppTempDir();
    // Where TMPDIR/Fotarix is a link, the temp folder falls back to temp/Fotarix under the
    // program's home.
    QCOMPARE(dir, m_home.path() + QStringLiteral("/temp/Fotarix/"));
    QCOMPARE(modeOf(dir), mode_t(0700));
    // A file created there must not show up in the link's target.
    writeFile(ui::MakeTempFileName(QStringLiteral(".jpg")), "x");
    QVERIFY(QDir(elsewhere.path()).isEmpty());
    ui::DeleteTempFiles();
}

void TestUi::tempFileNames()
{
    const QString dir = ui::GetAppTempDir();
    const QString a = ui::MakeTempFileName(QStringLiteral(".jpg"));
    const QString b = ui::MakeTempFileName(QStringLiteral(".jpg"));
    QVERIFY(a != b);
    // A name is the temp folder, then an upper-case GUID in braces, then the given suffix. Asking
    // for a name creates no file.
    const QRegularExpression guid(QStringLiteral(
        "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}\\.jpg$"));
    for (const QString& name : {a, b}) {
        QVERIFY(name.startsWith(dir));
        QVERIFY2(guid.match(name.mid(dir.size())).hasMatch(), qPrintable(name));
        QVERIFY(!QFileInfo::exists(name));
    }
    const QString bare = ui::MakeTempFileName(QString());
    // With no suffix the name part is 38 characters: 32 hex digits, 4 hyphens and 2 braces.
    QCOMPARE(bare.size(), dir.size() + 38);
    QVERIFY(bare.endsWith(u'}'));
}

void TestUi::deleteTempFiles()
{
    const QString dir = ui::GetAppTempDir();
    // Fills the temp folder with a plain file, a hidden file, nested folders, a link to a folder
    // outside, and a folder holding a file that cannot be deleted where the machine allows that.
    writeFile(ui::MakeTempFileName(QStringLiteral(".jpg")), "photo");
    writeFile(dir + QStringLiteral(".hidden"), "h");
    QVERIFY(QDir(dir).mkpath(QStringLiteral("sub/deeper")));
    writeFile(dir + QStringLiteral("sub/deeper/a.png"), "a");
    QTemporaryDir outside;
    writeFile(outside.filePath(QStringLiteral("keep.txt")), "k");
    QVERIFY(QFile::link(outside.path(), dir + QStringLiteral("link")));
    const QString lockedDir = dir + QStringLiteral("locked");
    QVERIFY(QDir(dir).mkdir(QStringLiteral("locked")));
    writeFile(lockedDir + QStringLiteral("/kept.bmp"), "k");
    const bool locked = setUndeletable(lockedDir, QStringLiteral("kept.bmp"), true);

    // One call must remove everything it can and keep going past what it cannot.
    ui::DeleteTempFiles();

    const auto entries = [&dir] {
        return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                   QDir::NoDotAndDotDot);
    };
    if (locked) {
        // What cannot go stays; everything else went.
        QCOMPARE(entries(), QStringList{QStringLiteral("locked")});
        QVERIFY(QFile::exists(lockedDir + QStringLiteral("/kept.bmp")));
        // Unlocked, a second call clears what stayed.
        QVERIFY(setUndeletable(lockedDir, QStringLiteral("kept.bmp"), false));
        ui::DeleteTempFiles();
    }
    QVERIFY(entries().isEmpty());
    QVERIFY(QFileInfo(dir).isDir());  // the folder itself stays
    QVERIFY(QFile::exists(outside.filePath(QStringLiteral("keep.txt"))));  // link not followed
    // The skip comes last, so every check above has already run when locking was unavailable.
    if (!locked)
        QSKIP("no way to make an undeletable file here");
}

void TestUi::fileSize_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("expected");
    // Size -1 means no file is made. -1 is also what GetFileSizeOf gives for a missing file or an
    // empty path.
    QTest::newRow("missing") << "missing.jpg" << qint64(-1) << qint64(-1);
    QTest::newRow("empty") << "empty.jpg" << qint64(0) << qint64(0);
    QTest::newRow("small") << "small.jpg" << qint64(1234) << qint64(1234);
    // 5 * 2^30 + 7 = 5368709127 bytes, beyond 32 bits, shows the size is not truncated.
    const qint64 big = (qint64(5) << 30) + 7;  // sparse: takes no disk space
    QTest::newRow("over 4 GiB") << "big.bin" << big << big;
    QTest::newRow("empty path") << "" << qint64(-1) << qint64(-1);
}

void TestUi::fileSize()
{
    QFETCH(QString, name);
    QFETCH(qint64, size);
    QFETCH(qint64, expected);
    QTemporaryDir dir;
    // An empty name gives an empty path, not the folder's own path.
    const QString path = name.isEmpty() ? QString() : dir.filePath(name);
    if (size >= 0) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(size));
    }
    QCOMPARE(ui::GetFileSizeOf(path), expected);
}

void TestUi::fileTime_data()
{
    QTest::addColumn<QDateTime>("written");
    QTest::addColumn<int>("which");
    QTest::addColumn<QDateTime>("expected");
    // which picks 0 creation, 1 access, 2 write. Times come back at two-second precision rounded
    // down: 05:06:07.450 gives 05:06:06 and an even second stays. Times before 1980 and a which of
    // 3 give an invalid QDateTime.
    const QDate day(2021, 3, 4);
    QTest::newRow("write, odd second")
        << QDateTime(day, QTime(5, 6, 7, 450)) << 2 << QDateTime(day, QTime(5, 6, 6));
    QTest::newRow("write, even second")
        << QDateTime(day, QTime(23, 59, 58)) << 2 << QDateTime(day, QTime(23, 59, 58));
    QTest::newRow("access") << QDateTime(day, QTime(10, 0, 1)) << 1
                            << QDateTime(day, QTime(10, 0, 0));
    QTest::newRow("before 1980") << QDateTime(QDate(1975, 6, 1), QTime(12, 0)) << 2
                                 << QDateTime();
    QTest::newRow("unknown which") << QDateTime(day, QTime(5, 6, 7)) << 3 << QDateTime();
}

void TestUi::fileTime()
{
    QFETCH(QDateTime, written);
    QFETCH(int, which);
    QFETCH(QDateTime, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("照片.jpg"));
    writeFile(path, "x");
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Modification and access times are both set to the row's value; the file is closed at the
        // end of the block before the times are read back.
        QVERIFY(f.setFileTime(written, QFileDevice::FileModificationTime));
        QVERIFY(f.setFileTime(written, QFileDevice::FileAccessTime));
    }
    QCOMPARE(ui::GetFileTimeOf(path, which), expected);
    // For write time the dedicated getter must agree with which = 2.
    if (which == 2)
        QCOMPARE(ui::GetFileWriteTimeOf(path), expected);

    // Creation time: a real time, never after the file's first write (now).
    const QDateTime created = ui::GetFileTimeOf(path, 0);
    QVERIFY(created.isValid());
    QVERIFY(created <= QDateTime::currentDateTime());
    // Creation time is also on an even second.
    QCOMPARE(created.time().second() % 2, 0);

    // A folder and a missing file both give an invalid time.
    QVERIFY(!ui::GetFileTimeOf(dir.path(), 2).isValid());  // a folder
    QVERIFY(!ui::GetFileTimeOf(dir.filePath(QStringLiteral("none.jpg")), 2).isValid());
}

void TestUi::systemDir()
{
    // The system folder is "system" under FOTARIX_HOME, with no trailing slash, and exists after
    // the call.
    const QString dir = ui::GetSystemDir();
    QCOMPARE(dir, m_home.path() + QStringLiteral("/system"));
    QVERIFY(QFileInfo(dir).isDir());
}

void TestUi::rightText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    // Counts are in characters, not UTF-16 units: a character outside the basic plane counts as
    // one and its surrogate pair is never split. A count of zero or less gives empty text; a count
    // past the length gives the whole text.
    QTest::newRow("chinese") << "照片库文件" << 3 << "库文件";
    QTest::newRow("whole") << "照片库文件" << 5 << "照片库文件";
    QTest::newRow("more than length") << "abc" << 10 << "abc";
    QTest::newRow("zero") << "abc" << 0 << "";
    QTest::newRow("negative") << "abc" << -2 << "";
    QTest::newRow("empty") << "" << 3 << "";
    QTest::newRow("outside the basic plane") << "a\U0001F600b" << 2 << "\U0001F600b";
    QTest::newRow("rare ideograph") << "\U00020000\U00020001" << 1 << "\U00020001";
}

void TestUi::rightText()
{
    QFETCH(QString, text);
    QFETCH(int, count);
    QFETCH(QString, expected);
    QCOMPARE(ui::RightText(text, count), expected);
}

void TestUi::formatSizeKB_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("expected");
    // Bytes are divided by 1000 and truncated (1999 gives 1), but 1 to 999 bytes give 1KB rather
    // than 0, 0 gives 0KB and -1 gives empty text. Only the last three digits are set off with a
    // comma: 1234567890 gives 1234567, written 1234,567KB.
    QTest::newRow("1000") << qint64(1000) << "1KB";
    QTest::newRow("1999") << qint64(1999) << "1KB";
    QTest::newRow("999999") << qint64(999999) << "999KB";
    QTest::newRow("1000000") << qint64(1000000) << "1,000KB";
    QTest::newRow("12345678") << qint64(12345678) << "12,345KB";
    QTest::newRow("1234567890") << qint64(1234567890) << "1234,567KB";
    QTest::newRow("6 GB") << qint64(6000000000) << "6000,000KB";
    QTest::newRow("0") << qint64(0) << "0KB";
    QTest::newRow("1") << qint64(1) << "1KB";
    QTest::newRow("999") << qint64(999) << "1KB";
    QTest::newRow("missing") << qint64(-1) << "";
}

void TestUi::formatSizeKB()
{
    QFETCH(qint64, size);
    QFETCH(QString, expected);
    QCOMPARE(ui::FormatSizeKB(size), expected);
}

void TestUi::browseForFolder_data()
{
    // A missing start folder falls back to the root. In the row without a root the folder exists,
    // so no fallback is needed.
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<bool>("withRoot");
    QTest::addColumn<bool>("pick");
    QTest::newRow("existing folder, picked") << true << true << true;
    QTest::newRow("missing folder, starts at root") << false << true << true;
    QTest::newRow("missing folder, cancelled") << false << true << false;
    QTest::newRow("existing folder, cancelled") << true << false << false;
}

void TestUi::browseForFolder()
{
    QFETCH(bool, folderExists);
    QFETCH(bool, withRoot);
    QFETCH(bool, pick);
    QTemporaryDir root;
    const QString existing = root.filePath(QStringLiteral("旅行"));
    QVERIFY(QDir().mkpath(existing));
    const QString chosen = root.filePath(QStringLiteral("导出"));
    QVERIFY(QDir().mkpath(chosen));

    // The responder answers the one folder request in place of a real picker and records what was
    // asked.
    QList<ui::dialogs::Request> asked;
    ui::dialogs::setResponder([&](const ui::dialogs::Request& r) {
        asked << r;
        ui::dialogs::Answer a;
        a.accepted = pick;
        a.text = pick ? chosen : QString();
        return a;
    });
    // folder goes both ways: it gives the start folder and receives the choice.
    QString folder = folderExists ? existing : root.filePath(QStringLiteral("不存在"));
    const QString rootArg = withRoot ? root.path() : QString();
    const bool ok = ui::BrowseForFolder(QStringLiteral("请选择导出目录"), rootArg, folder);

    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().kind, ui::dialogs::Kind::Folder);
    QCOMPARE(asked.first().text, QStringLiteral("请选择导出目录"));
    QCOMPARE(asked.first().initial, folderExists ? existing : root.path());
    QCOMPARE(ok, pick);
    // On cancel an existing start folder is kept, but a missing one is cleared to empty.
    if (pick)
        QCOMPARE(folder, chosen);
    else
        QCOMPARE(folder, folderExists ? existing : QString());
}

// ---- the Enter rule ----

void TestUi::enterRule()
{
    SampleDialog dlg;
    // TFrmBase gives a 12-pixel SimSun font and centres the dialog horizontally on the work area.
    QCOMPARE(dlg.font().pixelSize(), 12);
    QVERIFY(dlg.font().families().contains(QStringLiteral("SimSun")));
    QSignalSpy clicks(dlg.button, &QPushButton::clicked);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(dlg.frameGeometry().center().x(), workArea().center().x());

    // A single-line field: on to the next field; the button is not pressed.
    dlg.first->setFocus();
    QTRY_VERIFY(dlg.first->hasFocus());
    QTest::keyClick(dlg.first, Qt::Key_Return);
    QVERIFY(dlg.second->hasFocus());
    // Keypad Enter acts the same as Return.
    QTest::keyClick(dlg.second, Qt::Key_Enter, Qt::KeypadModifier);
    QVERIFY(dlg.memo->hasFocus());
    QCOMPARE(clicks.count(), 0);
    QVERIFY(dlg.isVisible());

    // A memo breaks the line.
    QTest::keyClicks(dlg.memo, QStringLiteral("ab"));
    QTest::keyClick(dlg.memo, Qt::Key_Return);
    QTest::keyClicks(dlg.memo, QStringLiteral("c"));
    QCOMPARE(dlg.memo->toPlainText(), QStringLiteral("ab\nc"));
    QVERIFY(dlg.memo->hasFocus());

    // A grid swallows it.
    dlg.grid->setFocus();
    QTRY_VERIFY(dlg.grid->hasFocus());
    QTest::keyClick(dlg.grid, Qt::Key_Return);
    QVERIFY(dlg.grid->hasFocus());
    QCOMPARE(clicks.count(), 0);

    // Other keys pass unchanged.
    dlg.first->setFocus();
    QTest::keyClicks(dlg.first, QStringLiteral("x"));
    QCOMPARE(dlg.first->text(), QStringLiteral("x"));
    QVERIFY(dlg.first->hasFocus());

    // A focused button is pressed.
    dlg.button->setFocus();
    // The press reaches the focused button itself, giving one click.
    QTest::keyClick(dlg.button, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
}

void TestUi::enterGoesToDefaultButton()
{
    SampleDialog dlg;
    // With a default button set, Return in a single-line field clicks it and focus stays in the
    // field, instead of moving on as in enterRule.
    dlg.button->setDefault(true);
    QSignalSpy clicks(dlg.button, &QPushButton::clicked);
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.first->setFocus();
    QTRY_VERIFY(dlg.first->hasFocus());
    QTest::keyClick(dlg.first, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
    QVERIFY(dlg.first->hasFocus());
    // The memo still keeps its Enter.
    dlg.memo->setFocus();
    QTest::keyClick(dlg.memo, Qt::Key_Return);
    // The memo takes the line break, and the default button gets no further click.
    QCOMPARE(dlg.memo->toPlainText(), QStringLiteral("\n"));
    QCOMPARE(clicks.count(), 1);
}

// ---- program paths and the dialog facade ----

void TestUi::programPaths()
{
    QTemporaryDir program;
    QTemporaryDir data;
    // Both variables are saved and put back at the end, because this test unsets or changes them.
    const QByteArray savedHome = qgetenv("FOTARIX_HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));

    // With FOTARIX_HOME set, home is that folder with a trailing slash, and settings live in
    // fotarix.ini there.
    QCOMPARE(ui::paths::homeDir(), m_home.path() + u'/');
    QCOMPARE(ui::paths::settingsFile(), m_home.path() + QStringLiteral("/fotarix.ini"));

    qunsetenv("FOTARIX_HOME");
    ui::paths::setProgramDir(program.path());
    QCOMPARE(ui::paths::programDir(), program.path() + u'/');
    // A writable program folder is not a home by itself; the portable marker makes it one.
    QCOMPARE(ui::paths::homeDir(), data.path() + QStringLiteral("/Fotarix/"));
    QFile marker(program.filePath(QLatin1String(ui::paths::kPortableMarker)));
    QVERIFY(marker.open(QIODevice::WriteOnly));
    marker.close();
    QCOMPARE(ui::paths::homeDir(), program.path() + u'/');

    // A program folder that does not exist, with no marker, falls back to Fotarix under
    // XDG_DATA_HOME, and that folder is created.
    ui::paths::setProgramDir(program.filePath(QStringLiteral("gone")));
    QCOMPARE(ui::paths::homeDir(), data.path() + QStringLiteral("/Fotarix/"));
    QVERIFY(QFileInfo(data.path() + QStringLiteral("/Fotarix")).isDir());

    // An empty program folder resets to the application's own directory.
    ui::paths::setProgramDir(QString());
    QCOMPARE(ui::paths::programDir(), QCoreApplication::applicationDirPath() + u'/');
    qputenv("FOTARIX_HOME", savedHome);
    if (savedData.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", savedData);
}

void TestUi::dialogFacade()
{
    // No responder is set at the start, because cleanup removed any earlier one.
    QVERIFY(!ui::dialogs::hasResponder());
    QList<ui::dialogs::Request> asked;
    QMessageBox::StandardButton press = QMessageBox::Yes;
    bool accept = true;
    // The responder records each request and answers from the current press and accept values, so
    // the test steers the answers by changing them.
    ui::dialogs::setResponder([&](const ui::dialogs::Request& r) {
        asked << r;
        ui::dialogs::Answer a;
        a.button = press;
        a.accepted = accept;
        a.text = QStringLiteral("新相册");
        return a;
    });
    QVERIFY(ui::dialogs::hasResponder());

    // askYesNo sets no default button and askYesNoDestructive makes No the default. Both ask
    // Yes/No and give true for Yes, false for No.
    QVERIFY(ui::dialogs::askYesNo(nullptr, QStringLiteral("确实要删除吗？")));
    QCOMPARE(asked.last().defaultButton, QMessageBox::NoButton);
    QVERIFY(ui::dialogs::askYesNoDestructive(nullptr, QStringLiteral("确实要删除吗？")));
    QCOMPARE(asked.last().defaultButton, QMessageBox::No);
    QCOMPARE(asked.last().buttons, QMessageBox::Yes | QMessageBox::No);
    QVERIFY(ui::dialogs::askYesNo(nullptr, QStringLiteral("确实要删除吗？")));
    QCOMPARE(asked.last().kind, ui::dialogs::Kind::MessageBox);
    QCOMPARE(asked.last().title, QStringLiteral("提示信息"));
    QCOMPARE(asked.last().text, QStringLiteral("确实要删除吗？"));
    QCOMPARE(asked.last().icon, QMessageBox::Information);
    QCOMPARE(asked.last().buttons, QMessageBox::Yes | QMessageBox::No);
    press = QMessageBox::No;
    QVERIFY(!ui::dialogs::askYesNo(nullptr, QStringLiteral("确实要删除吗？")));

    // warn uses the Warning icon with an OK button alone.
    ui::dialogs::warn(nullptr, QStringLiteral("不能删除"));
    QCOMPARE(asked.last().icon, QMessageBox::Warning);
    QCOMPARE(asked.last().buttons, QMessageBox::StandardButtons(QMessageBox::Ok));

    // inputText passes value as the initial text and, when accepted, replaces it with the answer's
    // text. When rejected it returns false and leaves value unchanged.
    QString value = QStringLiteral("旧名");
    QVERIFY(ui::dialogs::inputText(nullptr, QStringLiteral("改名"), QStringLiteral("名称"), value));
    QCOMPARE(asked.last().initial, QStringLiteral("旧名"));
    QCOMPARE(value, QStringLiteral("新相册"));
    accept = false;
    value = QStringLiteral("旧名");
    QVERIFY(!ui::dialogs::inputText(nullptr, QStringLiteral("改名"), QStringLiteral("名称"), value));
    QCOMPARE(value, QStringLiteral("旧名"));
    // With accepted false, the file pickers give empty results even though the answer carries
    // text.
    QVERIFY(ui::dialogs::saveFile(nullptr, QString(), QString(), QString()).isEmpty());
    QVERIFY(ui::dialogs::openFiles(nullptr, QString(), QString(), QString()).isEmpty());

    ui::dialogs::setResponder({});
    QVERIFY(!ui::dialogs::hasResponder());
}

// A real file dialog of the facade, made to match patterns case-sensitively as desktop file
// dialogs do, lists camera files with upper-case extensions; the filter list shows the names
// the program gave its entries.
void TestUi::fileFiltersMatchEitherCase()
{
    QTemporaryDir dir;
    // Three JPEG names in mixed case, a PNG with a mixed-case extension and a text file; jpegs
    // lists, sorted, what the JPEG filter should show.
    for (const char* name : {"IMG_0001.JPG", "DSC0001.JPEG", "a.jpg", "b.Png", "notes.txt"})
        writeFile(dir.filePath(QLatin1String(name)), "x");
    const QString filter = QStringLiteral(
        "JPEG Bitmap (JPG;JPEG;JPE) (*.jpg *.jpeg *.jpe);;Portable Network Graphics (PNG) (*.png)");
    const QStringList jpegs{"DSC0001.JPEG", "IMG_0001.JPG", "a.jpg"};

    QStringList listed;
    QStringList entries;
    // openFiles blocks in a modal dialog, so a 10 ms timer polls from inside its event loop,
    // inspects the dialog, then rejects it.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        // activeModalWidget finds the dialog only once it is shown; until then a tick does
        // nothing.
        auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!fd)
            return;
        // Stopped first, so the handler runs once even though the waits below process events.
        poll.stop();
        auto* model = fd->findChild<QFileSystemModel*>();
        auto* types = fd->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (model && types) {
            auto visible = [&] {
                QStringList names;
                const QModelIndex root = model->index(dir.path());
                for (int i = 0; i < model->rowCount(root); ++i)
                    names << model->index(i, 0, root).data().toString();
                names.sort();
                return names;
            };
            // Listed as Qt's own rule (which ignores case) has it, then matched again with
            // case: the model lays its rows out anew when that is done.
            if (QTest::qWaitFor([&] { return visible() == jpegs; })) {
                // If the upper-case files vanished under case-sensitive matching, listed would
                // lack them and the final compare would fail.
                QSignalSpy relisted(model, &QAbstractItemModel::layoutChanged);
                fd->setFilter(fd->filter() | QDir::CaseSensitive);
                if (relisted.wait())
                    listed = visible();
            }
            for (int i = 0; i < types->count(); ++i)
                entries << types->itemText(i);
        }
        // Rejecting makes openFiles return an empty list.
        fd->reject();
    });
    poll.start();
    QVERIFY(ui::dialogs::openFiles(nullptr, QStringLiteral("添加照片"), dir.path(), filter)
                .isEmpty());
    poll.stop();
    // listed stays empty if the dialog never appeared or a wait timed out, and this compare then
    // fails.
    QCOMPARE(listed, jpegs);
    QCOMPARE(entries, (QStringList{"JPEG Bitmap (JPG;JPEG;JPE)",
                                   "Portable Network Graphics (PNG)"}));
}

// A picker starts where it was last used for its purpose, else in the pictures folder, else
// at home; folders that went away are passed over.
void TestUi::startFolders()
{
    QTemporaryDir base;
    const QString pictures = base.filePath(QStringLiteral("图片"));
    const QString trip = base.filePath(QStringLiteral("旅行"));
    QVERIFY(QDir().mkpath(pictures));
    QVERIFY(QDir().mkpath(trip));
    // A user-dirs.dirs file in XDG_CONFIG_HOME sets the pictures folder the picker falls back to.
    writeFile(base.filePath(QStringLiteral("user-dirs.dirs")),
              "XDG_PICTURES_DIR=\"" + QFile::encodeName(pictures) + "\"\n");
    const QByteArray savedConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base.path()));
    // The settings file is removed, so no folder remembered by earlier tests is found.
    QFile::remove(ui::paths::settingsFile());

    QStringList starts;
    starts << ui::dialogs::startFolder(QStringLiteral("AddPhotos"));
    // The folder of a remembered file is stored; an empty path given afterwards does not overwrite
    // it.
    ui::dialogs::rememberFolder(QStringLiteral("AddPhotos"), trip + QStringLiteral("/IMG_0001.JPG"));
    ui::dialogs::rememberFolder(QStringLiteral("AddPhotos"), QString());
    // Folders are remembered per purpose, so ExportPhoto still starts in the pictures folder.
    starts << ui::dialogs::startFolder(QStringLiteral("AddPhotos"))
           << ui::dialogs::startFolder(QStringLiteral("ExportPhoto"));
    QVERIFY(QDir(trip).removeRecursively());
    // With the remembered folder gone the start is pictures; with pictures gone too, it is home.
    starts << ui::dialogs::startFolder(QStringLiteral("AddPhotos"));
    QVERIFY(QDir(pictures).removeRecursively());
    starts << ui::dialogs::startFolder(QStringLiteral("AddPhotos"));

    // Restored before the compares, because a failing QCOMPARE returns at once and would leave the
    // variable changed.
    if (savedConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", savedConfig);
    QCOMPARE(starts, (QStringList{pictures, trip, pictures, pictures, QDir::homePath()}));
    // The setting survives the folder's removal: it stays under [LastFolders], keyed by purpose.
    QFile ini(ui::paths::settingsFile());
    QVERIFY(ini.open(QIODevice::ReadOnly));
    const QString kept = QString::fromUtf8(ini.readAll());
    QVERIFY2(kept.contains(QStringLiteral("[LastFolders]")) &&
                 kept.contains(QStringLiteral("AddPhotos=") + trip),
             qPrintable(kept));
}

// Enter on a real question box presses its default button: Yes for an ordinary question, No
// where Yes destroys data.
void TestUi::enterAnswersTheDefault_data()
{
    QTest::addColumn<bool>("destructive");
    QTest::addColumn<bool>("answer");
    QTest::newRow("ordinary question") << false << true;
    QTest::newRow("destroys data") << true << false;
}

void TestUi::enterAnswersTheDefault()
{
    QFETCH(bool, destructive);
    QFETCH(bool, answer);
    bool asked = false;
    // The question box runs modally, so as in fileFiltersMatchEitherCase a timer presses Return
    // from inside its event loop.
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        poll.stop();
        asked = true;
        QTest::keyClick(box, Qt::Key_Return);
        if (box->isVisible())
            box->reject();  // Enter pressed nothing; the check below tells
    });
    poll.start();
    const QString text = QStringLiteral("您真的要彻底删除照片【海边】吗？");
    const bool yes = destructive ? ui::dialogs::askYesNoDestructive(nullptr, text)
                                 : ui::dialogs::askYesNo(nullptr, text);
    poll.stop();
    // asked is still false if no box ever appeared.
    QVERIFY(asked);
    QCOMPARE(yes, answer);
}

// Dates read in Chinese whatever the locale's language, unless the locale is a Chinese one.
void TestUi::dateTimeText_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("shown");
    // Every locale, C included, gives year/month/day with a zero-padded 24-hour time: 14:05:09.
    QTest::newRow("C") << QLocale::c() << QStringLiteral("2026/12/12 14:05:09");
    QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                             << QStringLiteral("2026/12/12 14:05:09");
    QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany)
                            << QStringLiteral("2026/12/12 14:05:09");
    QTest::newRow("Chinese") << QLocale(QLocale::Chinese, QLocale::China)
                             << QStringLiteral("2026/12/12 14:05:09");
    QTest::newRow("Chinese, Taiwan") << QLocale(QLocale::Chinese, QLocale::Taiwan)
                                     << QStringLiteral("2026/12/12 14:05:09");
}

void TestUi::dateTimeText()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, shown);
    // The default locale is restored before the compares, because a failing QCOMPARE returns at
    // once and would leave it changed for later tests.
    const QLocale saved;
    QLocale::setDefault(locale);
    const QString text = ui::FormatDateTime(QDateTime(QDate(2026, 12, 12), QTime(14, 5, 9)));
    // An invalid date-time gives empty text.
    const QString invalid = ui::FormatDateTime(QDateTime());
    QLocale::setDefault(saved);
    QCOMPARE(text, shown);
    QCOMPARE(invalid, QString());
}

// QTEST_MAIN creates the application object, a QApplication here since the tests use widgets, and
// runs every test slot of TestUi.
QTEST_MAIN(TestUi)
#include "test_ui.moc"

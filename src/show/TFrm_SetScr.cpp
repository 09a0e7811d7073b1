/*
 * Builds the screen-saver settings dialog and runs it against its own PhotoLibrary, m_scr, which
 * the dialog owns and opens on the file passed to the constructor. FormShow must run before the
 * dialog is shown: it opens that connection, fills the music and picture lists and loads the three
 * options. Picture changes go through TFrm_SelectPic and are written at once by rewritePictures.
 * The options are written only by BtnSaveClick, which then records the program as the desktop's
 * screen saver and registers it with XScreenSaver. The preview starts the program through a
 * replaceable launcher function.
 */
#include "show/TFrm_SetScr.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "show/MusicListPage.h"
#include "show/ScreenSaverLibrary.h"
#include "show/TFrm_SelectPic.h"
#include "show/XScreenSaverRegistration.h"
#include "store/PhotoLibrary.h"
#include "ui/DesktopRegistry.h"
#include "ui/Dialogs.h"
#include "ui/FormWidgets.h"
#include "ui/WaitWindows.h"

namespace show {
namespace {

// The default launcher starts the program without waiting for it, so the preview runs apart from
// this dialog.
bool startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}

// A function-local static holds the current launcher, shared by every dialog of this kind; it
// starts out as startDetached.
TFrm_SetScr::Launcher& launcher() {
    static TFrm_SetScr::Launcher instance = &startDetached;
    return instance;
}

}  // namespace

// A null argument restores the default, so launcher() never holds null and BtnPrivewClick can call
// it without a check.
void TFrm_SetScr::setLauncher(Launcher l) { launcher() = l ? l : &startDetached; }

// m_scr starts unopened; its connection is opened only in FormShow. The music page is still handed
// m_scr->AdoTemp() during construction.
TFrm_SetScr::TFrm_SetScr(store::PhotoLibrary* photos, const QString& libraryFile, QWidget* parent)
    : QDialog(parent), m_photos(photos), m_libraryFile(libraryFile),
      m_scr(std::make_unique<store::PhotoLibrary>()) {
    setObjectName(QStringLiteral("TFrm_SetScr"));
    setWindowTitle(QStringLiteral("晴窗影册屏幕保护设置"));

    auto* heading = ui::label(this, QStringLiteral("晴窗影册屏幕保护 "), "Label1");
    QFont big = heading->font();
    big.setBold(true);
    heading->setFont(big);
    auto* subHeading = ui::label(this, QStringLiteral("屏幕保护参数设置"), "Label2");

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));

    auto* picturePage = new QWidget;
    picturePage->setObjectName(QStringLiteral("TabSheet1"));
    // The run of blanks in the caption reserves room for EdtTime, which is laid over that gap
    // below.
    CheckBox2 = ui::checkBox(picturePage, QStringLiteral("切换时间         秒"), "CheckBox2");
    CheckBox2->setChecked(true);
    // The interval box sits in the blank run of the check box's caption.
    EdtTime = ui::lineEdit(CheckBox2, "EdtTime");
    EdtTime->setToolTip(QStringLiteral("1000毫秒为1秒"));
    {
        const QFontMetrics fm(CheckBox2->font());
        QStyleOptionButton option;
        option.initFrom(CheckBox2);
        // The box starts where the caption's text starts, plus the width of the four characters
        // before the blanks.
        const int textLeft =
            CheckBox2->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, CheckBox2).left();
        const int blank = fm.horizontalAdvance(QStringLiteral("         "));
        const int left = textLeft + fm.horizontalAdvance(QStringLiteral("切换时间"));
        // The width is that of the nine blanks less 4 pixels, but never under 28, so the box stays
        // usable with narrow fonts.
        EdtTime->setGeometry(left + 2, 0, qMax(28, blank - 4), CheckBox2->sizeHint().height());
        // The minimum width covers the text start, the label, the gap and "秒", so a shrinking
        // layout cannot cut off the box or the unit.
        CheckBox2->setMinimumWidth(left + blank + fm.horizontalAdvance(QStringLiteral("秒")) + 4);
    }
    CheckBox1 = ui::checkBox(picturePage, QStringLiteral("随机使用切换效果"), "CheckBox1");
    sbAddPic = ui::button(picturePage, QStringLiteral("照片文件管理"), "sbAddPic");
    sbAddPic->setToolTip(QStringLiteral("可以从晴窗影册的照片库或文件系统中增加图片"));
    ListView2 = new QTreeWidget(picturePage);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    TFrm_SelectPic::setupPictureList(ListView2, QStringLiteral("照片说明"));
    auto* options = new QHBoxLayout;
    options->addWidget(CheckBox2);
    options->addSpacing(16);
    options->addWidget(CheckBox1);
    options->addStretch();
    options->addWidget(sbAddPic);
    auto* pictureLayout = new QVBoxLayout(picturePage);
    pictureLayout->addLayout(options);
    pictureLayout->addWidget(ListView2, 1);
    PageControl1->addTab(picturePage, QStringLiteral(" 照片库设置 "));

    auto* musicPage = new QWidget;
    musicPage->setObjectName(QStringLiteral("TabSheet2"));
    // The music page works on the same screen-saver library as the picture list, through its
    // temporary query.
    m_music = new MusicListPage(m_scr->AdoTemp(), musicPage, MusicListPage::Storage::Content);
    CheckBox3 = ui::checkBox(musicPage, QStringLiteral("是否循环播放"), "CheckBox3");
    auto* musicLayout = new QVBoxLayout(musicPage);
    musicLayout->addWidget(m_music, 1);
    musicLayout->addWidget(CheckBox3);
    PageControl1->addTab(musicPage, QStringLiteral(" 背景音乐设置 "));

    BtnPrivew = ui::button(this, QStringLiteral("预览(&P)"), "BtnPrivew");
    BtnSave = ui::button(this, QStringLiteral("确定(&S)"), "BtnSave");
    BtnCancel = ui::button(this, QStringLiteral("取消(&C)"), "BtnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BtnPrivew);
    buttons->addStretch();
    buttons->addWidget(BtnSave);
    buttons->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(subHeading);
    layout->addWidget(PageControl1, 1);
    layout->addLayout(buttons);
    resize(560, 440);

    // The interval box is always on: a click only ticks it again.
    connect(CheckBox2, &QCheckBox::clicked, this, [this] { CheckBox2->setChecked(true); });
    connect(sbAddPic, &QPushButton::clicked, this, &TFrm_SetScr::sbAddPicClick);
    connect(BtnSave, &QPushButton::clicked, this, &TFrm_SetScr::BtnSaveClick);
    connect(BtnPrivew, &QPushButton::clicked, this, &TFrm_SetScr::BtnPrivewClick);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// The player is closed both here and in closeEvent, so the music stops whether the window is
// closed or the dialog is destroyed after accept or reject.
TFrm_SetScr::~TFrm_SetScr() { m_music->closePlayer(); }

void TFrm_SetScr::FormShow() {
    PageControl1->setCurrentIndex(0);
    db::Connection& conn = m_scr->AdoConn();
    // Closing first lets FormShow run again on the same dialog without leaving a stale connection
    // open.
    conn.close();
    // The connection string is the read-write prefix with the library file path appended.
    conn.setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + m_libraryFile);
    conn.open();
    // The screen saver's tables are created only on a writable connection; on a read-only one
    // fillPictureList finds no ScrFiles table and leaves the list empty.
    if (!conn.readOnly()) ensureScrFiles(*m_scr);
    m_music->fillMusicList();
    fillPictureList();
    const QString interval = m_scr->ReadParameter(QString::fromUtf8(kIntervalKey));
    // A missing or empty interval shows as 3, the same default that BtnSaveClick writes back.
    EdtTime->setText(interval.isEmpty() ? QStringLiteral("3") : interval);
    // Each option is on unless its stored value is exactly "False", so a parameter that was never
    // written reads as on.
    CheckBox1->setChecked(m_scr->ReadParameter(QString::fromUtf8(kRandomEffectsKey)) != u"False");
    CheckBox3->setChecked(m_scr->ReadParameter(QString::fromUtf8(kLoopMusicKey)) != u"False");
}

void TFrm_SetScr::fillPictureList() {
    // Clearing first keeps repeated calls from duplicating rows.
    ListView2->clear();
    if (!m_scr->TableExists(QStringLiteral("ScrFiles"))) return;
    for (const PictureEntry& e : readPictures(*m_scr)) ListView2->addTopLevelItem(TFrm_SelectPic::itemOf(e));
}

void TFrm_SetScr::showError(const QString& message) {
    ui::dialogs::message(this, QStringLiteral("提示信息"), message, QMessageBox::Critical);
}

void TFrm_SetScr::sbAddPicClick() {
    try {
        TFrm_SelectPic select(m_photos, *m_scr, this);
        // The selection dialog is seeded from the stored pictures rather than from ListView2, so
        // it always starts from what the library holds.
        select.setChosen(readPictures(*m_scr));
        if (select.exec() != QDialog::Accepted) return;
        ui::ShowWaitWindow(QStringLiteral("1"), QStringLiteral("系统正在对图片文件进行压缩处理......"), 0);
        // Lets the wait window paint before the rewrite, which can take a while.
        QCoreApplication::processEvents();
        QList<PictureEntry> entries = select.chosen();
        // The inner handler closes the wait window for any exception and rethrows it. Only
        // db::DbError is caught by the outer handler and shown; other exceptions leave this
        // method.
        try {
            rewritePictures(*m_scr, entries, m_photos);
        } catch (...) {
            ui::CloseWaitWindow();
            throw;
        }
        // The list is rebuilt only after rewritePictures succeeds, so after a failure it still
        // shows the previous pictures.
        ListView2->clear();
        for (const PictureEntry& e : entries) ListView2->addTopLevelItem(TFrm_SelectPic::itemOf(e));
        ui::CloseWaitWindow();
    } catch (const db::DbError& e) {
        showError(e.message());
    }
}

void TFrm_SetScr::BtnSaveClick() {
    // The interval is trimmed, and an empty box stores 3. Any other text is stored as typed.
    const QString interval = EdtTime->text().trimmed();
    try {
        m_scr->WriteParameter(QString::fromUtf8(kIntervalKey), interval.isEmpty() ? QStringLiteral("3") : interval);
        m_scr->WriteParameter(QString::fromUtf8(kRandomEffectsKey),
                              CheckBox1->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
        m_scr->WriteParameter(QString::fromUtf8(kLoopMusicKey),
                              CheckBox3->isChecked() ? QStringLiteral("True") : QStringLiteral("False"));
    } catch (const db::DbError& e) {
        showError(e.message());
        // A database error leaves the dialog open and skips registration entirely.
        return;
    }
    // The installed program under its real name: this system knows no short names.
    const QString program = screenSaverProgram();
    // A failure to record the desktop value only warns; registration still goes ahead.
    if (!ui::writeDesktopValue(QStringLiteral("SCRNSAVE.EXE"), program))
        ui::dialogs::warn(this, QStringLiteral("无法保存屏幕保护设置（%1）。").arg(ui::desktopRegistryFile()));
    // Added and AlreadyPresent pass silently. NoConfig explains how to start the program by hand
    // with "/S", and Failed warns. None of them stops the dialog from being accepted.
    switch (registerWithXScreenSaver(program, xscreensaverConfigFile())) {
        case XssResult::Added:
        case XssResult::AlreadyPresent:
            break;
        case XssResult::NoConfig:
            ui::dialogs::inform(this, QStringLiteral("没有找到屏幕保护服务（XScreenSaver）的设置文件“%1”，"
                                                     "屏幕保护程序没有登记到系统中。\n"
                                                     "您仍然可以用命令“%2 /S”运行它。")
                                          .arg(xscreensaverConfigFile(), program));
            break;
        case XssResult::Failed:
            ui::dialogs::warn(this, QStringLiteral("无法修改屏幕保护服务的设置文件“%1”，"
                                                   "屏幕保护程序没有登记到系统中。")
                                        .arg(xscreensaverConfigFile()));
            break;
    }
    accept();
}

void TFrm_SetScr::BtnPrivewClick() {
    // The preview passes "/S" through the current launcher and warns when it reports that nothing
    // started.
    if (!launcher()(screenSaverProgram(), {QStringLiteral("/S")}))
        ui::dialogs::warn(this, QStringLiteral("无法启动屏幕保护程序“%1”。").arg(screenSaverProgram()));
}

void TFrm_SetScr::closeEvent(QCloseEvent* event) {
    // The player is closed before the base class handles the event, so music never outlives the
    // window.
    m_music->closePlayer();
    QDialog::closeEvent(event);
}

}  // namespace show

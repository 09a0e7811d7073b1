/*
 * Shows the library's music rows in a list and drives a MusicPlayer over the chosen entry. fill
 * reads the rows through readMusicRows on the shared scratch query. Adding and deleting first
 * check that the connection is writable, then call the MusicRows functions and refill the list.
 * With Content storage, playing goes through playableFile, which extracts the stored bytes once
 * and caches the path in a hidden tempfile column; with Reference storage, selecting a row also
 * hands its file to the player. The pause button's caption follows play and pause, and player
 * failures arrive queued and are shown in a message box.
 */
#include "show/MusicListPage.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/media/MusicPlayer.h"
#include "show/MusicRows.h"
#include "ui/Dialogs.h"
#include "ui/FormWidgets.h"
#include "ui/WaitWindows.h"

namespace show {
namespace {

const QString kOpenTitle = QStringLiteral("选择音乐文件");
const QString kOpenFilter = QStringLiteral(
    "所有支持的音频文件 (*.mp3 *.wma *.wav *.mid *.RMI);;MP3 文件 (*.mp3);;WMA 文件 (*.wma);;"
    "MIDI文件 (*.mid *.midi);;RMI文件 (*.RMI)");
const QString kPause = QStringLiteral("暂停");
const QString kResume = QStringLiteral("继续");

enum Column { ColTitle = 0, ColFile = 1, ColId = 2, ColTempFile = 3 };

}  // namespace

MusicListPage::MusicListPage(db::Query& scratch, QWidget* parent, Storage storage)
    : QWidget(parent), m_scratch(scratch), m_storage(storage) {
    // This flag chooses the extra hidden column, the tooltips, the selection hook and extraction
    // on play.
    const bool content = storage == Storage::Content;
    setObjectName(QStringLiteral("MusicListPage"));

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    QStringList headers{QStringLiteral("标题"), QStringLiteral("文件名"), QStringLiteral("id")};
    if (content) headers << QStringLiteral("tempfile");
    ListView1->setColumnCount(headers.size());
    ListView1->setHeaderLabels(headers);
    ListView1->setRootIsDecorated(false);
    ListView1->setItemsExpandable(false);
    ListView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->setStretchLastSection(false);
    // A minimum section size of 1 lets the id column below be one pixel wide, so each row keeps
    // its id while it stays practically invisible.
    ListView1->header()->setMinimumSectionSize(1);
    ListView1->setColumnWidth(ColTitle, 120);
    ListView1->setColumnWidth(ColFile, 260);
    ListView1->setColumnWidth(ColId, 1);
    if (content) {
        ListView1->setColumnHidden(ColTempFile, true);
        ListView1->setToolTip(QStringLiteral("由于文件是存储在屏幕保护中，所以尽量选择比较小的文件"));
    }

    sbAdd = ui::button(this, QStringLiteral("增加音乐文件"), "sbAdd");
    sbDel = ui::button(this, QStringLiteral("删除音乐文件"), "sbDel");
    sbPlay = ui::button(this, QStringLiteral("播放"), "sbPlay");
    sbPasue = ui::button(this, kPause, "sbPasue");
    sbStop = ui::button(this, QStringLiteral("停止"), "sbStop");
    if (content) {
        sbAdd->setToolTip(QStringLiteral("支持常见的音乐文件，推荐采用比较小的音乐文件"));
        sbDel->setToolTip(QStringLiteral("删除音乐文件"));
    }
    Label3 = ui::label(this, QStringLiteral("双击音乐文件，可以试听音乐文件效果"), "Label3");

    MediaPlayer1 = new media::MusicPlayer(this);
    MediaPlayer1->setObjectName(QStringLiteral("MediaPlayer1"));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(sbAdd);
    buttons->addWidget(sbDel);
    buttons->addStretch();
    buttons->addWidget(sbPlay);
    buttons->addWidget(sbPasue);
    buttons->addWidget(sbStop);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListView1, 1);
    layout->addLayout(buttons);
    layout->addWidget(Label3);

    connect(sbAdd, &QPushButton::clicked, this, &MusicListPage::sbAddClick);
    connect(sbDel, &QPushButton::clicked, this, &MusicListPage::sbDelClick);
    connect(sbPlay, &QPushButton::clicked, this, &MusicListPage::sbPlayClick);
    connect(sbPasue, &QPushButton::clicked, this, &MusicListPage::sbPasueClick);
    connect(sbStop, &QPushButton::clicked, this, &MusicListPage::sbStopClick);
    // The selection hook is connected only for Reference storage, so stored entries reach the
    // player only through sbPlayClick and its extraction.
    if (!content)
        connect(ListView1, &QTreeWidget::itemSelectionChanged, this,
                &MusicListPage::ListView1SelectItem);
    // A double-click runs the same slot as the Play button.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &MusicListPage::sbPlayClick);
    // Queued: the message box must not run inside the back end's own notification.
    connect(MediaPlayer1, &media::MusicPlayer::failed, this, &MusicListPage::MediaPlayer1Failed,
            Qt::QueuedConnection);
}

MusicListPage::~MusicListPage() = default;

void MusicListPage::fillMusicList() { fill(true); }

void MusicListPage::fill(bool reportErrors) {
    // The list is cleared first and items are added only after every row has been read, so a
    // failed read leaves the list empty.
    ListView1->clear();
    try {
        const QList<MusicRow> rows = readMusicRows(m_scratch);
        QList<QTreeWidgetItem*> items;
        items.reserve(rows.size());
        for (const MusicRow& row : rows)
            items.append(new QTreeWidgetItem(QStringList{row.title, row.fileName, row.id}));
        ListView1->addTopLevelItems(items);
    } catch (const db::DbError& e) {
        if (reportErrors) showDbError(e.message());
    }
}

void MusicListPage::closePlayer() {
    MediaPlayer1->close();
}

bool MusicListPage::requireWritable() {
    const db::Connection* conn = m_scratch.connection();
    // A missing connection counts as not writable, so the user gets the warning and nothing is
    // changed.
    if (conn && !conn->readOnly()) return true;
    ui::dialogs::warn(this, QStringLiteral("当前照片库是以只读方式打开的，不能进行修改！"));
    return false;
}

void MusicListPage::showDbError(const QString& message) {
    ui::dialogs::message(this, QStringLiteral("提示信息"), message, QMessageBox::Critical);
}

void MusicListPage::sbAddClick() {
    if (!requireWritable()) return;
    const QStringList files = ui::dialogs::openFiles(this, kOpenTitle, QString(), kOpenFilter);
    if (files.isEmpty()) return;
    const bool content = m_storage == Storage::Content;
    // The wait window is shown only for Content storage, where each file's bytes are loaded into
    // its row.
    if (content) ui::ShowWaitWindow(QStringLiteral("1"), QStringLiteral("系统正在对音乐文件进行压缩处理......"), 0);
    try {
        // The ScrFiles table is created the first time music is added to a library without it.
        if (!hasScrFiles(*m_scratch.connection()))
            m_scratch.connection()->execute(QString::fromLatin1(kCreateScrFiles));
        addMusicFiles(m_scratch, files, content);
    } catch (const db::DbError& e) {
        // The wait window is closed before the error box and the refill.
        ui::CloseWaitWindow();
        showDbError(e.message());
        // Rows posted before the failure stay; show them, without telling the error twice.
        fill(false);
        return;
    }
    // On success the refill reports its own errors, and the wait window closes only after it.
    fillMusicList();
    ui::CloseWaitWindow();
}

void MusicListPage::sbDelClick() {
    QTreeWidgetItem* item = ListView1->currentItem();
    // The current item can exist without being selected, so both conditions are required before
    // anything is deleted.
    if (!item || !item->isSelected()) return;
    if (!requireWritable()) return;
    // The file name appears only in the confirmation text; the row is deleted by its id.
    const QString fileName = item->text(ColFile);
    const auto answer = ui::dialogs::message(
        this, QStringLiteral("是否删除"),
        QStringLiteral("您真的要删除") + fileName + QStringLiteral("吗？"), QMessageBox::Warning,
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes) return;
    try {
        // deleteMusicRow does nothing for an id that is not all digits, and the list is still
        // refilled.
        deleteMusicRow(m_scratch, item->text(ColId));
    } catch (const db::DbError& e) {
        showDbError(e.message());
        return;
    }
    fillMusicList();
}

void MusicListPage::ListView1SelectItem() {
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item || !item->isSelected()) return;
    const QString fileName = item->text(ColFile);
    // Only an existing file is set; the player is not opened here, only sbPlayClick opens it.
    if (QFileInfo::exists(fileName)) MediaPlayer1->setFileName(fileName);
}

void MusicListPage::sbPlayClick() {
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item || !item->isSelected()) return;
    const QString fileName = playableFile(item);
    // playableFile answers empty when extraction failed or found no row, and an empty path is not
    // a file, so nothing plays.
    if (!QFileInfo(fileName).isFile()) return;  // a missing file is skipped silently
    // An open player is closed before the new file is set, then opened, rewound to 0 and started,
    // so playing always restarts from the beginning.
    if (MediaPlayer1->isOpen()) MediaPlayer1->close();
    MediaPlayer1->setFileName(fileName);
    MediaPlayer1->open();
    MediaPlayer1->setPosition(0);
    MediaPlayer1->play();
    // A new track plays, so the button offers to pause it again.
    sbPasue->setText(kPause);
}

// The file to play: the entry's own file, or for stored music its bytes extracted once.
QString MusicListPage::playableFile(QTreeWidgetItem* item) {
    // Reference rows play the path as stored, with no extraction.
    if (m_storage == Storage::Reference) return item->text(ColFile);
    // A path cached by an earlier extraction is reused without touching the database.
    if (!item->text(ColTempFile).isEmpty()) return item->text(ColTempFile);
    ui::ShowWaitWindow(QStringLiteral("1"), QStringLiteral("系统正在对音乐文件进行解压缩处理......"), 0);
    QString extracted;
    try {
        extracted = extractMusicRow(m_scratch, item->text(ColId));
    } catch (const db::DbError& e) {
        ui::CloseWaitWindow();
        showDbError(e.message());
        return {};
    }
    ui::CloseWaitWindow();
    // The extracted path is kept in the row until the list is refilled.
    item->setText(ColTempFile, extracted);
    return extracted;
}

void MusicListPage::sbPasueClick() {
    // Only the Playing and Paused modes change anything; in any other mode the button does
    // nothing.
    switch (MediaPlayer1->mode()) {
        case media::MusicPlayer::Mode::Playing:
            MediaPlayer1->pause();
            sbPasue->setText(kResume);
            break;
        case media::MusicPlayer::Mode::Paused:
            MediaPlayer1->resume();
            sbPasue->setText(kPause);
            break;
        default:
            break;
    }
}

void MusicListPage::sbStopClick() {
    MediaPlayer1->stop();
    // Only Content storage resets the caption; with Reference storage it keeps whatever text it
    // had before stop.
    if (m_storage == Storage::Content) sbPasue->setText(kPause);
}

// This runs through the queued connection, so it happens after the player's failure notification
// has returned.
void MusicListPage::MediaPlayer1Failed(const QString& fileName, const QString& reason) {
    ui::dialogs::message(this, QStringLiteral("提示信息"),
                         QStringLiteral("无法播放音乐文件“") + fileName +
                             QStringLiteral("”：") + reason,
                         QMessageBox::Warning);
}

}  // namespace show

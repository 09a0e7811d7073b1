/*
 * A dialog for choosing the screen saver's pictures from albums of the photo library or from
 * folders. TTreeMaker builds the album tree from the Album table; selecting an album fills
 * ListView1 with its photos, and ListView2 holds the chosen entries. setChosen loads ListView2 and
 * chosen reads it back. Each row carries the fields of a PictureEntry in hidden columns and its
 * origin in a data role, so itemOf and entryOf convert between rows and entries without loss.
 * Previews extract a row's bytes only when needed and cache the path in the row; Save and Cancel
 * only accept or reject, and the dialog writes nothing to either library.
 */
#include "show/TFrm_SelectPic.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "albums/AlbumIcons.h"
#include "albums/TTreeMaker.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/image/ImageIo.h"
#include "store/PhotoLibrary.h"
#include "ui/Dialogs.h"
#include "ui/FormWidgets.h"
#include "ui/WaitWindows.h"

namespace show {
namespace {

// Only caption and remark are shown; file name, id and the extracted path ride along in hidden
// columns.
enum Column { ColCaption = 0, ColRemark, ColFileName, ColId, ColExtracted };
// The origin is stored as an int in this role on the caption column, and entryOf casts it back.
constexpr int kOriginRole = Qt::UserRole + 1;

const QString kShowing = QStringLiteral("系统正在显示照片文件......");

QLabel* preview(QWidget* parent, const char* name) {
    auto* view = new QLabel(parent);
    view->setObjectName(QString::fromLatin1(name));
    // The fixed preview size is also the size decodeForDisplay scales to in showPicture.
    view->setFixedSize(200, 150);
    view->setAlignment(Qt::AlignCenter);
    view->setFrameShape(QFrame::StyledPanel);
    return view;
}

}  // namespace

void TFrm_SelectPic::setupPictureList(QTreeWidget* list, const QString& secondCaption) {
    list->setColumnCount(5);
    list->setHeaderLabels({QStringLiteral("照片名称"), secondCaption, QStringLiteral("file_name"),
                           QStringLiteral("id"), QStringLiteral("tempfileName")});
    // Hides columns 2 to 4: file_name, id and tempfileName.
    for (int c = ColFileName; c <= ColExtracted; ++c) list->setColumnHidden(c, true);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QTreeWidgetItem* TFrm_SelectPic::itemOf(const PictureEntry& e) {
    auto* item = new QTreeWidgetItem(QStringList{e.caption, e.remark, e.fileName, e.id, e.extracted});
    item->setData(ColCaption, kOriginRole, static_cast<int>(e.origin));
    return item;
}

PictureEntry TFrm_SelectPic::entryOf(const QTreeWidgetItem* item) {
    return {item->text(ColCaption), item->text(ColRemark), item->text(ColFileName), item->text(ColId),
            item->text(ColExtracted),
            static_cast<PictureOrigin>(item->data(ColCaption, kOriginRole).toInt())};
}

TFrm_SelectPic::TFrm_SelectPic(store::PhotoLibrary* photos, store::PhotoLibrary& scr, QWidget* parent)
    : QDialog(parent), m_photos(photos), m_scr(scr) {
    setObjectName(QStringLiteral("TFrm_SelectPic"));
    setWindowTitle(QStringLiteral("请从照片库或文件系统选择图片文件"));

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    setupPictureList(ListView1, QStringLiteral("照片说明"));
    ListView2 = new QTreeWidget(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    setupPictureList(ListView2, QStringLiteral("照片说明"));
    ImageEn1 = preview(this, "ImageEn1");
    ImageEn2 = preview(this, "ImageEn2");

    BtnAdd = ui::button(this, QStringLiteral(">"), "BtnAdd");
    BtnAdd->setToolTip(QStringLiteral("把当前选择的照片加载到屏保文件中"));
    BtnAllAdd = ui::button(this, QStringLiteral(">>"), "BtnAllAdd");
    BtnAllAdd->setToolTip(QStringLiteral("把当前相册中所有的照片文件加载到屏保文件中"));
    BtnDel = ui::button(this, QStringLiteral("<"), "BtnDel");
    BtnDel->setToolTip(QStringLiteral("删除屏保文件列表中的当前文件"));
    sbDel = ui::button(this, QStringLiteral("删除"), "sbDel");
    sbDel->setFlat(true);
    sbDel->setToolTip(QStringLiteral("删除屏保中的文件"));
    sbAdd = ui::button(this, QStringLiteral("添加"), "sbAdd");
    sbAdd->setFlat(true);
    sbAdd->setToolTip(QStringLiteral("从文件夹中添加图片文件"));
    BtnSave = ui::button(this, QStringLiteral("确定(&S)"), "BtnSave");
    BtnCancel = ui::button(this, QStringLiteral("取消(&C)"), "BtnCancel");

    auto* left = new QVBoxLayout;
    left->addWidget(ui::label(this, QStringLiteral("相册导航树："), "Label1"));
    left->addWidget(TreeView1, 1);
    auto* middle = new QVBoxLayout;
    middle->addWidget(ui::label(this, QStringLiteral("相册中包含的照片："), "Label2"));
    middle->addWidget(ListView1, 1);
    middle->addWidget(ui::label(this, QStringLiteral("照片缩略图："), "Label3"));
    middle->addWidget(ImageEn1);
    auto* arrows = new QVBoxLayout;
    arrows->addStretch();
    for (QPushButton* b : {BtnAdd, BtnAllAdd, BtnDel}) arrows->addWidget(b);
    arrows->addStretch();
    auto* right = new QVBoxLayout;
    auto* rightHead = new QHBoxLayout;
    rightHead->addWidget(ui::label(this, QStringLiteral("屏保中包含的照片："), "Label4"), 1);
    rightHead->addWidget(sbAdd);
    rightHead->addWidget(sbDel);
    right->addLayout(rightHead);
    right->addWidget(ListView2, 1);
    right->addWidget(ImageEn2);
    auto* lists = new QHBoxLayout;
    lists->addLayout(left, 1);
    lists->addLayout(middle, 1);
    lists->addLayout(arrows);
    lists->addLayout(right, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(ui::label(this, QStringLiteral("您可以从照片库或者文件系统选择图片文件"), "Label5"), 1);
    bottom->addWidget(BtnSave);
    bottom->addWidget(BtnCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(bottom);
    setFixedSize(860, 480);

    connect(TreeView1, &QTreeWidget::itemSelectionChanged, this, &TFrm_SelectPic::TreeView1Change);
    connect(ListView1, &QTreeWidget::itemClicked, this, &TFrm_SelectPic::ListView1Click);
    // A double-click on a left-hand photo adds it, like the ">" button.
    connect(ListView1, &QTreeWidget::itemDoubleClicked, this, &TFrm_SelectPic::BtnAddClick);
    connect(ListView2, &QTreeWidget::itemClicked, this, &TFrm_SelectPic::ListView2Click);
    connect(BtnAdd, &QPushButton::clicked, this, &TFrm_SelectPic::BtnAddClick);
    connect(BtnAllAdd, &QPushButton::clicked, this, &TFrm_SelectPic::BtnAllAddClick);
    connect(BtnDel, &QPushButton::clicked, this, &TFrm_SelectPic::BtnDelClick);
    // The "删除" button and "<" share one slot.
    connect(sbDel, &QPushButton::clicked, this, &TFrm_SelectPic::BtnDelClick);
    connect(sbAdd, &QPushButton::clicked, this, &TFrm_SelectPic::sbAddClick);
    // Save only accepts; the caller reads the result through chosen().
    connect(BtnSave, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);

    m_treeMaker = new TTreeMaker(this);
    // FormCreate rethrows database errors, so a failure while building the tree leaves the
    // constructor with that exception.
    FormCreate();
}

// The data set is detached again here, so the tree maker never holds a query past the dialog.
TFrm_SelectPic::~TFrm_SelectPic() { m_treeMaker->setDataSet(nullptr); }

void TFrm_SelectPic::FormCreate() {
    // Without a photo library, or when it is not connected, the tree stays empty and no album can
    // be selected.
    if (!m_photos || !m_photos->connected()) return;
    m_treeMaker->setTreeView(TreeView1);
    m_treeMaker->setCaptionField(QStringLiteral("name"));
    m_treeMaker->setSonIDField(QStringLiteral("id"));
    m_treeMaker->setParentIDField(QStringLiteral("parent_id"));
    m_treeMaker->setAfterAddNode([](QObject*, QTreeWidgetItem* node) {
        // Only child nodes get the album icon; top-level nodes stay plain.
        if (node->parent()) node->setIcon(0, albums::albumIcon());
    });
    db::Query& temp = m_photos->temp(QStringLiteral("Select * from Album"));
    // The tree maker holds the shared temp query only while the tree is built; both paths below
    // close it and detach it.
    m_treeMaker->setDataSet(&temp);
    try {
        temp.open();
        // "0" is the parent id where the tree starts.
        m_treeMaker->BuildTree(QStringLiteral("0"));
    } catch (...) {
        temp.close();
        m_treeMaker->setDataSet(nullptr);
        throw;
    }
    temp.close();
    m_treeMaker->setDataSet(nullptr);
}

void TFrm_SelectPic::setChosen(const QList<PictureEntry>& entries) {
    // Replaces the whole chosen list instead of appending to it.
    ListView2->clear();
    for (const PictureEntry& e : entries) ListView2->addTopLevelItem(itemOf(e));
}

QList<PictureEntry> TFrm_SelectPic::chosen() const {
    QList<PictureEntry> entries;
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
        entries.append(entryOf(ListView2->topLevelItem(i)));
    return entries;
}

void TFrm_SelectPic::TreeView1Change() {
    // With nothing selected the photo list keeps its previous contents.
    if (!m_photos || TreeView1->selectedItems().isEmpty()) return;
    ListView1->clear();
    QString albumId;
    m_treeMaker->GetSelectedId(albumId);
    bool digits = false;
    const qint64 album = albumId.toLongLong(&digits);
    // A non-numeric album id leaves the photo list empty.
    if (!digits) return;
    db::Query& q = m_photos->temp(
        QStringLiteral("Select id,album_id,pic_name,create_date,modify_date,file_name,file_size,"
                       "remark from Picture where album_id=") +
        QString::number(album) + QStringLiteral(" order by pic_name"));
    q.open();
    if (!q.isEmpty()) {
        ui::ShowWaitWindow(QStringLiteral("1"), QStringLiteral("系统正在从相册中取出照片文件......"), 0);
        // Photo rows start with no extracted file, so their bytes are fetched only when previewed.
        for (q.first(); !q.eof(); q.next())
            ListView1->addTopLevelItem(itemOf({q.asText(QStringLiteral("pic_name")),
                                               q.asText(QStringLiteral("remark")),
                                               q.asText(QStringLiteral("file_name")),
                                               q.asText(QStringLiteral("id")), QString(),
                                               PictureOrigin::Photo}));
        ui::CloseWaitWindow();
    }
    q.close();
    // The first photo is selected and previewed at once.
    if (ListView1->topLevelItemCount() > 0) {
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
        ListView1Click();
    }
}

// Shows an entry's picture, extracting its bytes first when it holds no file yet.
void TFrm_SelectPic::showPicture(QTreeWidgetItem* item, QLabel* view) {
    // The view is cleared first, so a failure never leaves the previous picture showing.
    view->clear();
    if (!item) return;
    QString file = item->text(ColExtracted);
    if (file.isEmpty()) {
        const PictureEntry e = entryOf(item);
        ui::ShowWaitWindow(QStringLiteral("1"), kShowing, 0);
        try {
            // Folder entries already carry their file path from sbAddClick, so only Stored and
            // Photo rows are extracted here.
            if (e.origin == PictureOrigin::Stored) file = extractScrFile(m_scr, e.id);
            else if (e.origin == PictureOrigin::Photo && m_photos) file = extractPhoto(*m_photos, e.id);
        } catch (const db::DbError& error) {
            ui::CloseWaitWindow();
            ui::dialogs::message(this, QStringLiteral("提示信息"), error.message(), QMessageBox::Critical);
            return;
        }
        ui::CloseWaitWindow();
        // The path is cached even when it is empty, and an empty value makes the next click try
        // the extraction again.
        item->setText(ColExtracted, file);
    }
    const image::LoadResult r = image::decodeForDisplay(file, view->size());
    // A file that cannot be decoded shows a text message instead of a picture.
    if (r.ok()) view->setPixmap(QPixmap::fromImage(r.document.image));
    else view->setText(QStringLiteral("无法显示该图片"));
}

void TFrm_SelectPic::ListView1Click() { showPicture(ListView1->currentItem(), ImageEn1); }
void TFrm_SelectPic::ListView2Click() { showPicture(ListView2->currentItem(), ImageEn2); }

void TFrm_SelectPic::BtnAddClick() {
    QTreeWidgetItem* item = ListView1->currentItem();
    if (!item || !item->isSelected()) {
        ui::dialogs::message(this, QStringLiteral("提示信息"),
                             QStringLiteral("请在左侧照片列表中选择您要添加的照片文件！"),
                             QMessageBox::Warning);
        return;
    }
    // clone copies every column and data role, including the origin and any cached extracted path;
    // the same photo can be added more than once.
    ListView2->addTopLevelItem(item->clone());
}

void TFrm_SelectPic::BtnAllAddClick() {
    // Copies every photo of the current album, with no check for entries already chosen.
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        ListView2->addTopLevelItem(ListView1->topLevelItem(i)->clone());
}

void TFrm_SelectPic::BtnDelClick() {
    QTreeWidgetItem* item = ListView2->currentItem();
    // Deleting a QTreeWidgetItem also removes it from its list.
    if (item && item->isSelected()) delete item;
}

void TFrm_SelectPic::sbAddClick() {
    const QStringList files = ui::dialogs::openFiles(
        this, QStringLiteral("请选择图片文件（按Ctrl可多选文件）"), ui::dialogs::startFolder(QStringLiteral("ScreenSaver")),
        QStringLiteral("图片文件 (*.jpg *.jpeg *.bmp *.png *.gif *.tif *.tiff *.webp);;所有文件 (*)"));
    for (const QString& file : files) {
        const QString name = QFileInfo(file).fileName();
        // The caption drops the last four characters, as musicTitle does ("photo.jpeg" gives
        // "photo."); the remark, file name and extracted path are all the full path, the id is "0"
        // and the origin is Folder.
        ListView2->addTopLevelItem(itemOf({name.left(qMax(qsizetype(0), name.size() - 4)), file, file,
                                           QStringLiteral("0"), file, PictureOrigin::Folder}));
    }
    // The first chosen file is passed to rememberFolder under the same "ScreenSaver" key that
    // startFolder reads.
    if (!files.isEmpty()) ui::dialogs::rememberFolder(QStringLiteral("ScreenSaver"), files.first());
}

}  // namespace show

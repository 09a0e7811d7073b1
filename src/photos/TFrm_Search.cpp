/*
 * Runs a search dialog that looks up photos by text, shows the matches in a read-only grid, and
 * passes the chosen row's album and photo ids to the locate handler. Every edit of the search text
 * runs the search again, as does a show of the window that the program itself causes. After each
 * search the first match becomes the current row. Locate and double-click both act on that current
 * row. A photo with no album, or album 0, gets a notice instead of a locate call.
 */
#include "photos/TFrm_Search.h"

#include <algorithm>

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QVBoxLayout>

#include "photos/PhotoSearchModel.h"
#include "platform/db/DbError.h"
#include "store/PhotoLibrary.h"
#include "ui/Dialogs.h"
#include "ui/FormWidgets.h"
#include "ui/Notice.h"
#include "ui/Utils.h"

namespace photos {
namespace {

// One size shared by the three buttons of the top panel.
const QSize kButtonSize(75, 25);

}  // namespace

// `locate` may be empty; BtnLocateClick checks it before calling.
TFrm_Search::TFrm_Search(store::PhotoLibrary& library, LocateHandler locate, QWidget* parent)
    : TFrmBase(parent), m_library(library), m_locate(std::move(locate)) {
    setObjectName(QStringLiteral("TFrm_Search"));
    setWindowTitle(QStringLiteral("查找照片"));
    // Adds a maximize button to the flags the base class has already set.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(584, 417);

    auto* topPanel = new QWidget(this);
    topPanel->setObjectName(QStringLiteral("Panel1"));
    Label1 = ui::label(topPanel, QStringLiteral("请输入照片名称或说明："), "Label1");
    EdtValue = ui::lineEdit(topPanel, "EdtValue");
    Label1->setBuddy(EdtValue);
    BtnOK = ui::button(topPanel, QStringLiteral("查找(&S)"), "BtnOK", kButtonSize);
    BtnLocate = ui::button(topPanel, QStringLiteral("定位(&L)"), "BtnLocate", kButtonSize);
    BtnClose = ui::button(topPanel, QStringLiteral("取消(&C)"), "BtnClose", kButtonSize);
    auto* top = new QHBoxLayout(topPanel);
    top->setContentsMargins(8, 8, 8, 4);
    top->addWidget(Label1);
    // Stretch 1 gives the text field all spare width, while the buttons keep their fixed size.
    top->addWidget(EdtValue, 1);
    top->addWidget(BtnOK);
    top->addWidget(BtnLocate);
    top->addWidget(BtnClose);

    m_model = new PhotoSearchModel(this);
    DBGridEh1 = new QTableView(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setModel(m_model);
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setWordWrap(false);
    // Fixed row heights keep a grid of a hundred thousand rows as cheap as one of ten.
    QHeaderView* rows = DBGridEh1->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setMinimumSectionSize(1);
    rows->setDefaultSectionSize(18);
    rows->hide();
    QHeaderView* columns = DBGridEh1->horizontalHeader();
    columns->setHighlightSections(false);
    // Indexed by the model's column numbers; the date columns below may only grow from these
    // values.
    int widths[PhotoSearchModel::ColumnCount] = {107, 213, 270, 118, 125};
    // The date columns take a whole date-time of the widest kind: the text, the cell's
    // margins on both sides and the grid line.
    const int textMargin =
        DBGridEh1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, DBGridEh1) + 1;
    // Worked example: if the formatted text measures 120 px and textMargin is 4, dateWidth is 120
    // + 8 + 1 = 129. Both date columns then widen to 129, since std::max never narrows a column.
    const int dateWidth = DBGridEh1->fontMetrics().horizontalAdvance(ui::FormatDateTime(
                              QDateTime(QDate(2028, 12, 28), QTime(23, 58, 58)))) +
                          2 * textMargin + 1;
    for (const int column : {PhotoSearchModel::CreateDate, PhotoSearchModel::ModifyDate})
        widths[column] = std::max(widths[column], dateWidth);
    for (int column = 0; column < PhotoSearchModel::ColumnCount; ++column)
        DBGridEh1->setColumnWidth(column, widths[column]);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    auto* statusText = new QLabel(
        QStringLiteral("  查询条件支持模糊查询，只需要输入您要查找的关键字即可。双击即可定位到相应的图片"),
        StatusBar1);
    statusText->setObjectName(QStringLiteral("StatusText"));
    StatusBar1->addWidget(statusText, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topPanel);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(StatusBar1);

    connect(BtnOK, &QPushButton::clicked, this, &TFrm_Search::BtnOKClick);
    // Each keystroke searches again, so the grid filters as the user types; clearing the field
    // searches with empty text.
    connect(EdtValue, &QLineEdit::textChanged, this, &TFrm_Search::BtnOKClick);
    connect(BtnLocate, &QPushButton::clicked, this, &TFrm_Search::BtnLocateClick);
    // The clicked index is dropped; BtnLocateClick works from the grid's current index.
    connect(DBGridEh1, &QTableView::doubleClicked, this, &TFrm_Search::BtnLocateClick);
    // Cancel closes the dialog as rejected.
    connect(BtnClose, &QPushButton::clicked, this, &TFrm_Search::reject);
}

TFrm_Search::~TFrm_Search() = default;

void TFrm_Search::showEvent(QShowEvent* event) {
    TFrmBase::showEvent(event);
    // FormShow: the window opens listing every photo (or what its text finds).
    if (!event->spontaneous()) BtnOKClick();
}

void TFrm_Search::BtnOKClick() {
    try {
        m_model->search(m_library.AdoConn(), EdtValue->text());
    } catch (const db::DbError& e) {
        // A failed search shows the message, and the first-row step below still runs on whatever
        // rows the model holds.
        ui::ShowNotice(e.message(), ui::NoticeError);
    }
    // As in a dataset, the first row is the current one after a search.
    if (m_model->rowCount() > 0)
        DBGridEh1->setCurrentIndex(m_model->index(0, 0));
}

void TFrm_Search::BtnLocateClick() {
    // An empty result has nothing to locate and returns silently.
    if (m_model->rowCount() == 0) return;
    int row = DBGridEh1->currentIndex().row();
    // With no current index the row is -1, so the first row is used.
    if (row < 0) row = 0;
    const QString photoId = m_model->photoId(row);
    const QString albumId = m_model->albumId(row);
    // Album id 0 marks the bin as NULL does; no album node carries it.
    if (albumId.isEmpty() || albumId == u"0") {
        ui::dialogs::inform(this, QStringLiteral("该照片已经被删除到回收站中，请到回收站中查看！"));
        return;
    }
    // Without a handler, Locate does nothing.
    if (m_locate) m_locate(albumId, photoId);
}

}  // namespace photos

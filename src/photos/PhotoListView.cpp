/*
 * Builds the photo list as a stacked pair of views over one PhotoListModel: a table for the report
 * style and a list view for the three icon styles, with only one shown at a time. Both views use
 * the table's selection model, so selectedRow and selectRow read and write that one model whatever
 * the style. setUpView gives both views the same behaviour and turns their clicks and right clicks
 * into this widget's signals and pop-up. The row accessors check the row against the model's count
 * and answer empty text or zero outside it.
 */
#include "photos/PhotoListView.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QListView>
#include <QStackedLayout>
#include <QTableView>

#include "photos/IconItemDelegate.h"
#include "photos/PhotoListModel.h"
#include "ui/FormWidgets.h"

namespace photos {

namespace {

// Report columns: caption 300, the dates, the id and the temporary file hidden, remark 480.
constexpr int kCaptionWidth = 300;
constexpr int kRemarkWidth = 480;

}  // namespace

PhotoListView::PhotoListView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ListView1"));
    m_model = new PhotoListModel(this);
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    m_report = new QTableView(this);
    m_report->setObjectName(QStringLiteral("ListView1Report"));
    m_report->setModel(m_model);
    setUpView(m_report);
    ui::setReportLook(m_report, 6);
    QHeaderView* header = m_report->horizontalHeader();
    header->resizeSection(0, kCaptionWidth);
    // Hidden columns still hold their texts, which subItem and rowId read from the model.
    header->resizeSection(3, kRemarkWidth);
    for (int column : {1, 2, 4, 5}) m_report->setColumnHidden(column, true);

    m_icons = new QListView(this);
    m_icons->setObjectName(QStringLiteral("ListView1Icons"));
    m_icons->setModel(m_model);
    // setSelectionModel does not delete the list view's own selection model, so it is deleted here
    // after the shared one replaces it.
    QItemSelectionModel* own = m_icons->selectionModel();
    m_icons->setSelectionModel(m_report->selectionModel());
    delete own;
    setUpView(m_icons);
    m_icons->setModelColumn(0);
    m_iconDelegate = new IconItemDelegate(m_icons);
    m_icons->setItemDelegate(m_iconDelegate);
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    // Every row as large as its own name needs (uniform sizes would give all the first's).
    m_icons->setUniformItemSizes(false);
    // Batched layout lays out 500 items per pass, so a large album does not stall the window while
    // the icon view fills.
    m_icons->setLayoutMode(QListView::Batched);
    m_icons->setBatchSize(500);

    m_stack->addWidget(m_report);
    m_stack->addWidget(m_icons);
    // The report starts in front, which matches the Report default of m_style.
    m_stack->setCurrentWidget(m_report);
}

void PhotoListView::setUpView(QAbstractItemView* view) {
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setDragEnabled(true);
    view->setDragDropMode(QAbstractItemView::DragOnly);
    view->setDefaultDropAction(Qt::MoveAction);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // A click on empty space gives an invalid index and emits nothing.
        if (index.isValid()) emit rowClicked(index.row());
    });
    connect(view, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid()) emit rowDoubleClicked(index.row());
    });
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { showPopup(view, pos); });
}

void PhotoListView::showPopup(QAbstractItemView* view, const QPoint& pos) {
    // m_popup is a QPointer, so a menu that was destroyed becomes null and no pop-up is shown.
    if (m_popup) m_popup->popup(view->viewport()->mapToGlobal(pos));
}

void PhotoListView::setPopupMenu(QMenu* menu) { m_popup = menu; }

void PhotoListView::setViewStyle(ViewStyle style) {
    m_style = style;
    m_model->setReportStyle(style == ViewStyle::Report);
    if (style == ViewStyle::Report) {
        m_stack->setCurrentWidget(m_report);
        // Returning here leaves the list view's settings from the last icon style as they were,
        // since the list view is hidden.
        return;
    }
    // Large icons: a grid of cells with the name wrapped below the icon. Small icons: rows of
    // names, each as wide as its name. List: columns as wide as their widest name.
    m_iconDelegate->setIconAbove(style == ViewStyle::Icon);
    switch (style) {
        case ViewStyle::Icon:
            // setViewMode resets flow, movement and wrapping, so those are set after it here and
            // again below.
            m_icons->setViewMode(QListView::IconMode);
            m_icons->setFlow(QListView::LeftToRight);
            m_icons->setIconSize(QSize(32, 32));
            // The grid is derived from the icon size set just above, so that size must be set
            // first.
            m_icons->setGridSize(IconItemDelegate::cellSize(m_icons->iconSize(), m_icons->font()));
            m_icons->setWordWrap(true);
            break;
        case ViewStyle::SmallIcon:
            m_icons->setViewMode(QListView::ListMode);
            m_icons->setFlow(QListView::LeftToRight);
            m_icons->setIconSize(QSize(16, 16));
            m_icons->setGridSize(QSize());
            m_icons->setWordWrap(false);
            break;
        default:  // List: columns filled top to bottom
            m_icons->setViewMode(QListView::ListMode);
            m_icons->setFlow(QListView::TopToBottom);
            m_icons->setIconSize(QSize(16, 16));
            m_icons->setGridSize(QSize());
            m_icons->setWordWrap(false);
            break;
    }
    m_icons->setWrapping(true);
    m_icons->setSpacing(style == ViewStyle::Icon ? 0 : 2);
    m_icons->setMovement(QListView::Static);
    m_icons->setResizeMode(QListView::Adjust);
    m_stack->setCurrentWidget(m_icons);
    // Scrolls the list view to the shared selection so the selected row stays visible after the
    // change of style.
    const int row = selectedRow();
    if (row >= 0) m_icons->scrollTo(m_model->index(row, 0));
}

QAbstractItemView* PhotoListView::currentView() const {
    if (m_style == ViewStyle::Report) return m_report;
    return m_icons;
}

int PhotoListView::rowCount() const { return m_model->count(); }

int PhotoListView::selectedRow() const {
    const QItemSelectionModel* selection = m_report->selectionModel();
    // The current row wins when it is selected; otherwise the first selected row, for example rows
    // 2 and 5 selected with current 7 gives 2.
    const QModelIndex current = selection->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), QModelIndex()))
        return current.row();
    const QModelIndexList rows = selection->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void PhotoListView::selectRow(int row) {
    QItemSelectionModel* selection = m_report->selectionModel();
    // -1 and any row at or past the count, such as 3 of 3 rows, clear the selection.
    if (row < 0 || row >= rowCount()) {
        selection->clear();
        return;
    }
    const QModelIndex index = m_model->index(row, 0);
    // Sets the row both as current and as the only selected row, so selectedRow reads it back
    // through its first check.
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                          QItemSelectionModel::Rows);
    // Scrolls whichever view is shown, not always the table.
    currentView()->scrollTo(index);
}

void PhotoListView::clearRows() { m_model->clear(); }

QString PhotoListView::caption(int row) const {
    return row >= 0 && row < rowCount() ? m_model->row(row).caption : QString();
}

int PhotoListView::subItemCount(int row) const {
    return row >= 0 && row < rowCount() ? static_cast<int>(m_model->row(row).subItems.size()) : 0;
}

QString PhotoListView::subItem(int row, int index) const {
    // An index past the row's sub-items gives an empty string, as a row out of range does.
    return row >= 0 && row < rowCount() ? m_model->row(row).subItems.value(index) : QString();
}

QString PhotoListView::rowId(int row) const { return subItem(row, PhotoListModel::kIdSubItem); }

QString PhotoListView::rowTempFile(int row) const {
    return subItem(row, PhotoListModel::kTempFileSubItem);
}

}  // namespace photos

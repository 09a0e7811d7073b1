/*
 * Creates the two-column caption and value table for photo information and refills it from
 * image::InfoRow lists. createInfoTable stores the row colour choice as a property on the table,
 * and fillInfoTable reads it from there, so a table should come from createInfoTable before it is
 * filled.
 */
#include "photos/InfoTable.h"

#include <QColor>
#include <QHeaderView>
#include <QTableWidget>

#include "platform/image/InfoRows.h"
#include "ui/FormWidgets.h"

namespace photos {

namespace {

// The property name under which the row colour choice travels on the table itself.
constexpr char kRowColoursProperty[] = "fotarixInfoRowColours";

}  // namespace

QTableWidget* createInfoTable(QWidget* parent, int captionWidth, int valueWidth,
                              bool rowColours) {
    auto* table = new QTableWidget(0, 2, parent);
    table->setObjectName(QStringLiteral("lvInfo"));
    table->setHorizontalHeaderLabels({QStringLiteral("属性名称"), QStringLiteral("属性值")});
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Editing, selection and report look are set before the column widths are sized.
    ui::setReportLook(table, 4);
    QHeaderView* header = table->horizontalHeader();
    header->resizeSection(0, captionWidth);
    header->resizeSection(1, valueWidth);
    table->setProperty(kRowColoursProperty, rowColours);
    return table;
}

void fillInfoTable(QTableWidget* table, const QList<image::InfoRow>& rows) {
    if (!table) return;
    // A table not made by createInfoTable has no such property, and it reads as false, so no
    // colours.
    const bool colours = table->property(kRowColoursProperty).toBool();
    const QColor even(244, 252, 227);
    const QColor odd(254, 255, 243);
    // Repaints are held off while every row is replaced and turned on again once at the end.
    table->setUpdatesEnabled(false);
    // clearContents deletes the old items but keeps the header labels set at creation.
    table->clearContents();
    table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        auto* caption = new QTableWidgetItem(rows[r].caption);
        auto* value = new QTableWidgetItem(rows[r].value);
        // The narrow panel cuts long values ("NIKON CORPORATION"): hovering shows them whole.
        caption->setToolTip(rows[r].caption);
        value->setToolTip(rows[r].value);
        if (colours) {
            // Rows alternate from row 0 on: even rows get the green tint, odd rows the pale
            // yellow.
            caption->setBackground(r % 2 == 0 ? even : odd);
            value->setBackground(r % 2 == 0 ? even : odd);
        }
        table->setItem(r, 0, caption);
        table->setItem(r, 1, value);
    }
    table->setUpdatesEnabled(true);
}

}  // namespace photos

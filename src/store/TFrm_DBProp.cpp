/*
 * Builds the properties window with two tabs of caption and value label pairs, and fills the
 * values every time it is shown. FormShow runs from showEvent, so the counts and file facts are
 * read again at each showing rather than once at construction. The counts come from count queries
 * through the library's temp query. The size and times come from the file at the path given to the
 * constructor.
 */
#include "store/TFrm_DBProp.h"

#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>

#include "platform/db/Query.h"
#include "store/FileFacts.h"
#include "store/PhotoLibrary.h"
#include "ui/FormWidgets.h"
#include "ui/Utils.h"

TFrm_DBProp::TFrm_DBProp(store::PhotoLibrary& library, const QString& path, QWidget* parent)
    : TFrmBase(parent), m_library(library), m_path(path) {
    setObjectName(QStringLiteral("TFrm_DBProp"));
    setWindowTitle(QStringLiteral("照片库属性"));
    setFixedSize(432, 287);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setGeometry(8, 8, 416, 222);
    // The pages are made without a parent; addTab makes the tab widget their parent and owner.
    auto* basic = new QWidget;
    basic->setObjectName(QStringLiteral("TabSheet1"));
    auto* counts = new QWidget;
    counts->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(basic, QStringLiteral(" 基本属性 "));
    PageControl1->addTab(counts, QStringLiteral(" 统计信息 "));

    const auto row = [](QWidget* page, const QString& caption, const char* name, int y) {
        ui::label(page, caption, 16, y);
        QLabel* value = ui::label(page, QString(), 112, y, name);
        value->setFixedWidth(286);
        value->setWordWrap(true);
        return value;
    };
    lbDbPath = row(basic, QStringLiteral("照片库地址："), "lbDbPath", 18);
    // The label is taller and top-aligned, so a long path wraps onto a second line inside it.
    lbDbPath->setFixedHeight(40);
    lbDbPath->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbDbMax = row(basic, QStringLiteral("照片库大小："), "lbDbMax", 64);
    lbCreateDate = row(basic, QStringLiteral("创建日期："), "lbCreateDate", 92);
    // The extra height leaves room for the note about the status-change time that FormShow may
    // append.
    lbCreateDate->setFixedHeight(34);
    lbCreateDate->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lbModifyDate = row(basic, QStringLiteral("最后修改日期："), "lbModifyDate", 130);
    lbVisitDate = row(basic, QStringLiteral("访问日期："), "lbVisitDate", 158);
    lbAlbum_Num = row(counts, QStringLiteral("相册数量："), "lbAlbum_Num", 24);
    lbPic_Num = row(counts, QStringLiteral("照片数量："), "lbPic_Num", 56);

    auto* picture = new QLabel(this);
    picture->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(16, 16));
    picture->setGeometry(12, 250, 16, 16);
    ui::label(this, QStringLiteral("照片库的属性信息"), 34, 251);
    BitBtn1 = ui::button(this, QStringLiteral("确定(&O)"), "BitBtn1", {336, 245, 80, 26});
    connect(BitBtn1, &QPushButton::clicked, this, &TFrm_DBProp::accept);
}

void TFrm_DBProp::showEvent(QShowEvent* event) {
    TFrmBase::showEvent(event);
    FormShow();
}

void TFrm_DBProp::FormShow() {
    // Each count opens the library's temp query on the SQL, reads the mycount column as text, and
    // closes the query again.
    const auto count = [this](const QString& sql) {
        db::Query& query = m_library.temp(sql);
        query.open();
        const QString value = query.asText(QStringLiteral("mycount"));
        query.close();
        return value;
    };
    // count(id) counts every Album row whose id is not null.
    lbAlbum_Num->setText(QStringLiteral("共有相册 ") + count(QStringLiteral("select count(id) as mycount from Album")) +
                         QStringLiteral(" 个"));
    lbPic_Num->setText(QStringLiteral("共有照片 ") + count(QStringLiteral("select count(id) as mycount from picture")) +
                       QStringLiteral(" 张"));
    lbDbPath->setText(m_path);
    lbDbMax->setText(ui::FormatSizeKB(ui::GetFileSizeOf(m_path)));

    const store::CreationTime created = store::creationTimeOf(m_path);
    QString createText = ui::FormatDateTime(created.time);
    // Only a valid time that is not the birth time gets the note; an invalid time is shown
    // formatted, without the note.
    if (created.time.isValid() && !created.isBirth) {
        // The file system keeps no creation time: say which time is shown instead.
        createText += QStringLiteral("（文件系统未记录创建时间，此为状态更改时间）");
        lbCreateDate->setToolTip(QStringLiteral("此文件系统不记录文件的创建时间，显示的是文件状态最后更改的时间。"));
    }
    lbCreateDate->setText(createText);
    lbVisitDate->setText(ui::FormatDateTime(ui::GetFileTimeOf(m_path, 1)));
    lbModifyDate->setText(ui::FormatDateTime(ui::GetFileWriteTimeOf(m_path)));
}

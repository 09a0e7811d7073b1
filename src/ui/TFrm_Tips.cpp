/*
 * A fixed-size daily-tips dialog that reads its tips from the parameter table of the Model.dll
 * database in the program folder and shows them one at a time. The show switch comes from the
 * caller and goes back to it through the ReadSwitch and WriteSwitch callbacks, as "True" or
 * "False". The constructor only builds the widgets. Data is loaded on each program-initiated show
 * through showEvent, FormShow and openTemplate, which also picks a random starting tip. The switch
 * is written in done(), which every way of closing passes through. BtnNext steps through the
 * query's rows and wraps from the last to the first; the site label is made clickable by an event
 * filter.
 */
#include "ui/TFrm_Tips.h"

#include <exception>
#include <utility>

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QShowEvent>
#include <QTextBrowser>
#include <QUrl>

#include "platform/db/Connection.h"
#include "platform/db/ConnectionString.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "ui/AppPaths.h"
#include "ui/ErrorReport.h"
#include "ui/Fonts.h"
#include "ui/FormWidgets.h"
#include "ui/Notice.h"
#include "ui/Shell.h"

namespace {

// The fixed client size; the panel, buttons and check box are all placed at absolute positions
// inside it.
constexpr int kClientWidth = 449;
constexpr int kClientHeight = 293;

// Each row of the tips domain is one tip, and showNextTip reads its text from the pvalue column.
const QString kTipsStatement = QStringLiteral("select * from parameter where domain_no ='提示词语'");

// The callbacks throw std::exception; its what() text is read as UTF-8 and shown in the program's
// one error box.
void reportError(QWidget* parent, const std::exception& error)
{
    ui::reportError(parent, QString::fromUtf8(error.what()));
}

// The picture beside "您知道吗？": a lit bulb.
QPixmap bulbPicture()
{
    // Drawn in code at the 44 by 52 size that buildLayout gives the Image1 label.
    QPixmap pixmap(44, 52);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient glow(QPointF(22, 19), 22);
    glow.setColorAt(0, QColor(255, 236, 130, 200));
    glow.setColorAt(1, QColor(255, 236, 130, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(QPointF(22, 19), 22, 20);
    QRadialGradient glass(QPointF(18, 14), 16);
    glass.setColorAt(0, QColor(255, 252, 215));
    glass.setColorAt(1, QColor(250, 200, 40));
    p.setBrush(glass);
    p.setPen(QPen(QColor(200, 140, 20), 1.2));
    QPainterPath bulb;
    bulb.moveTo(16, 33);
    bulb.cubicTo(15, 28, 8, 25, 8, 18);
    bulb.cubicTo(8, 10, 14, 5, 22, 5);
    bulb.cubicTo(30, 5, 36, 10, 36, 18);
    bulb.cubicTo(36, 25, 29, 28, 28, 33);
    bulb.closeSubpath();
    p.drawPath(bulb);
    p.setPen(QPen(QColor(255, 255, 255, 220), 2, Qt::SolidLine, Qt::RoundCap));
    p.drawArc(QRectF(12, 9, 12, 12), 100 * 16, 70 * 16);
    p.setPen(QPen(QColor(120, 125, 135), 1));
    QLinearGradient metal(16, 0, 28, 0);
    metal.setColorAt(0, QColor(170, 175, 185));
    metal.setColorAt(0.5, QColor(235, 238, 242));
    metal.setColorAt(1, QColor(150, 155, 165));
    p.setBrush(metal);
    p.drawRoundedRect(QRectF(16, 34, 12, 10), 2, 2);
    p.drawLine(QPointF(16, 37.5), QPointF(28, 37.5));
    p.drawLine(QPointF(16, 41), QPointF(28, 41));
    p.setBrush(QColor(90, 95, 105));
    p.drawEllipse(QRectF(19, 44, 6, 4));
    return pixmap;
}

// The small icon before the web-site link: a globe.
QPixmap globeIcon()
{
    // 16 by 16, the size of the Image2 label that holds it.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient sea(QPointF(6, 5), 10);
    sea.setColorAt(0, QColor(150, 205, 255));
    sea.setColorAt(1, QColor(30, 100, 200));
    p.setPen(QPen(QColor(25, 80, 160), 1));
    p.setBrush(sea);
    p.drawEllipse(QRectF(1, 1, 14, 14));
    p.setPen(QPen(QColor(255, 255, 255, 170), 0.8));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(5, 1.5, 6, 13));
    p.drawLine(QPointF(1.5, 8), QPointF(14.5, 8));
    p.drawLine(QPointF(3, 4.5), QPointF(13, 4.5));
    p.drawLine(QPointF(3, 11.5), QPointF(13, 11.5));
    return pixmap;
}

// Under the mouse the label looks like a link: blue, underlined and with a hand cursor. Otherwise
// it shows plain black text.
void setLinkHover(QLabel* label, bool hover)
{
    QFont font = label->font();
    font.setUnderline(hover);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, hover ? QColor(0, 0, 255) : QColor(0, 0, 0));
    label->setPalette(pal);
    if (hover)
        label->setCursor(Qt::PointingHandCursor);
    else
        label->unsetCursor();
}

}  // namespace

// QryOther is built on the raw pointer of ADOConnOther, so the connection must already exist when
// the query is constructed. Neither is opened here; openTemplate opens them on show.
TFrm_Tips::TFrm_Tips(ReadSwitch readSwitch, WriteSwitch writeSwitch, QWidget* parent)
    : QDialog(parent),
      m_readSwitch(std::move(readSwitch)),
      m_writeSwitch(std::move(writeSwitch)),
      ADOConnOther(std::make_unique<db::Connection>()),
      QryOther(std::make_unique<db::Query>(ADOConnOther.get()))
{
    setObjectName(QStringLiteral("TFrm_Tips"));
    setWindowTitle(QStringLiteral("晴窗影册每日提示"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFont(ui::simSunFont(12));
    setFixedSize(kClientWidth, kClientHeight);
    buildLayout();
}

// The query goes before the connection it is attached to.
TFrm_Tips::~TFrm_Tips()
{
    // Resetting explicitly keeps this order whatever order the two members are declared in.
    QryOther.reset();
    ADOConnOther.reset();
}

void TFrm_Tips::buildLayout()
{
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setGeometry(8, 10, 433, 236);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    // Needed for the white Window colour to be painted behind the panel's children.
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    white.setColor(QPalette::Base, Qt::white);
    panel->setPalette(white);

    auto* picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(bulbPicture());
    picture->setGeometry(32, 24, 44, 52);

    auto* heading = new QLabel(QStringLiteral("您知道吗？"), panel);
    heading->setObjectName(QStringLiteral("Label1"));
    QFont headingFont = ui::simSunFont(14);
    headingFont.setBold(true);
    heading->setFont(headingFont);
    heading->move(91, 27);
    heading->adjustSize();

    // A grey two-pixel rule under the heading, drawn as a frameless QFrame filled with its Window
    // colour.
    auto* line = new QFrame(panel);
    line->setObjectName(QStringLiteral("Shape1"));
    line->setFrameShape(QFrame::NoFrame);
    line->setGeometry(80, 49, 331, 2);
    line->setAutoFillBackground(true);
    QPalette grey = line->palette();
    grey.setColor(QPalette::Window, QColor(88, 88, 88));
    line->setPalette(grey);

    RichEdit1 = new QTextBrowser(panel);
    RichEdit1->setObjectName(QStringLiteral("RichEdit1"));
    RichEdit1->setGeometry(88, 64, 314, 121);
    RichEdit1->setFrameShape(QFrame::NoFrame);
    // Read-only and unable to take focus, so a tip cannot be edited and keyboard focus stays on
    // the buttons; links in it are not followed.
    RichEdit1->setReadOnly(true);
    RichEdit1->setOpenLinks(false);
    RichEdit1->setFocusPolicy(Qt::NoFocus);
    RichEdit1->setPalette(white);

    auto* siteIcon = new QLabel(panel);
    siteIcon->setObjectName(QStringLiteral("Image2"));
    siteIcon->setPixmap(globeIcon());
    siteIcon->setGeometry(296, 206, 16, 16);

    lbSite = ui::label(panel, QStringLiteral("晴窗影册官方网站"), 316, 208, "lbSite");
    setLinkHover(lbSite, false);
    // QLabel has no click signal, so its enter, leave and release events are handled in
    // eventFilter instead.
    lbSite->installEventFilter(this);

    CheckBox1 = ui::checkBox(this, QStringLiteral("启动时显示每日提示"), "CheckBox1");
    // Only the starting state; FormShow sets it from the stored switch.
    CheckBox1->setChecked(true);
    CheckBox1->move(10, 260);
    CheckBox1->adjustSize();

    BtnNext = ui::button(this, QStringLiteral("下一帖(&N)"), "BtnNext", {286, 256, 75, 25});
    connect(BtnNext, &QPushButton::clicked, this, &TFrm_Tips::BtnNextClick);

    BtnClose = ui::button(this, QStringLiteral("关闭(&C)"), "BtnClose", {366, 256, 75, 25});
    // close() on a dialog ends in done(), where the switch is written.
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TFrm_Tips::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for example when a minimised window is
    // restored. Only a show the program asks for centres the window and loads the tips again.
    const bool firstShow = !event->spontaneous();
    // Read before the base handler runs; a window the caller has already moved keeps its place.
    const bool placeIt = firstShow && !testAttribute(Qt::WA_Moved);
    QDialog::showEvent(event);
    if (placeIt)
        ui::centreOnScreen(this);
    if (firstShow)
        FormShow();
}

void TFrm_Tips::FormShow()
{
    QString value;
    try {
        // With no callback, or with one that throws, value stays empty and the box ends up ticked.
        if (m_readSwitch)
            value = m_readSwitch();
    } catch (const std::exception& error) {
        reportError(this, error);
    }
    // Ticked unless switched off, the rule start-up and the settings dialog apply: a library
    // without the row shows the tips, so closing the window must not quietly turn them off.
    CheckBox1->setChecked(value != QStringLiteral("False"));

    openTemplate();
    const int n = tipCount();
    if (n > 0) {
        // The tip after the current row is shown: stand on the row before the chosen one
        // (on the last row when the first is chosen) so that each tip is as likely to open.
        const int chosen = static_cast<int>(QRandomGenerator::global()->bounded(n)) + 1;
        // With n = 5, chosen 1 sets row 5, which showNextTip wraps to row 1; chosen 3 sets row 2,
        // which it advances to row 3.
        QryOther->setRecNo(chosen == 1 ? n : chosen - 1);
    }
    // With no open query or no rows this does nothing, and the text area stays empty.
    showNextTip();
}

void TFrm_Tips::openTemplate()
{
    // programDir() ends in '/', so the file name is appended directly.
    const QString path = ui::paths::programDir() + QStringLiteral("Model.dll");
    try {
        // Closing first lets a later show reopen the same objects with a fresh connection string.
        QryOther->close();
        ADOConnOther->close();
        // The connection constant is a prefix, and the database path is appended to it.
        ADOConnOther->setConnectionString(QString::fromLatin1(db::kReadWriteConnection) + path);
        ADOConnOther->open();
        QryOther->setSql(kTipsStatement);
        QryOther->open();
    } catch (const db::DbError&) {
        // Both are left closed, so tipCount() answers 0 and showNextTip() shows nothing. Only
        // database errors are caught here.
        QryOther->close();
        ADOConnOther->close();
        ui::ShowNotice(QStringLiteral("提示模板文件“") + path +
                           QStringLiteral("”无法打开，不能显示每日提示！"),
                       ui::NoticeWarning);
    }
}

void TFrm_Tips::showNextTip()
{
    if (!QryOther->active() || QryOther->isEmpty())
        return;
    // On the last row, where recNo equals the count, the next tip is the first one, so the button
    // cycles through the tips without end.
    if (QryOther->recNo() >= QryOther->recordCount())
        QryOther->first();
    else
        QryOther->next();
    // Set as plain text, so any markup in a stored tip is shown literally.
    RichEdit1->setPlainText(QryOther->asText(QStringLiteral("pvalue")));
}

void TFrm_Tips::BtnNextClick()
{
    showNextTip();
}

QString TFrm_Tips::currentTip() const
{
    return RichEdit1->toPlainText();
}

int TFrm_Tips::currentRow() const
{
    // Both row and count answer 0 when the template could not be opened.
    return QryOther->active() ? QryOther->recNo() : 0;
}

int TFrm_Tips::tipCount() const
{
    return QryOther->active() ? QryOther->recordCount() : 0;
}

void TFrm_Tips::lbSiteClick()
{
    // Goes through shell::openUrl, so an installed hook sees the address instead of the desktop.
    ui::shell::openUrl(QUrl(ui::shell::makerWebSite()));
}

void TFrm_Tips::FormClose()
{
    try {
        // "True" and "False" are the texts FormShow compares against; with no callback nothing is
        // stored.
        if (m_writeSwitch)
            m_writeSwitch(CheckBox1->isChecked() ? QStringLiteral("True")
                                                 : QStringLiteral("False"));
    } catch (const std::exception& error) {
        reportError(this, error);
    }
}

void TFrm_Tips::done(int result)
{
    // Every way of closing passes here: the close button, the title bar, Escape.
    FormClose();
    // FormClose runs first, while the check box still holds the user's choice.
    QDialog::done(result);
}

bool TFrm_Tips::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lbSite) {
        switch (event->type()) {
        case QEvent::Enter:
            setLinkHover(lbSite, true);
            break;
        case QEvent::Leave:
            setLinkHover(lbSite, false);
            break;
        case QEvent::MouseButtonRelease: {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // Counts as a click only when the button is released inside the label, so pressing and
            // dragging off it cancels the click.
            if (mouse->button() == Qt::LeftButton &&
                lbSite->rect().contains(mouse->position().toPoint()))
                lbSiteClick();
            break;
        }
        default:
            break;
        }
    }
    // Events are never consumed here, so the label still receives them after the hover and click
    // handling.
    return QDialog::eventFilter(watched, event);
}

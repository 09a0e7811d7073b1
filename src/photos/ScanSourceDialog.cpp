/*
 * Lists scan devices in a modal picker and finds them off the UI thread. The constructor shows
 * each device by its label in the order of `devices`, so a list row is also an index into
 * `m_devices`. `choose` runs the dialog and writes back the chosen device's name. `findDevices`
 * starts `scan::findDevices()` and waits for it in a local event loop behind the wait window.
 */
#include "photos/ScanSourceDialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/scan/SaneSession.h"
#include "ui/WaitWindows.h"

ScanSourceDialog::ScanSourceDialog(const QList<scan::DeviceInfo>& devices, const QString& current,
                                   QWidget* parent)
    : TFrmBase(parent), m_devices(devices) {
    setObjectName(QStringLiteral("ScanSourceDialog"));
    setWindowTitle(QStringLiteral("选择来源"));
    resize(360, 240);

    auto* label = new QLabel(devices.isEmpty() ? QStringLiteral("没有找到扫描仪或摄像头。")
                                               : QStringLiteral("来源："),
                             this);
    label->setObjectName(QStringLiteral("lblSources"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("lbSources"));
    // Starts at -1 for an empty list, so no row is current and OK stays disabled, or at 0
    // otherwise; a name match overrides it. With duplicate names the last match wins, e.g.
    // "a","b","a" with current "a" preselects row 2.
    int preselected = devices.isEmpty() ? -1 : 0;
    for (int i = 0; i < devices.size(); ++i) {
        m_list->addItem(devices[i].label());
        if (devices[i].name == current) preselected = i;
    }
    m_list->setCurrentRow(preselected);

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("选择(&S)"));
    m_buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("取消(&C)"));
    // OK tracks whether a row is current, here and in the currentRowChanged handler below, so
    // accept never sees row -1 from the list.
    m_buttons->button(QDialogButtonBox::Ok)->setEnabled(preselected >= 0);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        m_buttons->button(QDialogButtonBox::Ok)->setEnabled(row >= 0);
    });
    // A double-click accepts at once, with the clicked row already current.
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_buttons);
}

QString ScanSourceDialog::selectedDevice() const {
    const int row = m_list->currentRow();
    // The bounds check also covers -1; the row indexes `m_devices` because items were added in the
    // same order.
    return row >= 0 && row < m_devices.size() ? m_devices[row].name : QString();
}

bool ScanSourceDialog::choose(QWidget* parent, const QList<scan::DeviceInfo>& devices,
                              QString& device) {
    ScanSourceDialog dialog(devices, device, parent);
    // An accepted choice whose name is empty counts as a cancel, and `device` is left as it was.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedDevice().isEmpty()) return false;
    device = dialog.selectedDevice();
    return true;
}

bool ScanSourceDialog::findDevices(QList<scan::DeviceInfo>& devices, QString& error) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    ui::ShowWaitWindow(QStringLiteral("1"), QStringLiteral("正在查找扫描仪和摄像头，请稍候……"), 0);
    QFutureWatcher<scan::DeviceList> watcher;
    QEventLoop loop;
    // Connected before the future is set, so a quick finish still quits the loop; if it is already
    // finished the loop is skipped. User input is held back, not dropped, while painting goes on.
    connect(&watcher, &QFutureWatcher<scan::DeviceList>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(scan::findDevices());
    if (!watcher.isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The wait window and cursor are undone before the result is read, in reverse order of
    // setting.
    ui::CloseWaitWindow();
    QApplication::restoreOverrideCursor();
    const scan::DeviceList found = watcher.result();
    devices = found.devices;
    error = found.error;
    // Success depends only on the error text; `devices` is replaced even on failure.
    return error.isEmpty();
}

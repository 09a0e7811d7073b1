/*
 * Runs the photo commands of the main window: adding picked files to the selected album, editing a
 * photo's name and remark, moving a photo out of its album, exporting the previewed photo as JPEG,
 * and choosing a scan device and scanning a photo into the album. Each command that changes the
 * library first checks for a selected album or row and for a writable library. It then changes the
 * Picture table through the library's scratch query. Afterwards it either reloads the album
 * through the browser in its current display mode or rewrites the list model's rows in place. Long
 * work shows a wait window that is repainted without letting user input through.
 */
#include "photos/PhotoCommands.h"

#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QTreeWidget>

#include "albums/TTreeMaker.h"
#include "albums/TreeError.h"
#include "albums/TreeHooks.h"
#include "photos/PhotoBrowser.h"
#include "photos/PhotoImport.h"
#include "photos/PhotoListModel.h"
#include "photos/PhotoListView.h"
#include "photos/ScanSourceDialog.h"
#include "photos/TFrmPic_Edit.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/SqlText.h"
#include "platform/image/ImageIo.h"
#include "platform/image/ImageView.h"
#include "platform/scan/Scanner.h"
#include "store/PhotoLibrary.h"
#include "ui/Dialogs.h"
#include "ui/Notice.h"
#include "ui/Utils.h"
#include "ui/WaitWindows.h"

namespace photos {
namespace {

// The remark's index among a row's sub items: LoadPhotoList stores created, modified, remark and
// id in that order.
constexpr int kRemarkSubItem = 2;
// The file pickers' purposes, each starting where it was last used.
const QString kAddFolder = QStringLiteral("AddPhotos");
const QString kExportFolder = QStringLiteral("ExportPhoto");
constexpr int kScanDpi = 150;

// Lets the wait window repaint. Clicks and keys wait until the command is done: they would
// otherwise run other commands inside the command's open transaction.
void repaintPending() { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); }

// True only for non-empty text made wholly of digits: "42" passes, while "", "-3" and "4 2" do
// not.
bool isDigits(const QString& text) {
    if (text.isEmpty()) return false;
    for (const QChar c : text)
        if (!c.isDigit()) return false;
    return true;
}

// Ids are pasted unquoted into SQL text, so only digit strings get through; anything else raises a
// DbError that names the rejected id.
QString requireId(const QString& id) {
    if (!isDigits(id)) throw db::DbError(QStringLiteral("无效的照片编号：") + id);
    return id;
}

// The list's rows with one changed or left out; the model is replaced in one go.
void replaceRows(PhotoListView* list, int changed, const QString* newCaption) {
    PhotoListModel* model = list->model();
    // Every row is copied into a new vector. The changed row carries the new caption, or is left
    // out when newCaption is null. Example: three rows, changed 1 and null leave the old rows 0
    // and 2, which become rows 0 and 1.
    std::vector<PhotoRow> rows;
    rows.reserve(static_cast<size_t>(model->count()));
    for (int i = 0; i < model->count(); ++i) {
        if (i != changed) {
            rows.push_back(model->row(i));
        } else if (newCaption) {
            PhotoRow row = model->row(i);
            row.caption = *newCaption;
            rows.push_back(std::move(row));
        }
    }
    model->setRows(std::move(rows));
}

}  // namespace

PhotoCommands::PhotoCommands(const Context& context, QObject* parent)
    : QObject(parent), m_context(context) {}

// Tags 104 to 106 are handled here; false lets the caller offer any other tag elsewhere.
bool PhotoCommands::run(int tag) {
    switch (tag) {
        case 104: AddPhotos(); return true;
        case 105: EditPhoto(); return true;
        case 106: DeletePhoto(); return true;
        default: return false;
    }
}

// Builds a Qt filter string from the table. Each semicolon list becomes a blank-separated one, so
// "PaintBrush (PCX)" turns into "PaintBrush (PCX) (*.pcx)".
QString PhotoCommands::openImageFilter() {
    static const std::pair<const char*, const char*> kTable[] = {
        {"TIFF Bitmap (TIF;TIFF;FAX;G3N;G3F)", "*.tif;*.tiff;*.fax;*.g3n;*.g3f"},
        {"JPEG Bitmap (JPG;JPEG;JPE)", "*.jpg;*.jpeg;*.jpe"},
        {"PaintBrush (PCX)", "*.pcx"},
        {"Windows Bitmap (BMP;DIB;RLE)", "*.bmp;*.dib;*.rle"},
        {"Windows Icon (ICO)", "*.ico"},
        {"Windows Cursor (CUR)", "*.cur"},
        {"Portable Network Graphics (PNG)", "*.png"},
        {"Windows Metafile (WMF)", "*.wmf"},
        {"Enhanced Windows Metafile (EMF)", "*.emf"},
        {"Targa Bitmap (TGA;TARGA;VDA;ICB;VST;PIX)", "*.tga;*.targa;*.vda;*.icb;*.vst;*.pix"},
        {"Portable Pixmap, GrayMap, BitMap (PXM;PPM;PGM;PBM)", "*.pxm;*.ppm;*.pgm;*.pbm"},
        {"Wireless Bitmap (WBMP)", "*.wbmp"},
        {"JPEG2000 (JP2)", "*.jp2"},
        {"JPEG2000 Code Stream (J2K;JPC;J2C)", "*.j2k;*.jpc;*.j2c"},
    };
    // Qt separates patterns with blanks.
    QStringList all;
    QStringList entries;
    for (const auto& [text, patterns] : kTable) {
        const QString spaced = QString::fromLatin1(patterns).replace(u';', u' ');
        all << spaced;
        entries << QString::fromLatin1(text) + QStringLiteral(" (") + spaced + u')';
    }
    // Prepended so the entry that matches every listed pattern comes first in the picker.
    entries.prepend(QStringLiteral("All graphics (") + all.join(u' ') + u')');
    return entries.join(QStringLiteral(";;"));
}

QString PhotoCommands::savePictureFilter() {
    return QStringLiteral("JPEG Image File (*.jpg *.jpeg);;Bitmaps (*.bmp);;All (*)");
}

bool PhotoCommands::requireWritable() {
    if (!m_context.library->readOnly()) return true;
    ui::dialogs::warn(m_context.dialogParent,
                      QStringLiteral("当前照片库是以只读方式打开的，不能进行修改！"));
    return false;
}

// An album counts as selected only when a node is selected, its id can be read and that id is all
// digits. Each failure is shown to the user and gives false.
bool PhotoCommands::selectedAlbumId(QString& id) {
    if (!albums::selectedNode(m_context.tree)) {
        ui::ShowNotice(QStringLiteral("请选择相册后再增加照片！"), ui::NoticeError);
        return false;
    }
    try {
        m_context.treeMaker->GetSelectedId(id);
    } catch (const albums::TreeError& e) {
        ui::dialogs::message(m_context.dialogParent, QStringLiteral("提示信息"), e.message(),
                             QMessageBox::Critical);
        return false;
    }
    if (!isDigits(id)) {
        ui::ShowNotice(QStringLiteral("请选择相册后再增加照片！"), ui::NoticeError);
        return false;
    }
    return true;
}

// The album is reloaded in whichever mode the browser is showing: "1" for the list, otherwise
// thumbnails.
void PhotoCommands::reloadAlbum() {
    PhotoBrowser* browser = m_context.browser;
    if (browser->DisplayMode() == u"1") browser->LoadPhotoList();
    else browser->LoadPhotoThumbnails();
}

// The wait window's range is the number of files, and the import reports each finished file to it.
// The album is reloaded even after a failure, so the photos added before it appear.
bool PhotoCommands::addFiles(const QString& albumId, const QStringList& files) {
    ui::ShowWaitWindow(QStringLiteral("2"), QString(), static_cast<int>(files.size()));
    repaintPending();
    const ImportResult result = addPhotoFiles(*m_context.library, albumId, files, [](int done) {
        ui::SetWaitProgress(done);
        repaintPending();
    });
    // The window closes on every path: a failure is told in a message box of its own.
    ui::CloseWaitWindow();
    reloadAlbum();
    if (!result.ok()) reportImportFailure(result, static_cast<int>(files.size()));
    return result.ok();
}

void PhotoCommands::reportImportFailure(const ImportResult& result, int chosen) {
    QString text = QStringLiteral("照片文件“") + QDir::toNativeSeparators(result.failedFile) +
                   QStringLiteral("”没有加入相册：\n") + result.error;
    // The files after the failed one. Example: 10 chosen and 3 added means the 4th failed, so 10 -
    // 3 - 1 = 6 were not tried.
    const int rest = chosen - result.added() - 1;
    // The blank line is added only when some count follows it.
    if (result.added() > 0 || rest > 0) text += QStringLiteral("\n\n");
    if (result.added() > 0)
        text += QStringLiteral("在它之前的 ") + QString::number(result.added()) +
                QStringLiteral(" 张照片已经加入相册。");
    if (rest > 0)
        text += QStringLiteral("其后的 ") + QString::number(rest) +
                QStringLiteral(" 个文件没有添加。");
    ui::dialogs::warn(m_context.dialogParent, text);
}

void PhotoCommands::AddPhotos() {
    QString albumId;
    if (!selectedAlbumId(albumId)) return;
    if (!requireWritable()) return;
    // The picker is shown only after the album and writability checks pass; the folder remembered
    // is the first chosen file's.
    const QStringList files = ui::dialogs::openFiles(m_context.dialogParent, QStringLiteral("添加照片"),
                                                     ui::dialogs::startFolder(kAddFolder),
                                                     openImageFilter());
    if (files.isEmpty()) return;
    ui::dialogs::rememberFolder(kAddFolder, files.first());
    addFiles(albumId, files);
}

void PhotoCommands::EditPhoto() {
    PhotoBrowser* browser = m_context.browser;
    // Editing works on list rows only; in thumbnail mode the command does nothing.
    if (browser->DisplayMode() != u"1") return;
    const int row = browser->selectedRow();
    if (row < 0) {
        ui::dialogs::warn(m_context.dialogParent, QStringLiteral("请选择照片后在修改照片说明！"));
        return;
    }
    if (!requireWritable()) return;
    PhotoListView* list = browser->ListView1();
    const QString id = requireId(browser->rowId(row));

    TFrmPic_Edit dialog(m_context.dialogParent);
    dialog.setPhotoName(list->caption(row));
    dialog.setDescription(list->subItem(row, kRemarkSubItem));
    // A row with fewer than five sub items has no temporary file named yet. Showing the selected
    // row through ListView1Click names one, so rowTempFile below gives the dialog a path to load.
    if (list->subItemCount(row) < 5) browser->ListView1Click();
    dialog.loadPicture(browser->rowTempFile(row));
    if (dialog.exec() != QDialog::Accepted) return;

    const QString name = dialog.photoName();
    const QString description = dialog.description();
    // The user's texts are quoted, the id was checked to be digits, and the modify date becomes
    // the current time.
    m_context.library
        ->temp(QStringLiteral("update picture set pic_name = ") + db::quoted(name) +
               QStringLiteral(",remark = ") + db::quoted(description) +
               QStringLiteral(",modify_date=") + db::nowLiteral() +
               QStringLiteral(" where id = ") + id)
        .execSql();

    list->model()->setSubItem(row, kRemarkSubItem, description);
    // The remark is set before replaceRows copies the row, so the copy keeps the new remark along
    // with the new caption.
    replaceRows(list, row, &name);
    // The edited row is selected again once the model's rows have been replaced.
    list->selectRow(row);
    ui::ShowNotice(QStringLiteral("修改照片属性成功！"), ui::NoticeInfo);
}

void PhotoCommands::DeletePhoto() {
    PhotoBrowser* browser = m_context.browser;
    const int row = browser->selectedRow();
    if (row < 0) {
        ui::ShowNotice(QStringLiteral("请选择要删除的照片后再进行删除操作！"), ui::NoticeError);
        return;
    }
    if (!requireWritable()) return;
    PhotoListView* list = browser->ListView1();
    if (!ui::dialogs::askYesNoDestructive(m_context.dialogParent,
                                          QStringLiteral("您真的要删除照片【") + list->caption(row) +
                                              QStringLiteral("】吗？（删除的照片将转入到回收站中）")))
        return;
    // The photo's row stays in the Picture table: clearing album_id takes it out of every album,
    // which the notice calls the recycle bin.
    const QString id = requireId(browser->rowId(row));
    m_context.library
        ->temp(QStringLiteral("update picture set album_id = NULL  where id = ") + id)
        .execSql();
    // The row is dropped from the list without a reload, and the preview, which showed that photo,
    // is cleared.
    replaceRows(list, row, nullptr);
    browser->ImageEn1()->clear();
    ui::ShowNotice(QStringLiteral("删除照片成功，照片被转入到回收站！"), ui::NoticeInfo);
}

void PhotoCommands::ToolButton25Click() {
    PhotoBrowser* browser = m_context.browser;
    const int row = browser->selectedRow();
    // With no row selected, the proposed name is "temp".
    QString name = row >= 0 ? browser->ListView1()->caption(row) : QStringLiteral("temp");
    // A name is proposed in the folder last exported to; a '/' in it would name a folder there.
    name.replace(u'/', u'_');
    const QString preset =
        QDir(ui::dialogs::startFolder(kExportFolder)).filePath(name + QStringLiteral(".jpg"));
    const QString path = ui::dialogs::saveFile(m_context.dialogParent, QStringLiteral("另存为"),
                                               preset, savePictureFilter());
    if (path.isEmpty()) return;
    ui::dialogs::rememberFolder(kExportFolder, path);
    image::ImageView* preview = browser->ImageEn1();
    // This check comes after the save dialog, so a user can pick a path and still be told that
    // nothing can be exported.
    if (preview->isEmpty()) {
        ui::dialogs::warn(m_context.dialogParent, QStringLiteral("预览区中没有照片，无法导出！"));
        return;
    }
    // The whole photo, never the reduced bitmap the preview may be drawing.
    const QImage picture = preview->image();
    if (picture.isNull()) {
        ui::dialogs::warn(m_context.dialogParent,
                          QStringLiteral("无法读取照片原图，照片没有导出：") + preview->fullImageError());
        return;
    }
    // JPEG bytes whatever extension the chosen name has.
    const image::ImageStatus saved = image::saveImageAs(picture, path, image::FileFormat::Jpeg);
    if (!saved.ok())
        ui::dialogs::message(m_context.dialogParent, QStringLiteral("提示信息"),
                             QStringLiteral("导出照片失败：") + saved.error, QMessageBox::Critical);
}

// Fails with a warning when the devices cannot be listed. The current device is offered as the
// preset, and m_scanDevice changes only when the user confirms a choice.
bool PhotoCommands::chooseScanDevice() {
    QString error;
    QList<scan::DeviceInfo> devices;
    if (!ScanSourceDialog::findDevices(devices, error)) {
        ui::dialogs::warn(m_context.dialogParent, error);
        return false;
    }
    QString device = m_scanDevice;
    if (!ScanSourceDialog::choose(m_context.dialogParent, devices, device)) return false;
    m_scanDevice = device;
    return true;
}

void PhotoCommands::N49Click() { chooseScanDevice(); }

void PhotoCommands::N57Click() {
    QString albumId;
    if (!selectedAlbumId(albumId)) return;
    if (!requireWritable()) return;
    if (!chooseScanDevice()) return;

    scan::ScanResult scanned;
    {
        // The scanner lives only in this block, so it is destroyed before the scanned photo is
        // saved and imported.
        scan::Scanner scanner;
        QString error;
        if (!scanner.open(m_scanDevice, &error)) {
            ui::dialogs::warn(m_context.dialogParent, error);
            return;
        }
        // A photo album wants colour and a photo's resolution where the device offers them;
        // a device that refuses keeps its own setting.
        if (scanner.optionChoices(QStringLiteral("mode")).contains(QStringLiteral("Color")))
            scanner.setOption(QStringLiteral("mode"), QStringLiteral("Color"));
        scanner.setOption(QStringLiteral("resolution"), kScanDpi);
        ui::ShowWaitWindow(QStringLiteral("1"), QStringLiteral("正在获取照片，请稍候……"), 0);
        repaintPending();
        // The callback only repaints the wait window and returns true on every call.
        scanned = scanner.scan([](qint64, qint64) {
            repaintPending();
            return true;
        });
        ui::CloseWaitWindow();
    }
    // A cancelled scan ends the command without a message.
    if (scanned.cancelled) return;
    if (!scanned.ok()) {
        ui::dialogs::warn(m_context.dialogParent, QStringLiteral("获取照片失败：") + scanned.error);
        return;
    }

    image::ImageView* preview = m_context.browser->ImageEn1();
    // The scan is shown in the preview, and the preview's image is then written as a JPEG
    // temporary file. That file goes through addFiles like a picked file, with the same wait
    // window, reload and failure report.
    preview->setImage(scanned.image);
    preview->fitToWidth();
    const QString file = ui::MakeTempFileName(QStringLiteral(".jpg"));
    const image::ImageStatus saved =
        image::saveImageAs(preview->image(), file, image::FileFormat::Jpeg);
    if (!saved.ok()) {
        ui::dialogs::warn(m_context.dialogParent, QStringLiteral("获取照片失败：") + saved.error);
        return;
    }
    addFiles(albumId, {file});
}

}  // namespace photos

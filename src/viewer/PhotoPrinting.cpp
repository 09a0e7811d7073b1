/*
 * Prints one image as a single page at its physical size. Its pixels divided by its dots per inch
 * give inches, and those times the printer's resolution give printer dots. The result is drawn
 * centred on the whole paper with all margins set to zero.
 */
#include "viewer/PhotoPrinting.h"

#include <QImage>
#include <QMarginsF>
#include <QPainter>
#include <QPrinter>
#include <QString>

namespace viewer {
namespace {

constexpr double kMetresPerInch = 0.0254;
constexpr double kDefaultDpi = 96.0;

double dpiOf(int dotsPerMetre) {
    return dotsPerMetre > 0 ? dotsPerMetre * kMetresPerInch : kDefaultDpi;
}

}  // namespace

QString printPhoto(QPrinter& printer, const QImage& image) {
    if (image.isNull()) return QStringLiteral("没有可以打印的照片。");
    printer.setFullPage(true);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&printer)) return QStringLiteral("无法开始打印，请检查打印机是否可用。");
    // With the full page the painter's origin is the paper's corner, in printer dots.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    // Example: 960 pixels at 96 dpi on a 600 dpi printer are 10 inches, drawn 6000 dots wide.
    const double width = image.width() / dpiOf(image.dotsPerMeterX()) * printer.resolution();
    const double height = image.height() / dpiOf(image.dotsPerMeterY()) * printer.resolution();
    const QRectF target((paper.width() - width) / 2.0, (paper.height() - height) / 2.0, width,
                        height);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image);
    if (!painter.end()) return QStringLiteral("打印照片时出现错误，打印未能完成。");
    return {};
}

}  // namespace viewer

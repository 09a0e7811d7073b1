#pragma once

// Printing one photo: on the printer's whole paper (all margins 0), centred both ways, at the
// photo's physical size, that is its pixels divided by its resolution (the image's dots per
// metre; the loaders give 96 dpi to files that carry none). A photo larger than the paper is
// cut at the paper's edges, still centred.
//
//   QPrinter printer;                      // or set up for a PDF file
//   const QString error = viewer::printPhoto(printer, preview->image());
//   if (!error.isEmpty()) ui::dialogs::warn(this, error);

class QImage;
class QPrinter;
class QString;

namespace viewer {

// Prints `image` as one page. Returns an error text for the user, empty on success.
QString printPhoto(QPrinter& printer, const QImage& image);

}  // namespace viewer

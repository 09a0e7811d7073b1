#pragma once

// The main window's quick commands on the photo in its preview (ImageEn1), by the entry's tag:
//   203 print (after a question), 204/205/206 wallpaper centred/tiled/stretched, 207 restore
//   the desktop's wallpaper, 209 quarter turn clockwise, 210 anticlockwise, 211 and 212 half
//   turn, 213 any angle typed into an input box.
//
//   if (viewer::quickCommand(tag, *browser->ImageEn1(), printer, this)) return;
//
// Rotations change only the picture in the preview (corners in its background colour); print
// and wallpaper then use the rotated picture until another photo is shown. The file and the
// library are never touched. When the whole photo cannot be read (or nothing is shown), a
// command refuses with a warning box.

class QPrinter;
class QWidget;

namespace image {
class ImageView;
}

namespace viewer {

// Runs the command of `tag`; false (and nothing done) for a tag that is not one of them.
bool quickCommand(int tag, image::ImageView& preview, QPrinter& printer, QWidget* parent);

}  // namespace viewer

#pragma once

namespace viewer {

struct ViewerContext;

// The main window's edit command: opens the viewer on the photo list's selected photo (the
// first one, shown in the preview first, when none is selected) and runs it modally with the
// main window hidden. Without a selected album or with an empty album it tells the user so and
// opens nothing. When the viewer closes, also through an error, the preview shows the selected
// photo again and the main window comes back.
void tbEditClick(const ViewerContext& context);
// The main window's slide show: opens the viewer as the edit command does and runs the show
// in it; the viewer closes when the show stops.
void ShowSlideShow(const ViewerContext& context);

}  // namespace viewer

#pragma once

namespace viewer {

struct ViewerContext;

// The main window's edit command: opens the viewer on the photo list's selected photo (the
// first one, shown in the preview first, when none is selected) and runs it modally with the
// main window hidden. Without a selected album or with an empty album it tells the user so and
// opens nothing. When the viewer closes, also through an error, the preview shows the selected
// photo again and the main window comes back.
void tbEditClick(const ViewerContext& context);

}  // namespace viewer

/*
 * Forwards to the frame's marker dialog, which takes the view first.
 */
#include "programs/vudo/VudoMarkerDialog.h"

#include "app/frame/ui/FrameChartDialogs.h"

namespace vudo {

bool RunMarkerDialog(QWidget* parent, CNewView& view) {
    return frame::RunMarkerDialog(view, parent);
}

} // namespace vudo

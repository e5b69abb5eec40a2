/*
 * Forwards both dialogs to the frame's own functions, which take the view before the parent
 * widget.
 */
#include "programs/vudo/VudoMemoryDialogs.h"

#include "app/frame/ui/FrameChartDialogs.h"

namespace vudo {

bool RunDataToMemoryDialog(QWidget* parent, CNewView& view) {
    return frame::RunDataToMemoryDialog(view, parent);
}

bool RunTraceMathDialog(QWidget* parent, CNewView& view) {
    return frame::RunTraceMathDialog(view, parent);
}

} // namespace vudo

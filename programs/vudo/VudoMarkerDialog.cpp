#include "programs/vudo/VudoMarkerDialog.h"

#include "chart/marker/ui/MarkerDialog.h"

namespace vudo {

bool RunMarkerDialog(QWidget* parent, CNewView& view) {
    CMarkerDialog dialog(&view, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vudo

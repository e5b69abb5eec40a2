#include "programs/vudo/VudoMemoryDialogs.h"

#include "chart/memoryui/MemoryTraceDialog.h"
#include "chart/memoryui/TraceMathDialog.h"

namespace vudo {

bool RunDataToMemoryDialog(QWidget* parent, CNewView& view) {
    CMemoryTraceDialog dialog(parent, &view);
    return dialog.exec() == QDialog::Accepted;
}

bool RunTraceMathDialog(QWidget* parent, CNewView& view) {
    CTraceMathDialog dialog(&view, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vudo

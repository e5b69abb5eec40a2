#include "programs/vudo/VudoMemoryDialogs.h"

#include "chart/memory/ui/MemoryTraceDialog.h"
#include "chart/memory/ui/TraceMathDialog.h"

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

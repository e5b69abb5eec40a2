#include "app/document/CallWizardRunner.h"

#include "platform/operator/CallOperator.h"

int CallWizardRunner::Run(velloran::calwizard::CalibrationSheet& sheet) {
    if (velloran::op::RefuseWindow(sheet.caption)) {
        velloran::op::NoteForCall(reason_);
        return velloran::calwizard::kSheetCancel;
    }
    return runner_.Run(sheet);
}

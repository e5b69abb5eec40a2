#include "app/document/CallStepDialog.h"

#include "platform/operator/CallOperator.h"

void CallStepDialog::Show() {
    if (backingDone_ || told_) {
        return;
    }
    told_ = true;
    velloran::op::NoteForCall("The window \"" + caption_ +
                              "\" needs the operator: the first step has not been measured, "
                              "so the measurement was not made.");
}

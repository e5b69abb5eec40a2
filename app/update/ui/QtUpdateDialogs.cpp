/*
 * Shows the update's dialogs through Qt, each built on the stack and run modally, so a call
 * returns only once its dialog has closed.
 */
#include "app/update/ui/QtUpdateDialogs.h"

#include "app/update/ui/UpdateMessageDlg.h"
#include "app/update/ui/UpdateProgressDlg.h"

namespace velloran::update {

void QtUpdateDialogs::RunProgress(int mode, CSoftwareUpdater& updater) {
    CUpdateProgressDlg dialog(mode, updater, parent_);
    dialog.exec();
}

bool QtUpdateDialogs::RunMessage(int code, const std::string& version) {
    CUpdateMessageDlg dialog(code, version, downloadsPage_, parent_);
    // The two notices ask nothing, so they never count as Yes.
    return dialog.exec() == QDialog::Accepted && code != kLatest && code != kCommFailure;
}

} // namespace velloran::update

/*
 * Gives the data-file commands one way to write a file and to tell the operator something. Plain
 * messages go straight to the operator seam. One that may be silenced passes through ShowOnce,
 * which asks the profile first, then the dialogs, and stores a tick for later runs.
 */
#include "app/datafiles/DataFileSupport.h"

#include "app/datafiles/DataFileDialogs.h"
#include "app/document/TamrixDoc.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/file/AtomicFile.h"
#include "platform/operator/Operator.h"

namespace datafiles {

namespace op = velloran::op;

namespace {
constexpr const char* kSuppressedSection = "DontShowAgain";
} // namespace

// The pointer is dereferenced untested, relying on the manager to create a missing container.
CDataContainer& ResultsOf(int channel) {
    return *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(channel, 0));
}

bool WriteWhole(const std::string& path, std::string_view bytes, const std::string& caption) {
    const velloran::file::WriteResult written = velloran::file::writeFileAtomically(path, bytes);
    // A result that is not ok but reports the file replaced counts as written, so no message
    // appears.
    if (written.ok() || written.replaced)
        return true;
    op::Current().MessageBox("The file " + path + " could not be written.\n\n" + written.what,
                             caption, op::kOk | op::kIconExclamation);
    return false;
}

void ShowOnce(CTamrixDoc& doc, DataFileDialogs& dialogs, const std::string& id,
              const std::string& text, const std::string& caption) {
    ShowOnce(doc.GetProfile(), dialogs, id, text, caption);
}

void ShowOnce(velloran::ui::Profile& profile, DataFileDialogs& dialogs, const std::string& id,
              const std::string& text, const std::string& caption) {
    // Only a stored 1 suppresses; a missing entry reads as 0 and the text is shown.
    if (profile.GetInt(kSuppressedSection, id, 0) == 1)
        return;
    if (dialogs.ShowSuppressible(text, caption))
        profile.WriteInt(kSuppressedSection, id, 1);
}

void ShowUnavailable(const std::string& what) {
    op::Current().MessageBox(what + " is not available in this version.", "Vudo",
                             op::kOk | op::kIconExclamation);
}

bool PresetDataFileDialogs::ShowSuppressible(const std::string& text, const std::string& caption) {
    op::Current().MessageBox(text, caption, op::kOk | op::kIconInformation);
    // False makes ShowOnce store nothing.
    return false;
}

} // namespace datafiles

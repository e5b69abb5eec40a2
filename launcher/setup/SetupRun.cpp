#include "launcher/setup/SetupRun.h"

#include "platform/operator/Operator.h"

namespace velloran::setup {

namespace {
int Install(SetupSystem& system) {
    const bool root = system.IsRoot();
    if (!root && !system.HasPkexec()) {
        op::Current().MessageBox(kRightsText, kRightsTitle, op::kOk | op::kIconStop);
        return 1;
    }
    const std::vector<std::string> install = {"install", "-y", kPackage};
    op::Current().BeginWaitCursor();
    std::optional<int> code;
    if (root) {
        code = system.Run(kAptGet, install);
    } else {
        std::vector<std::string> elevated = {kAptGet};
        elevated.insert(elevated.end(), install.begin(), install.end());
        code = system.Run(kPkexec, elevated);
    }
    op::Current().EndWaitCursor();
    // The installer reports its own failures; its code becomes ours, so a script sees them.
    return code ? *code : 1;
}
} // namespace

int RunSetup(SetupSystem& system) {
    const std::string library = system.LibraryFolder() + "/" + kIoLibrary;
    if (!system.FileExists(library)) {
        const int answer = op::Current().MessageBox(kIoMissingText, kIoMissingTitle, op::kYesNo);
        if (answer == op::kAnswerYes) {
            return 0;
        }
    }
    return Install(system);
}

} // namespace velloran::setup

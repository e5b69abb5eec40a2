// The suite launcher: offers the measurement methods and starts the chosen one.

#include "platform/process/ProgramFolder.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Profile.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/launcher/HubraneDlg.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    velloran::ui::RegistryProfile profile(velloran::registry::Profile(
        std::string(velloran::registry::kSuiteRoot), velloran::launcher::kProgramKey));
    velloran::launcher::MethodChoice choice(profile, velloran::process::ProgramFolder());
    hubrane::CHubraneDlg dialog(choice);
    return dialog.Run();
}

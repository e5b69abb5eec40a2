// The suite launcher: offers the measurement methods and starts the chosen one.

#include "platform/process/ProgramFolder.h"
#include "platform/process/Usage.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Profile.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/launcher/HubraneDlg.h"

#include <QApplication>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const char* const usage =
        "usage: hubrane\n  offers the installed measurement methods and starts the chosen one";
    // Read before the window system starts, which ends the program where no display can be
    // reached: --help, --version and any other argument are answered there as well.
    const std::vector<std::string> arguments = velloran::process::OwnArguments(argc, argv);
    if (!arguments.empty()) {
        if (arguments.size() == 1)
            if (const auto answered = velloran::process::AnswerHelpOrVersion(
                    std::cout, "hubrane", arguments[0], usage))
                return *answered;
        return velloran::process::RefuseArgument(std::cerr, "hubrane", arguments[0], usage);
    }
    QApplication qt(argc, argv);
    velloran::ui::RegistryProfile profile(velloran::registry::Profile(
        std::string(velloran::registry::kSuiteRoot), velloran::launcher::kProgramKey));
    velloran::launcher::MethodChoice choice(profile, velloran::process::ProgramFolder());
    hubrane::CHubraneDlg dialog(choice);
    return dialog.Run();
}

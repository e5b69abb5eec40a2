// The suite launcher: offers the measurement methods and starts the chosen one.

#include "platform/process/ProgramFolder.h"
#include "platform/process/Usage.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Profile.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/launcher/HubraneDlg.h"

#include <QApplication>
#include <QStringList>
#include <iostream>

int main(int argc, char** argv) {
    const char* const usage =
        "usage: hubrane\n  offers the installed measurement methods and starts the chosen one";
    if (const auto answered =
            velloran::process::AnswerHelpOrVersionEarly(std::cout, argc, argv, usage))
        return *answered;
    QApplication qt(argc, argv);
    // Qt has taken its own options by now; the launcher takes none.
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() > 1) {
        if (arguments.size() == 2)
            if (const auto answered = velloran::process::AnswerHelpOrVersion(
                    std::cout, "hubrane", arguments[1].toStdString(), usage))
                return *answered;
        return velloran::process::RefuseArgument(std::cerr, "hubrane", arguments[1].toStdString(),
                                                 usage);
    }
    velloran::ui::RegistryProfile profile(velloran::registry::Profile(
        std::string(velloran::registry::kSuiteRoot), velloran::launcher::kProgramKey));
    velloran::launcher::MethodChoice choice(profile, velloran::process::ProgramFolder());
    hubrane::CHubraneDlg dialog(choice);
    return dialog.Run();
}

// The installer front end: checks the instrument I/O library, the package and the rights to
// install, asks, then installs the suite's package from the medium's Install folder and waits
// for it. It shows no window of its own, only its questions and messages.

#include "launcher/setup/SetupRun.h"
#include "platform/process/Usage.h"
#include "platform/ui/QtOperator.h"

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

} // namespace

int main(int argc, char** argv) {
    // It takes no arguments; one given is refused before anything is checked or asked.
    const char* const usage =
        "usage: velloran-setup\n  checks what the suite needs, asks, then installs its package "
        "from the medium's Install folder";
    if (argc > 1) {
        if (argc == 2)
            if (const auto answered = velloran::process::AnswerHelpOrVersion(
                    std::cout, "velloran-setup", argv[1], usage))
                return *answered;
        return velloran::process::RefuseArgument(std::cerr, "velloran-setup", argv[1], usage);
    }
    // Qt ends the process with an abort when it finds no display; its questions need one.
    if (!Set("DISPLAY") && !Set("WAYLAND_DISPLAY") && !Set("QT_QPA_PLATFORM")) {
        std::fprintf(stderr,
                     "velloran-setup: there is no display to ask its questions on (neither "
                     "DISPLAY nor WAYLAND_DISPLAY is set). Start it from a desktop session. "
                     "Nothing was installed.\n");
        return 1;
    }
    QApplication qt(argc, argv);
    velloran::ui::QtOperator questions;
    velloran::op::ScopedOperator use(questions);
    velloran::setup::RealSetupSystem system;
    return velloran::setup::RunSetup(system);
}

// The installer front end: checks the instrument I/O library and the rights to install, then
// installs the suite's package from the medium's Install folder and waits for it. It shows
// no window of its own, only its questions and messages.

#include "launcher/setup/SetupRun.h"
#include "platform/ui/QtOperator.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication qt(argc, argv);
    velloran::ui::QtOperator questions;
    velloran::op::ScopedOperator use(questions);
    velloran::setup::RealSetupSystem system;
    return velloran::setup::RunSetup(system);
}

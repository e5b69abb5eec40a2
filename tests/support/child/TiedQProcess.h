#pragma once
// A QProcess child tied to the test as TiedChild.h says; set before start(), and start it
// from the test's main thread.

#include "tests/support/child/TiedChild.h"

#include <QProcess>
#include <unistd.h>

namespace velloran::testing {

inline void TieToTest(QProcess& process) {
    const pid_t parent = ::getpid();
    process.setChildProcessModifier([parent] { DieWithParent(parent); });
}

} // namespace velloran::testing

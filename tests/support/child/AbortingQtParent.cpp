// As AbortingParent.cpp "tied", with the long-lived program started by a QProcess that
// forwards its channels.

#include "tests/support/child/TiedQProcess.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>

int main(int argc, char** argv) {
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);
    QProcess sleeper;
    sleeper.setProcessChannelMode(QProcess::ForwardedChannels);
    velloran::testing::TieToTest(sleeper);
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
    if (!sleeper.waitForStarted(10000)) {
        return 1;
    }
    std::printf("child %lld\n", static_cast<long long>(sleeper.processId()));
    // Into a pipe, stdout is fully buffered: unflushed, the line would stay here while the program
    // waits for input, and abort() need not write it out.
    std::fflush(stdout);
    char line[16];
    (void)!std::fgets(line, sizeof line, stdin);
    // abort() runs no destructors, so ~QProcess cannot kill the sleeper.
    std::abort();
}

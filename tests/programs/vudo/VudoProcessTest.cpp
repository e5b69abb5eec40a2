#include "platform/registry/Store.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "vudo-process-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Started offline with a fresh profile and no session bus, the program opens its window and
// runs its first idle step, which prepares the folder of the default setup; it keeps running
// until it is ended.
TEST(VudoProcess, StartsOfflineAndRunsItsFirstIdleStep) {
    App();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QString config = home.path() + QStringLiteral("/config");
    velloran::registry::Store store(std::filesystem::path(config.toStdString()) / "Corvane" /
                                    "Velloran" / "registry.txt");
    ASSERT_EQ(store.setDword("Software\\Corvane\\Velloran\\Transmission Vudo And Free Space "
                             "Method\\Preferences",
                             "Offline", 1),
              velloran::registry::Status::Ok);

    QProcess vudo;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
    env.insert(QStringLiteral("HOME"), home.path());
    // Without a session bus it runs, without automation.
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    vudo.setProcessEnvironment(env);
    vudo.setProcessChannelMode(QProcess::MergedChannels);
    vudo.start(QString::fromUtf8(VUDO_PROGRAM), {});
    ASSERT_TRUE(vudo.waitForStarted(10000));

    const QString folder =
        home.path() + QStringLiteral("/Documents/Corvane Velloran/Data and Setup");
    bool ready = false;
    for (int i = 0; i < 300 && !ready && vudo.state() == QProcess::Running; ++i) {
        QThread::msleep(50);
        ready = QDir(folder).exists();
    }
    EXPECT_TRUE(ready) << vudo.readAll().toStdString();
    EXPECT_EQ(vudo.state(), QProcess::Running);
    vudo.terminate();
    if (!vudo.waitForFinished(10000)) {
        vudo.kill();
        vudo.waitForFinished(10000);
    }
}

} // namespace

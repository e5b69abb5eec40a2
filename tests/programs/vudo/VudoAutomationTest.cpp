// vudo as an automation server across real processes on the session bus: started hidden for
// automation, driven by gdbus, a second start handing over to it, and Quit. Needs a session
// bus (ctest runs under dbus-run-session).

#include "platform/registry/Store.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

const QString kBusName =
    QStringLiteral("com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2027");

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "vudo-automation-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

std::string Gdbus(const QString& method, const QStringList& args = {}) {
    QProcess gdbus;
    gdbus.setProcessChannelMode(QProcess::MergedChannels);
    gdbus.start(QStringLiteral("gdbus"),
                QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                            QStringLiteral("--dest"), kBusName, QStringLiteral("--object-path"),
                            QStringLiteral("/Object"), QStringLiteral("--method"),
                            QStringLiteral("Dadu.Dadavivu.") + method, QStringLiteral("--")} +
                    args);
    gdbus.waitForFinished(30000);
    return gdbus.readAll().trimmed().toStdString();
}

bool NameOwned() {
    QProcess gdbus;
    gdbus.start(QStringLiteral("gdbus"),
                {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--dest"),
                 QStringLiteral("org.freedesktop.DBus"), QStringLiteral("--object-path"),
                 QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("--method"),
                 QStringLiteral("org.freedesktop.DBus.NameHasOwner"), kBusName});
    gdbus.waitForFinished(10000);
    return gdbus.readAll().contains("true");
}

class VudoAutomation : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) {
            GTEST_SKIP() << "no session bus";
        }
        ASSERT_TRUE(home.isValid());
        const QString config = home.path() + QStringLiteral("/config");
        velloran::registry::Store store(std::filesystem::path(config.toStdString()) / "Corvane" /
                                        "Velloran" / "registry.txt");
        // Offline: no analyzer is looked for.
        ASSERT_EQ(store.setDword("Software\\Corvane\\Velloran\\Transmission Vudo And Free Space "
                                 "Method\\Preferences",
                                 "Offline", 1),
                  velloran::registry::Status::Ok);
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("HOME"), home.path());
    }
    void TearDown() override {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(10000);
        }
    }
    void Start(QProcess& vudo, const QStringList& args) {
        vudo.setProcessEnvironment(env);
        vudo.setProcessChannelMode(QProcess::MergedChannels);
        vudo.start(QStringLiteral(VUDO_PROGRAM), args);
        ASSERT_TRUE(vudo.waitForStarted(10000));
    }

    QTemporaryDir home;
    QProcessEnvironment env;
    QProcess first;
};

TEST_F(VudoAutomation, StartedForAutomationItServesItsDocumentAndASecondStartHandsOver) {
    Start(first, {QStringLiteral("-Automation")});
    bool served = false;
    for (int i = 0; i < 200 && !served && first.state() == QProcess::Running; ++i) {
        QThread::msleep(50);
        served = NameOwned();
    }
    ASSERT_TRUE(served) << first.readAll().toStdString();

    EXPECT_EQ(Gdbus(QStringLiteral("SetModel"), {QStringLiteral("7")}), "(0,)");
    EXPECT_EQ(Gdbus(QStringLiteral("GetModel")), "(0, 7)");
    EXPECT_EQ(Gdbus(QStringLiteral("SetModel"), {QStringLiteral("12")}), "(1,)");
    EXPECT_EQ(Gdbus(QStringLiteral("SetMeasurement"), {QStringLiteral("1e9"), QStringLiteral("2e9"),
                                                       QStringLiteral("0"), QStringLiteral("0")}),
              "(1,)");
    // Offline: bandwidth and power need an instrument.
    EXPECT_EQ(Gdbus(QStringLiteral("ReadIFBW"), {QStringLiteral("100")}), "(1, 100.0)");
    EXPECT_EQ(Gdbus(QStringLiteral("GetMeasurement"), {QStringLiteral("0")}),
              "(1, 0.0, 0.0, 0.0, 0.0, 0.0)");

    // A second start without a file only shows the first window and ends at once.
    QProcess second;
    Start(second, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(Gdbus(QStringLiteral("GetModel")), "(0, 7)");

    // With a file it hands the file over and does not wait for its opening.
    QProcess third;
    Start(third, {home.path() + QStringLiteral("/nothing.tst")});
    ASSERT_TRUE(third.waitForFinished(15000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    EXPECT_EQ(Gdbus(QStringLiteral("Hide")), "(0,)");
}

TEST_F(VudoAutomation, QuitEndsTheProgramAfterItsAnswer) {
    Start(first, {QStringLiteral("-Embedding")});
    bool served = false;
    for (int i = 0; i < 200 && !served && first.state() == QProcess::Running; ++i) {
        QThread::msleep(50);
        served = NameOwned();
    }
    ASSERT_TRUE(served);
    EXPECT_EQ(Gdbus(QStringLiteral("Quit")), "(0,)");
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_FALSE(NameOwned());
}

} // namespace

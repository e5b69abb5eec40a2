// vudo as an automation server across real processes on a session bus of the test's own:
// started hidden for automation, driven by gdbus, a second start handing over to it, and Quit.

#include "platform/registry/Store.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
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

// The bus of the test: a private one, so that no other program's instance takes part.
QProcessEnvironment& BusEnvironment() {
    static QProcessEnvironment env;
    return env;
}

std::string Gdbus(const QString& method, const QStringList& args = {}) {
    QProcess gdbus;
    gdbus.setProcessEnvironment(BusEnvironment());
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
    gdbus.setProcessEnvironment(BusEnvironment());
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
        ASSERT_TRUE(home.isValid());
        bus.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--print-address")});
        ASSERT_TRUE(bus.waitForStarted(10000));
        ASSERT_TRUE(bus.waitForReadyRead(10000));
        const QString address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());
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
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        BusEnvironment() = env;
    }
    void TearDown() override {
        for (QProcess* p : {&first, &bus}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }
    void Start(QProcess& vudo, const QStringList& args) {
        vudo.setProcessEnvironment(env);
        vudo.setProcessChannelMode(QProcess::MergedChannels);
        vudo.start(QStringLiteral(VUDO_PROGRAM), args);
        ASSERT_TRUE(vudo.waitForStarted(10000));
    }

    QTemporaryDir home;
    QProcess bus;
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
    // The bus lets the name go once it sees the connection closed.
    bool released = false;
    for (int i = 0; i < 100 && !released; ++i) {
        released = !NameOwned();
        QThread::msleep(20);
    }
    EXPECT_TRUE(released);
}

} // namespace

// vovur across real processes on a session bus of the test's own: started for automation it
// serves Vovur.Document with its 36 methods, answers refusals with their reasons, a second
// start hands over to it and ends, and Quit ends it after its answer.

#include "platform/registry/Store.h"
#include "tests/support/bus/TestBus.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace {

namespace reg = velloran::registry;

const QString kBusName =
    QStringLiteral("com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2026");

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "vovur-process-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

class VovurProcess : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(bus.Start()) << bus.Failure().toStdString();
        const QString config = home.path() + QStringLiteral("/config");
        const auto store =
            std::filesystem::path(config.toStdString()) / "Corvane" / "Velloran" / "registry.txt";
        std::filesystem::create_directories(store.parent_path());
        {
            reg::Store s(store);
            // Offline: no analyzer is looked for.
            ASSERT_EQ(s.setDword("Software\\Corvane\\Velloran\\Coaxial Vovur Method\\Preferences",
                                 "Offline", 1),
                      reg::Status::Ok);
        }
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), config);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
        env.insert(QStringLiteral("HOME"), home.path());
        bus.AddTo(env);
    }
    void TearDown() override {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(10000);
        }
    }
    void Start(QProcess& p, const QStringList& args) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral(VOVUR_PROGRAM), args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    std::string Gdbus(const QStringList& args) {
        QProcess gdbus;
        gdbus.setProcessEnvironment(env);
        gdbus.setProcessChannelMode(QProcess::MergedChannels);
        gdbus.start(QStringLiteral("gdbus"), args);
        gdbus.waitForFinished(40000);
        return gdbus.readAll().trimmed().toStdString();
    }
    std::string Call(const QString& method, const QStringList& args = {}) {
        return Gdbus(QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                 QStringLiteral("--timeout"), QStringLiteral("30"),
                                 QStringLiteral("--dest"), kBusName,
                                 QStringLiteral("--object-path"), QStringLiteral("/Object"),
                                 QStringLiteral("--method"),
                                 QStringLiteral("Vovur.Document.") + method, QStringLiteral("--")} +
                     args);
    }
    bool Served() {
        return bus.WaitForOwner(kBusName, 60000,
                                [this] { return first.state() == QProcess::Running; });
    }

    QTemporaryDir home;
    velloran::testing::PrivateBus bus;
    QProcessEnvironment env;
    QProcess first;
};

TEST_F(VovurProcess, ServesVovurDocumentAndHandsOverAndQuits) {
    Start(first, {QStringLiteral("-Automation")});
    ASSERT_TRUE(Served()) << first.readAll().toStdString();

    const std::string xml =
        Gdbus({QStringLiteral("introspect"), QStringLiteral("--session"), QStringLiteral("--dest"),
               kBusName, QStringLiteral("--object-path"), QStringLiteral("/Object")});
    // The interface's methods: the lines that open a parameter list, up to its end.
    int methods = 0;
    std::istringstream lines(xml.substr(xml.find("interface Vovur.Document")));
    std::string line;
    std::getline(lines, line);
    while (std::getline(lines, line) && line.find("};") == std::string::npos) {
        const std::size_t name = line.find_first_not_of(' ');
        if (name != std::string::npos && line.find('(') != std::string::npos &&
            std::isupper(static_cast<unsigned char>(line[name])) &&
            line.compare(name, 7, "Invoke(") != 0) // the call by identifier
            ++methods;
    }
    EXPECT_EQ(methods, 36) << xml;

    struct Case {
        QString method;
        QStringList args;
        std::string answer;
    };
    for (const Case& c :
         {Case{QStringLiteral("SetProbeType"), {QStringLiteral("2")}, "(0, '')"},
          Case{QStringLiteral("GetProbeType"), {}, "(0, 2, '')"},
          Case{QStringLiteral("ReadIFBW"),
               {QStringLiteral("100")},
               "(1, 100.0, 'This function requires an instrument.')"},
          Case{QStringLiteral("GetMeasurement"),
               {QStringLiteral("0")},
               "(1, 0.0, 0.0, 0.0, 'There is no point 0: the measurement holds 0 points.')"},
          Case{QStringLiteral("GetNumberPoints"), {}, "(0, 101, '')"}})
        EXPECT_EQ(Call(c.method, c.args), c.answer) << c.method.toStdString();

    // A second start only shows the first window and ends at once.
    QProcess second;
    Start(second, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(Call(QStringLiteral("GetProbeType")), "(0, 2, '')");

    EXPECT_EQ(Call(QStringLiteral("Quit")), "(0, '')");
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 0);
}

} // namespace

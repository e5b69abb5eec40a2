// vovur across real processes on a session bus of the test's own: started for automation it
// serves Vovur.Document with its 36 methods, answers refusals with their reasons, a second
// start hands over to it and ends, and Quit ends it after its answer. Against the analyzer
// simulator's probe fixture with its calibration module served on a local socket, the program
// finds the module, and a refresh from it undoes a drift of the fixture's error box.

#include "platform/registry/Store.h"
#include "tests/support/bus/AnalyzerAwayAnswer.h"
#include "tests/support/bus/TestBus.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <cctype>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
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
        env = bus.ProgramEnvironment(home.path(), config);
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
        p.start(QString::fromUtf8(VOVUR_PROGRAM), args);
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

    // Started on the simulator's probe fixture at port with its module on socket, connected
    // once ReadIFBW finds the analyzer. offline: started without connecting, the analyzer at
    // port stored, once its interface is served.
    void StartOn(unsigned port, const std::string& socket, bool offline = false) {
        {
            reg::Store s(StorePath());
            const std::string key = "Software\\Corvane\\Velloran\\Instrument";
            ASSERT_EQ(
                s.setString(key, "INSTRUMENT CLSID", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}"),
                reg::Status::Ok);
            ASSERT_EQ(s.setString(key, "INSTRUMENT ADDRESS",
                                  "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET"),
                      reg::Status::Ok);
            ASSERT_EQ(
                s.setString(key, "IEEE GPIB CARD CLSID", "{00000000-0000-0000-0000-000000000000}"),
                reg::Status::Ok);
            ASSERT_EQ(s.setDword("Software\\Corvane\\Velloran\\Coaxial Vovur Method\\Preferences",
                                 "Offline", offline ? 1 : 0),
                      reg::Status::Ok);
        }
        QProcess regsvr;
        regsvr.setProcessEnvironment(env);
        regsvr.start(QString::fromUtf8(REGSVR_PROGRAM),
                     {QStringLiteral("-s"), QString::fromUtf8(TREKMOD_MODULE)});
        ASSERT_TRUE(regsvr.waitForFinished(20000));
        ASSERT_EQ(regsvr.exitCode(), 0) << regsvr.readAll().toStdString();
        env.insert(QStringLiteral("VEXLINK_MODULE_SOCKET"), QString::fromStdString(socket));
        Start(first, {});
        if (offline) {
            ASSERT_TRUE(Served()) << first.readAll().toStdString();
            return;
        }
        std::string reply;
        for (int i = 0; i < 150 && reply.rfind("(0,", 0) != 0; ++i) {
            reply = Call(QStringLiteral("ReadIFBW"), {QStringLiteral("0")});
            if (reply.rfind("(0,", 0) != 0)
                QThread::msleep(200);
        }
        ASSERT_EQ(reply.rfind("(0,", 0), 0u) << reply << first.readAll().toStdString();
    }

    std::filesystem::path StorePath() const {
        return std::filesystem::path(home.path().toStdString()) / "config" / "Corvane" /
               "Velloran" / "registry.txt";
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
            line.compare(name, 7, "Invoke(") != 0 && // the call by identifier
            line.compare(name, 8, "EndWait(") != 0)  // the bus's end of a wait
            ++methods;
    }
    EXPECT_EQ(methods, 36) << xml;

    struct Case {
        QString method;
        QStringList args;
        std::string answer;
    };
    for (const Case& c : {Case{QStringLiteral("SetProbeType"), {QStringLiteral("2")}, "(0, '')"},
                          Case{QStringLiteral("GetProbeType"), {}, "(0, 2, '')"},
                          Case{QStringLiteral("ReadIFBW"),
                               {QStringLiteral("100")},
                               "(1, 100.0, 'This function requires an instrument.')"},
                          Case{QStringLiteral("GetMeasurement"),
                               {QStringLiteral("0")},
                               "(1, 0.0, 0.0, 0.0, 'Channel 1 holds no measurement.')"},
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

// The simulator's probe fixture with its calibration module on a local socket; control lines
// on its standard input say what is under the probe.
class ProbeSimulator {
public:
    // `socketPort`: the port of its socket link, 0 for a free one.
    explicit ProbeSimulator(const std::string& moduleSocket, unsigned socketPort = 0) {
        QStringList args{
            QStringLiteral("--fixture"),        QStringLiteral("probe"),
            QStringLiteral("--probe-type"),     QStringLiteral("1"),
            QStringLiteral("--identification"), QStringLiteral("Trekla,T4451A,SIM0001,1.0"),
            QStringLiteral("--module-socket"),  QString::fromStdString(moduleSocket)};
        if (socketPort != 0)
            args += {QStringLiteral("--socket-port"), QString::number(socketPort)};
        process.start(QString::fromUtf8(VNA_SIM_PROGRAM), args);
        if (!process.waitForStarted(10000))
            return;
        for (int i = 0; i < 100 && port == 0; ++i) {
            if (!process.canReadLine() && !process.waitForReadyRead(200))
                continue;
            while (process.canReadLine() && port == 0)
                std::sscanf(process.readLine().constData(), "SOCKET %u", &port);
        }
    }
    ~ProbeSimulator() {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    // The simulator's answer to one control line ("OK" when taken).
    std::string Control(const std::string& line) {
        process.write((line + "\n").c_str());
        for (int i = 0; i < 50; ++i) {
            if (!process.canReadLine() && !process.waitForReadyRead(200))
                continue;
            const std::string answer = process.readLine().trimmed().toStdString();
            // The ports it serves are announced on the same output.
            if (answer.rfind("HISLIP ", 0) != 0 && answer.rfind("VXI11 ", 0) != 0)
                return answer;
        }
        return {};
    }

    QProcess process;
    unsigned port = 0;
};

// The sample's permittivity as the automation reports it at point i, losses positive.
std::complex<double> Measured(const std::string& reply) {
    int result = -1;
    double f = 0, re = 0, im = 0;
    if (std::sscanf(reply.c_str(), "(%d, %lf, %lf, %lf", &result, &f, &re, &im) != 4 || result != 0)
        return {0, 0};
    return {re, im};
}

// The analyzer goes away and comes back at its address: the calls meanwhile say the connection
// was lost, and the first call after its return connects again by itself.
TEST_F(VovurProcess, ACallAfterTheAnalyzerCameBackConnectsAgainByItself) {
    const std::string socket = home.path().toStdString() + "/probe-module.sock";
    auto sim = std::make_unique<ProbeSimulator>(socket);
    ASSERT_NE(sim->port, 0u) << sim->process.readAllStandardError().toStdString();
    const unsigned port = sim->port;
    StartOn(port, socket);
    if (HasFatalFailure())
        return;
    sim->process.kill();
    ASSERT_TRUE(sim->process.waitForFinished(10000));
    sim.reset();
    const std::string address = "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET";
    for (int call = 0; call < 2; ++call) {
        const std::string lost = Call(QStringLiteral("ReadIFBW"), {QStringLiteral("0")});
        EXPECT_EQ(lost.rfind("(1, 0.0, 'The analyzer did not report its IF bandwidth. The "
                             "connection to the analyzer at " +
                                 address + " was lost",
                             0),
                  0u)
            << call << ": " << lost;
    }
    ProbeSimulator back(home.path().toStdString() + "/probe-module-2.sock", port);
    ASSERT_EQ(back.port, port) << back.process.readAllStandardError().toStdString();
    EXPECT_EQ(Call(QStringLiteral("SetIFBW"), {QStringLiteral("1000")}), "(0, '')");
    EXPECT_EQ(Call(QStringLiteral("ReadIFBW"), {QStringLiteral("0")}), "(0, 1000.0, '')");
    EXPECT_EQ(first.state(), QProcess::Running);
}

// Started offline, a call that needs the analyzer asks nobody "Connect now?": it connects to the
// stored analyzer; while nothing listens there each call says why it could not and the choice
// is kept, and once the analyzer is at its address the next call connects and measures.
TEST_F(VovurProcess, ACallNeedingTheAnalyzerConnectsToTheStoredOneWithoutAsking) {
    const std::string socket = home.path().toStdString() + "/probe-module.sock";
    unsigned port = 0;
    {
        ProbeSimulator gone(socket);
        port = gone.port;
        ASSERT_NE(port, 0u) << gone.process.readAllStandardError().toStdString();
        gone.process.kill();
        ASSERT_TRUE(gone.process.waitForFinished(10000));
    }
    StartOn(port, socket, true);
    if (HasFatalFailure())
        return;
    const std::string address = "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET";
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        velloran::testing::ExpectAnalyzerAwayAnswer(Call(QStringLiteral("CalibrateProbeStd1")),
                                                    address, port);
    }
    ProbeSimulator back(home.path().toStdString() + "/probe-module-2.sock", port);
    ASSERT_EQ(back.port, port) << back.process.readAllStandardError().toStdString();
    ASSERT_EQ(back.Control("probe air"), "OK");
    EXPECT_EQ(Call(QStringLiteral("CalibrateProbeStd1")), "(0, '')");
    EXPECT_EQ(Call(QStringLiteral("SetIFBW"), {QStringLiteral("1000")}), "(0, '')");
    EXPECT_EQ(Call(QStringLiteral("ReadIFBW"), {QStringLiteral("0")}), "(0, 1000.0, '')");
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(VovurProcess, FindsTheSimulatorsModuleAndARefreshFromItUndoesADrift) {
    const std::string socket = home.path().toStdString() + "/probe-module.sock";
    ProbeSimulator sim(socket);
    ASSERT_NE(sim.port, 0u) << sim.process.readAllStandardError().toStdString();
    StartOn(sim.port, socket);
    if (HasFatalFailure())
        return;

    EXPECT_EQ(
        Call(QStringLiteral("SetMeasurement"), {QStringLiteral("300e6"), QStringLiteral("3e9"),
                                                QStringLiteral("11"), QStringLiteral("0")}),
        "(0, '')");
    EXPECT_EQ(Call(QStringLiteral("SetCalType"), {QStringLiteral("1")}), "(0, '')");
    EXPECT_EQ(Call(QStringLiteral("SetTemperature"), {QStringLiteral("25")}), "(0, '')");
    // The module as refresh standard is taken only when the program finds a module.
    EXPECT_EQ(Call(QStringLiteral("SetRefreshStd"), {QStringLiteral("3")}), "(0, '')");
    ASSERT_EQ(Call(QStringLiteral("GetRefreshStd")), "(0, 3, '')") << "the module was not found";
    struct Step {
        const char* under;
        const char* method;
    };
    for (const Step& s :
         {Step{"probe air", "CalibrateProbeStd1"}, Step{"probe short", "CalibrateProbeStd2"},
          Step{"probe water 25", "CalibrateProbeStd3"}}) {
        ASSERT_EQ(sim.Control(s.under), "OK") << s.under;
        ASSERT_EQ(Call(QString::fromLatin1(s.method)), "(0, '')") << s.method;
    }
    // The sample: e = 25 - j3; the worst relative error over the sweep's 11 points.
    const std::complex<double> sample(25.0, 3.0);
    ASSERT_EQ(sim.Control("probe epsilon 25,-3"), "OK");
    const auto worst = [&] {
        EXPECT_EQ(Call(QStringLiteral("TriggerProbe")), "(0, '')");
        double w = 0;
        for (int i = 0; i < 11; ++i)
            w = std::max(
                w, std::abs(Measured(Call(QStringLiteral("GetMeasurement"), {QString::number(i)})) -
                            sample) /
                       std::abs(sample));
        return w;
    };
    EXPECT_LT(worst(), 1e-4);
    ASSERT_EQ(sim.Control("probe drift 0.04,-5e-12"), "OK");
    EXPECT_GT(worst(), 1e-2) << "the drift shows";
    EXPECT_EQ(Call(QStringLiteral("RefreshCal")), "(0, '')");
    EXPECT_LT(worst(), 1e-4) << "the refresh from the module undoes it";

    EXPECT_EQ(Call(QStringLiteral("Quit")), "(0, '')");
    ASSERT_TRUE(first.waitForFinished(15000));
}

} // namespace

namespace {

// While CalibrateProbe waits for the operator, every other call is refused as busy. A caller
// who leaves (its client gives up and ends) ends that wait as Abort would, and so does EndWait
// for a caller who stays: the next call is served.
TEST_F(VovurProcess, AWaitForTheOperatorEndsWhenItsCallerLeavesOrEndsIt) {
    const std::string socket = home.path().toStdString() + "/probe-module.sock";
    ProbeSimulator sim(socket);
    ASSERT_NE(sim.port, 0u) << sim.process.readAllStandardError().toStdString();
    StartOn(sim.port, socket);
    if (HasFatalFailure())
        return;
    const QStringList calibrate{
        QStringLiteral("call"),          QStringLiteral("--session"),
        QStringLiteral("--timeout"),     QStringLiteral("2"),
        QStringLiteral("--dest"),        kBusName,
        QStringLiteral("--object-path"), QStringLiteral("/Object"),
        QStringLiteral("--method"),      QStringLiteral("Vovur.Document.CalibrateProbe")};
    // Served once the wait has ended; refused as busy while it lasts.
    const auto servedAgain = [this] {
        std::string reply;
        for (int i = 0; i < 100; ++i) {
            reply = Call(QStringLiteral("GetTemperature"));
            if (reply.find("Busy") == std::string::npos)
                break;
            QThread::msleep(100);
        }
        return reply;
    };

    // The caller gives up after 2 s and ends.
    Gdbus(calibrate);
    EXPECT_EQ(servedAgain(), "(0, 25.0, '')");

    // A caller who stays; the wait has begun once another call is refused as busy.
    QStringList staying = calibrate;
    staying[3] = QStringLiteral("60");
    QProcess waiting;
    waiting.setProcessEnvironment(env);
    waiting.setProcessChannelMode(QProcess::MergedChannels);
    waiting.start(QStringLiteral("gdbus"), staying);
    ASSERT_TRUE(waiting.waitForStarted(10000));
    bool busy = false;
    for (int i = 0; i < 100 && !busy; ++i) {
        busy = Call(QStringLiteral("GetTemperature")).find("Busy") != std::string::npos;
        if (!busy)
            QThread::msleep(100);
    }
    ASSERT_TRUE(busy);
    EXPECT_EQ(Call(QStringLiteral("EndWait")), "(0, '')");
    ASSERT_TRUE(waiting.waitForFinished(30000));
    const std::string ended = waiting.readAll().trimmed().toStdString();
    EXPECT_EQ(ended.rfind("(1, ", 0), 0u) << ended;
    EXPECT_NE(ended.find("ended over the bus"), std::string::npos) << ended;
    EXPECT_EQ(Call(QStringLiteral("EndWait")), "(1, 'No call waits for the operator.')");
    EXPECT_EQ(servedAgain(), "(0, 25.0, '')");
}

} // namespace

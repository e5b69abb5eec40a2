// The cavity program across real processes on a session bus of the test's own, with the real
// engine module measuring the simulator's cavity over loopback: a second start handing its
// setup file over to the running instance, the hidden start for automation driven by gdbus,
// the registration switches, and the end after start-up when there is no engine.

#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"
#include "sim/vna/Fault.h"
#include "sim/vna/Resonator.h"
#include "sim/vna/ScpiPersonality.h"
#include "tests/sim/vna/SimulatorPeer.h"
#include "tests/support/bus/TestBus.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <vector>

namespace {

namespace reg = velloran::registry;

const QString kBusName =
    QStringLiteral("com.corvane.Velloran.Class_E54B901F_F600_42E7_8396_656EBDCAFC0B");

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "cavity-process-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

velloran::sim::AnalyzerConfig Cavity() {
    velloran::sim::AnalyzerConfig c;
    c.resonator.kind = velloran::sim::Resonator::Kind::Cavity;
    c.resonator.resonance = 2.45e9;
    c.resonator.q = 3000;
    return c;
}

class CavityProcess : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(bus.Start()) << bus.Failure().toStdString();
        config = home.path().toStdString() + "/config";
        std::filesystem::create_directories(config + "/Corvane/Velloran");
        env = bus.ProgramEnvironment(home.path(), QString::fromStdString(config));
    }
    void TearDown() override {
        if (first.state() != QProcess::NotRunning) {
            first.kill();
            first.waitForFinished(10000);
        }
    }
    reg::Store Store() const { return reg::Store(config + "/Corvane/Velloran/registry.txt"); }
    // The build tree's module registrations and the simulator as the stored analyzer.
    void WithEngineAndAnalyzer() {
        std::filesystem::copy_file(
            std::filesystem::path(VELLORAN_TEST_CONFIG_HOME) / "Corvane/Velloran/registry.txt",
            config + "/Corvane/Velloran/registry.txt",
            std::filesystem::copy_options::overwrite_existing);
        const reg::Store store = Store();
        const std::string key(reg::kInstrumentKey);
        store.createKey(key);
        store.setString(key, reg::instrument::kInstrumentClsid,
                        "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
        store.setString(key, reg::instrument::kInstrumentAddress, sim.server.socketResource());
        store.setString(key, reg::instrument::kCardClsid, "{00000000-0000-0000-0000-000000000000}");
    }
    void Start(QProcess& p, const QStringList& args) {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(program, args);
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    // Runs the program to its end: its exit code, -1 when it did not end in time.
    int Run(const QStringList& args, int ms = 30000) {
        QProcess p;
        Start(p, args);
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitCode();
    }
    std::string Gdbus(const QString& method, const QStringList& args = {}) {
        QProcess gdbus;
        gdbus.setProcessEnvironment(env);
        gdbus.setProcessChannelMode(QProcess::MergedChannels);
        gdbus.start(QStringLiteral("gdbus"),
                    QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                QStringLiteral("--timeout"), QStringLiteral("60"),
                                QStringLiteral("--dest"), kBusName,
                                QStringLiteral("--object-path"), QStringLiteral("/Object"),
                                QStringLiteral("--method"),
                                method.contains(QChar('.'))
                                    ? method
                                    : QStringLiteral("Cavity.Document.") + method,
                                QStringLiteral("--")} +
                        args);
        gdbus.waitForFinished(70000);
        return gdbus.readAll().trimmed().toStdString();
    }
    // Waits until the running instance serves its document (owns the class's bus name).
    bool Served() {
        return bus.WaitForOwner(kBusName, 60000,
                                [this] { return first.state() == QProcess::Running; });
    }
    std::string Setup(double start, double stop, int points) {
        const std::string path = home.path().toStdString() + "/zoomed setup.cav";
        std::ofstream(path) << "VELLORAN CAVITY SETUP 1\nstart " << start << "\nstop " << stop
                            << "\npower -10\nifbw 1000\npoints " << points << "\nports 1 2\n";
        return path;
    }
    // "(0, fs, q)" of MeasureFandQ.
    static bool Parse(const std::string& reply, double& fs, double& q) {
        std::string text = reply;
        for (char& c : text)
            if (c == '(' || c == ')' || c == ',')
                c = ' ';
        std::istringstream in(text);
        int result = -1;
        return static_cast<bool>(in >> result >> fs >> q) && result == 0;
    }

    // The program registered and serving over the bus, its sweep of 201 points five
    // bandwidths either side of the resonance.
    void ServeOverFiveBandwidths() {
        EXPECT_EQ(Run({QStringLiteral("-Regserver")}), 0);
        Start(first, {QStringLiteral("-Automation")});
        ASSERT_TRUE(Served()) << first.readAll().toStdString();
        const double bandwidth = 2.45e9 / 3000;
        ASSERT_EQ(Gdbus(QStringLiteral("SetRange"),
                        {QString::number(2.45e9 - 5 * bandwidth, 'f', 0),
                         QString::number(2.45e9 + 5 * bandwidth, 'f', 0), QStringLiteral("-10.0"),
                         QStringLiteral("1000.0"), QStringLiteral("201")}),
                  "(0, '')");
    }

    QString program = QString::fromUtf8(CAVITY_PROGRAM);
    QTemporaryDir home;
    velloran::testing::PrivateBus bus;
    QProcessEnvironment env;
    QProcess first;
    std::string config;
    velloran::testing::SimulatorPeer sim{Cavity()};
};

TEST_F(CavityProcess, ASecondStartHandsItsSetupFileToTheRunningInstanceAndEnds) {
    WithEngineAndAnalyzer();
    Start(first, {});
    ASSERT_TRUE(Served()) << first.readAll().toStdString();
    // The default sweep is too coarse for this cavity's peak; the handed-over setup is not.
    const double bandwidth = 2.45e9 / 3000;
    Setup(2.45e9 - 5 * bandwidth, 2.45e9 + 5 * bandwidth, 301);
    // Named relative to the second start's folder, which is not the first one's.
    QProcess second;
    second.setWorkingDirectory(home.path());
    Start(second, {QStringLiteral("zoomed setup.cav")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAll().toStdString();
    double fs = 0, q = 0;
    bool measured = false;
    for (int i = 0; i < 50 && !measured; ++i) {
        measured = Parse(Gdbus(QStringLiteral("MeasureFandQ")), fs, q);
        if (!measured)
            QThread::msleep(100);
    }
    ASSERT_TRUE(measured);
    EXPECT_NEAR(fs, 2.45e9, 1e-6 * 2.45e9);
    EXPECT_NEAR(q, 3000, 30);
    // Without a file, or a file of blanks, or for automation: only shown, and the start ends.
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(Run({QStringLiteral("   ")}), 0);
    EXPECT_EQ(Run({QStringLiteral("-Embedding")}), 0);
    EXPECT_EQ(first.state(), QProcess::Running);

    // A file that is not there: the running window tells its operator, in a box that waits
    // for them, so a client's call is told the program is busy.
    EXPECT_EQ(Run({home.path() + QStringLiteral("/missing.cav")}), 0);
    std::string answer;
    for (int i = 0; i < 100 && answer.find("a window waits for the operator") == std::string::npos;
         ++i) {
        answer = Gdbus(QStringLiteral("ShowDialog"));
        QThread::msleep(100);
    }
    EXPECT_NE(answer.find("com.corvane.Velloran.Error.Busy"), std::string::npos) << answer;
}

TEST_F(CavityProcess, StartedForAutomationItMeasuresForGdbusAndAnswersAFailureWithABusError) {
    WithEngineAndAnalyzer();
    // The registration a normal start writes; the automation start finds its ProgID there.
    EXPECT_EQ(Run({QStringLiteral("-Regserver")}), 0);
    std::string named;
    ASSERT_EQ(Store().getString("Software\\Classes\\Cavity.Document\\CLSID", "", named), reg::Status::Ok);
    EXPECT_EQ(named, "{E54B901F-F600-42E7-8396-656EBDCAFC0B}");
    Start(first, {QStringLiteral("-Automation")});
    ASSERT_TRUE(Served()) << first.readAll().toStdString();
    const double bandwidth = 2.45e9 / 3000;
    EXPECT_EQ(Gdbus(QStringLiteral("SetRange"),
                    {QString::number(2.45e9 - 4 * bandwidth, 'f', 0),
                     QString::number(2.45e9 + 4 * bandwidth, 'f', 0), QStringLiteral("-10.0"),
                     QStringLiteral("1000.0"), QStringLiteral("301")}),
              "(0, '')");
    double fs = 0, q = 0;
    ASSERT_TRUE(Parse(Gdbus(QStringLiteral("MeasureFandQ")), fs, q));
    EXPECT_NEAR(fs, 2.45e9, 1e-6 * 2.45e9);
    EXPECT_NEAR(q, 3000, 30);
    // e' = 1 + (fc - fs) Vc / (2 fs Vs), e'' = Vc / (4 Vs) (1/Qs - 1/Qc). A sample that shifts
    // the resonance by more than 2 % is beyond the first-order formula: the answer's text says
    // so, as the window does beside the result; a smaller one's answer has no text.
    const struct {
        const char* vs;
        double volume;
        const char* text;
    } samples[] = {{"4e-8", 4e-8, "The sample shifts the resonance by 2.08 % "},
                   {"4e-9", 4e-9, ", '')"}};
    for (const auto& sample : samples) {
        const double fsLoaded = 2.45e9 / (1 + 0.05e9 / 2.4e9 * sample.volume / 4e-8);
        const std::string astm =
            Gdbus(QStringLiteral("CalculateASTM"),
                  {QStringLiteral("2e-5"), QStringLiteral("2.45e9"), QStringLiteral("3000.0"),
                   QString::fromLatin1(sample.vs), QString::number(fsLoaded, 'f', 0),
                   QStringLiteral("2500.0")});
        double er = 0, ei = 0;
        ASSERT_TRUE(Parse(astm, er, ei)) << astm;
        const double fsSent = std::round(fsLoaded);
        EXPECT_NEAR(er, 1 + (2.45e9 - fsSent) * 2e-5 / (2 * fsSent * sample.volume), 1e-4 * er);
        EXPECT_NEAR(ei, 2e-5 / (4 * sample.volume) * (1 / 2500.0 - 1 / 3000.0), 1e-4 * ei);
        EXPECT_NE(astm.find(sample.text), std::string::npos) << astm;
    }
    const std::string spdr =
        Gdbus(QStringLiteral("CalculateSPDR"),
              {QStringLiteral("0.001"), QStringLiteral("5e9"), QStringLiteral("1e4"),
               QStringLiteral("4.9e9"), QStringLiteral("9e3"), QStringLiteral("'/no/resonator.spdr'")});
    // The engine's failure, led by the message its window would have shown (nothing waits
    // for the window during a call).
    EXPECT_NE(spdr.find("com.corvane.Velloran.Error.Failed: "), std::string::npos) << spdr;
    EXPECT_NE(spdr.find("\nThe call failed (0x80004005)"), std::string::npos) << spdr;
    EXPECT_EQ(spdr.find(": \nThe call failed"), std::string::npos) << spdr;
    // The interface has no properties, and stock clients' code generators take its
    // introspection data.
    EXPECT_EQ(Gdbus(QStringLiteral("org.freedesktop.DBus.Properties.GetAll"),
                    {QStringLiteral("Cavity.Document")}),
              "(@a{sv} {},)");
    QProcess check;
    check.setProcessEnvironment(env);
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QString::fromUtf8(CODEGEN_CHECK), {kBusName, home.path() + QStringLiteral("/codegen")});
    ASSERT_TRUE(check.waitForFinished(120000));
    if (check.exitCode() != 77) {
        EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
    }
    // The application keeps running and serving.
    EXPECT_EQ(Gdbus(QStringLiteral("Zoom")), "(0, '')");
    EXPECT_EQ(first.state(), QProcess::Running);
    first.kill();
    first.waitForFinished(10000);
    EXPECT_EQ(Run({QStringLiteral("-Unregserver")}), 0);
    EXPECT_FALSE(Store().keyExists("Software\\Classes\\Cavity.Document"));
}

// Paths that are no setup or resonator file, given over the bus, are answered with a bus error
// naming them (a FIFO and /dev/zero at once), and the program serves the next call.
TEST_F(CavityProcess, FilesThatAreNoFilesAreRefusedOverTheBusAndTheProgramServesOn) {
    WithEngineAndAnalyzer();
    EXPECT_EQ(Run({QStringLiteral("-Regserver")}), 0);
    Start(first, {QStringLiteral("-Automation")});
    ASSERT_TRUE(Served()) << first.readAll().toStdString();
    const std::string folder = home.path().toStdString() + "/folder.cav";
    const std::string pipe = home.path().toStdString() + "/pipe.cav";
    std::filesystem::create_directory(folder);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {folder, pipe, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        const std::string reply =
            Gdbus(QStringLiteral("OpenSetupFile"), {QString::fromStdString("'" + path + "'")});
        EXPECT_NE(reply.find("com.corvane.Velloran.Error.Failed: "), std::string::npos) << reply;
        EXPECT_NE(reply.find("The setup file could not be opened: " + path), std::string::npos)
            << reply;
    }
    const std::string spdr =
        Gdbus(QStringLiteral("CalculateSPDR"),
              {QStringLiteral("0.001"), QStringLiteral("5e9"), QStringLiteral("1e4"),
               QStringLiteral("4.9e9"), QStringLiteral("9e3"), QString::fromStdString("'" + folder + "'")});
    EXPECT_NE(spdr.find("The resonator file could not be opened: " + folder + " is a folder"),
              std::string::npos)
        << spdr;
    // A path longer than the 1999 characters taken is refused whole by both methods that take
    // one: its first 1999 characters would name another file.
    const QString tooLong = QString::fromStdString("'" + home.path().toStdString() + "/" +
                                                   std::string(2000, 'a') + "'");
    for (const auto& [method, args] :
         {std::pair{QStringLiteral("OpenSetupFile"), QStringList{tooLong}},
          std::pair{QStringLiteral("CalculateSPDR"),
                    QStringList{QStringLiteral("0.001"), QStringLiteral("5e9"),
                                QStringLiteral("1e4"), QStringLiteral("4.9e9"),
                                QStringLiteral("9e3"), tooLong}}}) {
        const std::string reply = Gdbus(method, args);
        EXPECT_NE(reply.find("The path is longer than 1999 characters."), std::string::npos)
            << method.toStdString() << ": " << reply;
    }
    const std::string astm = Gdbus(QStringLiteral("CalculateASTM"),
                                   {QStringLiteral("2e-5"), QStringLiteral("2.45e9"),
                                    QStringLiteral("3000.0"), QStringLiteral("4e-8"),
                                    QStringLiteral("2.46e9"), QStringLiteral("2500.0")});
    EXPECT_NE(astm.find("The loaded resonance lies above the empty one"), std::string::npos)
        << astm;
    const std::string good = Gdbus(QStringLiteral("OpenSetupFile"),
                                   {QString::fromStdString("'" + Setup(2.4e9, 2.5e9, 201) + "'")});
    EXPECT_EQ(good.rfind("(0, ", 0), 0u) << good;
    EXPECT_EQ(first.state(), QProcess::Running);
}

// Ninety clients ask for a measurement at once while one runs: beyond the limit of waiting
// calls they are refused as busy at once, and a call whose client timed out and ended is not
// measured any more, so the next call is answered after the ones still waited for.
TEST_F(CavityProcess, ManyConcurrentMeasurementsGetBusyBeyondTheLimitAndGoneCallersAreNotMeasured) {
    WithEngineAndAnalyzer();
    ASSERT_NO_FATAL_FAILURE(ServeOverFiveBandwidths());
    // Every measurement takes seconds longer than it would, each reply of a few queries coming
    // late but within a second: the program pumps no messages while it measures, and not all
    // the calls that wait are measured before their clients give up.
    for (const char* query : {"SENS:SWE:POIN?", "SENS:FREQ:STOP?", "SENS:BWID?"}) {
        velloran::sim::Fault slow;
        slow.kind = velloran::sim::Fault::Kind::LateReply;
        slow.match = query;
        slow.delay = std::chrono::milliseconds(800);
        slow.times = -1;
        sim.server.inject(slow);
    }
    const std::size_t logStart = sim.server.log().messages().size();
    const auto client = [this](int timeoutSeconds) {
        auto p = std::make_unique<QProcess>();
        p->setProcessEnvironment(env);
        p->setProcessChannelMode(QProcess::MergedChannels);
        p->start(QStringLiteral("gdbus"),
                 {QStringLiteral("call"), QStringLiteral("--session"), QStringLiteral("--timeout"),
                  QString::number(timeoutSeconds), QStringLiteral("--dest"), kBusName,
                  QStringLiteral("--object-path"), QStringLiteral("/Object"),
                  QStringLiteral("--method"), QStringLiteral("Cavity.Document.MeasureFandQ")});
        return p;
    };
    const auto blocker = client(120);
    QThread::msleep(1000); // its measurement has begun
    constexpr int kClients = 90;
    std::vector<std::unique_ptr<QProcess>> clients;
    for (int i = 0; i < kClients; ++i)
        clients.push_back(client(40));
    int ok = 0, busy = 0, timedOut = 0;
    std::string other;
    for (auto& c : clients) {
        ASSERT_TRUE(c->waitForFinished(120000));
        const std::string reply = c->readAll().trimmed().toStdString();
        if (reply.rfind("(0, ", 0) == 0)
            ++ok;
        else if (reply.find("com.corvane.Velloran.Error.Busy") != std::string::npos)
            ++busy;
        else if (reply.find("Timeout was reached") != std::string::npos)
            ++timedOut;
        else
            other += reply + "\n";
    }
    ASSERT_TRUE(blocker->waitForFinished(120000));
    EXPECT_EQ(blocker->readAll().trimmed().toStdString().rfind("(0, ", 0), 0u);
    EXPECT_EQ(other, "");
    // Nearly all arrived during the first measurement: the limit of 64 waiting calls held.
    EXPECT_GE(busy, kClients - 64 - 6) << ok << " measured, " << timedOut << " timed out";
    EXPECT_GE(timedOut, 20) << "the case of callers that left did arise";
    // The next call is served once the calls of the clients still there are: the ones that
    // left were not measured.
    double fs = 0, q = 0;
    ASSERT_TRUE(Parse(Gdbus(QStringLiteral("MeasureFandQ")), fs, q));
    EXPECT_NEAR(fs, 2.45e9, 1e-6 * 2.45e9);
    int measured = 0;
    const auto log = sim.server.log().messages();
    for (std::size_t i = logStart; i < log.size(); ++i)
        if (log[i].find("TRAC:DATA?") != std::string::npos)
            ++measured;
    // The blocker, the calls answered and the last call; the few calls whose clients gave up
    // in the middle of their measurement add theirs, the many that gave up waiting do not.
    EXPECT_GE(measured, ok + 2);
    EXPECT_LE(measured, ok + 2 + 5) << timedOut << " clients timed out";
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(CavityProcess, WithoutAnEngineTheApplicationEndsAfterItsStartUp) {
    // A store without the engine's registration, and the program in a folder of no
    // installation: no class store beside it registers the engine either.
    const std::filesystem::path bin = home.path().toStdString() + "/bin";
    std::filesystem::create_directories(bin);
    std::filesystem::copy_file(CAVITY_PROGRAM, bin / "cavity");
    program = QString::fromStdString((bin / "cavity").string());
    EXPECT_EQ(Run({}, 20000), 0);
}

} // namespace

namespace {

// An analyzer that goes silent, answers a query with an oversized reply or with one repeated
// without end, or drops the connection: the call fails naming what happened and the command
// it happened to, and the next call measures the cavity again (the program is not restarted).
TEST_F(CavityProcess, EachAnalyzerFaultFailsOneCallNamingItsCauseAndTheNextCallMeasures) {
    WithEngineAndAnalyzer();
    // Seconds, so a silent analyzer fails its call within the bus call's time-out.
    ASSERT_EQ(Store().setDword(std::string(reg::kInstrumentKey), "InstrumentWaitLimit", 5),
              reg::Status::Ok);
    ASSERT_NO_FATAL_FAILURE(ServeOverFiveBandwidths());
    const std::string address = sim.server.socketResource();
    const auto measures = [this](const char* after) {
        double fs = 0, q = 0;
        const std::string reply = Gdbus(QStringLiteral("MeasureFandQ"));
        EXPECT_TRUE(Parse(reply, fs, q)) << after << ": " << reply;
        EXPECT_NEAR(fs, 2.45e9, 1e-6 * 2.45e9) << after;
        EXPECT_NEAR(q, 3000, 30) << after;
    };
    measures("the start");
    using K = velloran::sim::Fault::Kind;
    struct Case {
        const char* name;
        K kind;
        int copies;
        std::size_t replySize;
        std::string failure;
    };
    const std::string query = "\"SENS:BWID? MIN\"";
    const Case cases[] = {
        {"silent", K::NoReply, 1, 0,
         "The analyzer at " + address + " is not answering: " + query +
             " had no reply within 5 s."},
        {"oversized", K::ReplaceReply, 1, 30000,
         "The analyzer did not take the sweep settings. The analyzer answered " + query +
             " with \"7777"},
        {"repeated", K::ReplaceReply, 20000, 10,
         "The analyzer did not take the sweep settings. The analyzer answered " + query +
             " with 7777777777, outside its limits"},
        {"dropped", K::DropConnection, 1, 0,
         "The connection to the analyzer at " + address + " was lost: " + query + " had no reply."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        velloran::sim::Fault f;
        f.kind = c.kind;
        f.match = "SENS:BWID? MIN";
        f.copies = c.copies;
        f.reply = std::string(c.replySize, '7');
        sim.server.inject(f);
        const std::string failed = Gdbus(QStringLiteral("MeasureFandQ"));
        EXPECT_NE(failed.find("com.corvane.Velloran.Error.Failed: " + c.failure), std::string::npos)
            << failed;
        measures(c.name);
    }
    EXPECT_EQ(first.state(), QProcess::Running);
}

// An analyzer that has gone from its address: every call that needs it tries it again and says
// that it could not.
TEST_F(CavityProcess, AnAnalyzerGoneFromItsAddressIsSaidToBeAtEachCall) {
    WithEngineAndAnalyzer();
    auto gone = std::make_unique<velloran::testing::SimulatorPeer>(Cavity());
    const std::string address = gone->server.socketResource();
    Store().setString(std::string(reg::kInstrumentKey), reg::instrument::kInstrumentAddress,
                      address);
    EXPECT_EQ(Run({QStringLiteral("-Regserver")}), 0);
    Start(first, {QStringLiteral("-Automation")});
    ASSERT_TRUE(Served()) << first.readAll().toStdString();
    double fs = 0, q = 0;
    ASSERT_TRUE(Parse(Gdbus(QStringLiteral("MeasureFandQ")), fs, q));
    gone.reset();
    for (int call = 0; call < 2; ++call) {
        const std::string reply = Gdbus(QStringLiteral("MeasureFandQ"));
        EXPECT_NE(reply.find("com.corvane.Velloran.Error.Failed: The connection to the analyzer "
                             "at " +
                             address + " was lost"),
                  std::string::npos)
            << call << ": " << reply;
        EXPECT_NE(reply.find("could not be made again"), std::string::npos)
            << call << ": " << reply;
    }
    EXPECT_EQ(first.state(), QProcess::Running);
}

} // namespace

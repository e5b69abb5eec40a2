// vudo as an automation server across real processes on a session bus of the test's own:
// started hidden for automation, driven by gdbus and python3-dbus, a second start handing
// over to it, and Quit; then connected to the analyzer simulator (its own process, over
// loopback): refusals answered with their reasons, nothing waiting for a window, one call at a
// time, and the charts' traces, markers and limit test read after a measurement.

#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"
#include "tests/support/bus/AnalyzerAwayAnswer.h"
#include "tests/support/bus/TestBus.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <arpa/inet.h>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

namespace reg = velloran::registry;

const QString kBusName =
    QStringLiteral("com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2027");

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "vudo-automation-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

QStringList CallArguments(const QString& method, const QStringList& args, int timeout = 30) {
    return QStringList{QStringLiteral("call"),
                       QStringLiteral("--session"),
                       QStringLiteral("--timeout"),
                       QString::number(timeout),
                       QStringLiteral("--dest"),
                       kBusName,
                       QStringLiteral("--object-path"),
                       QStringLiteral("/Object"),
                       QStringLiteral("--method"),
                       method.contains(QChar('.')) ? method
                                                   : QStringLiteral("Dadu.Dadavivu.") + method,
                       QStringLiteral("--")} +
           args;
}

class VudoAutomation : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(bus.Start()) << bus.Failure().toStdString();
        config = home.path() + QStringLiteral("/config");
        std::filesystem::create_directories(StorePath().parent_path());
        env = bus.ProgramEnvironment(home.path(), config);
    }
    void TearDown() override {
        for (QProcess* p : {&first, &sim}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
    }
    std::filesystem::path StorePath() const {
        return std::filesystem::path(config.toStdString()) / "Corvane" / "Velloran" /
               "registry.txt";
    }
    void Offline() {
        reg::Store store(StorePath());
        // Offline: no analyzer is looked for.
        ASSERT_EQ(store.setDword("Software\\Corvane\\Velloran\\Transmission Vudo And Free Space "
                                 "Method\\Preferences",
                                 "Offline", 1),
                  reg::Status::Ok);
    }
    void Start(QProcess& vudo, const QStringList& args) {
        vudo.setProcessEnvironment(env);
        vudo.setProcessChannelMode(QProcess::MergedChannels);
        vudo.start(QString::fromUtf8(VUDO_PROGRAM), args);
        ASSERT_TRUE(vudo.waitForStarted(10000));
    }
    std::string Gdbus(const QString& method, const QStringList& args = {}, int timeout = 30) {
        QProcess gdbus;
        gdbus.setProcessEnvironment(env);
        gdbus.setProcessChannelMode(QProcess::MergedChannels);
        gdbus.start(QStringLiteral("gdbus"), CallArguments(method, args, timeout));
        gdbus.waitForFinished((timeout + 10) * 1000);
        return gdbus.readAll().trimmed().toStdString();
    }
    bool Served() {
        return bus.WaitForOwner(kBusName, 60000,
                                [this] { return first.state() == QProcess::Running; });
    }

    QTemporaryDir home;
    velloran::testing::PrivateBus bus;
    QString config;
    QProcessEnvironment env;
    QProcess first;
    QProcess sim;
};

TEST_F(VudoAutomation, StartedForAutomationItServesItsDocumentAndASecondStartHandsOver) {
    Offline();
    Start(first, {QStringLiteral("-Automation")});
    ASSERT_TRUE(Served()) << first.readAll().toStdString();

    EXPECT_EQ(Gdbus(QStringLiteral("SetModel"), {QStringLiteral("7")}), "(0, '')");
    EXPECT_EQ(Gdbus(QStringLiteral("GetModel")), "(0, 7, '')");
    EXPECT_EQ(Gdbus(QStringLiteral("SetModel"), {QStringLiteral("12")}),
              "(1, 'The model 12 is not one of 0 to 9.')");
    EXPECT_EQ(Gdbus(QStringLiteral("SetMeasurement"), {QStringLiteral("1e9"), QStringLiteral("2e9"),
                                                       QStringLiteral("0"), QStringLiteral("0")}),
              "(1, 'The number of points must be greater than zero.')");
    // Offline: bandwidth and power need an instrument.
    EXPECT_EQ(Gdbus(QStringLiteral("ReadIFBW"), {QStringLiteral("100")}),
              "(1, 100.0, 'This function requires an instrument.')");
    EXPECT_EQ(Gdbus(QStringLiteral("GetMeasurement"), {QStringLiteral("0")}),
              "(1, 0.0, 0.0, 0.0, 0.0, 0.0, 'Channel 1 holds no measurement.')");

    // A second start without a file only shows the first window and ends at once.
    QProcess second;
    Start(second, {});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_EQ(Gdbus(QStringLiteral("GetModel")), "(0, 7, '')");

    EXPECT_EQ(Gdbus(QStringLiteral("Hide")), "(0, '')");

    // With a file it hands the file over and does not wait for its opening. The file is not
    // there: the window, shown for it, tells its operator in a box that waits for them, so a
    // client's call is told the program is busy.
    QProcess third;
    Start(third, {home.path() + QStringLiteral("/nothing.tst")});
    ASSERT_TRUE(third.waitForFinished(15000));
    EXPECT_EQ(third.exitCode(), 0);
    EXPECT_EQ(first.state(), QProcess::Running);
    std::string answer;
    for (int i = 0; i < 100 && answer.find("a window waits for the operator") == std::string::npos;
         ++i) {
        answer = Gdbus(QStringLiteral("GetModel"));
        QThread::msleep(100);
    }
    EXPECT_NE(answer.find("com.corvane.Velloran.Error.Busy"), std::string::npos) << answer;
}

TEST_F(VudoAutomation, QuitEndsTheProgramAfterItsAnswer) {
    Offline();
    Start(first, {QStringLiteral("-Embedding")});
    ASSERT_TRUE(Served());
    EXPECT_EQ(Gdbus(QStringLiteral("Quit")), "(0, '')");
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 0);
    // The bus lets the name go once it sees the connection closed.
    EXPECT_TRUE(bus.WaitForNoOwner(kBusName, 10000));
}

// A second start from another folder with a relative name: the running instance, whose current
// folder is not that one, opens the file the name meant.
TEST_F(VudoAutomation, ASecondStartWithARelativeNameOpensThatFileInTheFirst) {
    Offline();
    const QString elsewhere = home.path() + QStringLiteral("/elsewhere");
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    const QString saved = elsewhere + QStringLiteral("/relative run.tst");
    first.setWorkingDirectory(home.path());
    // A setup of model 3, written by an instance that then ends.
    Start(first, {QStringLiteral("-Automation")});
    ASSERT_TRUE(Served()) << first.readAll().toStdString();
    EXPECT_EQ(Gdbus(QStringLiteral("SetModel"), {QStringLiteral("3")}), "(0, '')");
    EXPECT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), {saved}), "(0, '')");
    ASSERT_TRUE(QFileInfo::exists(saved));
    EXPECT_EQ(Gdbus(QStringLiteral("Quit")), "(0, '')");
    ASSERT_TRUE(first.waitForFinished(15000));
    ASSERT_TRUE(bus.WaitForNoOwner(kBusName, 10000));

    Start(first, {QStringLiteral("-Automation")});
    ASSERT_TRUE(Served()) << first.readAll().toStdString();
    const std::string fresh = Gdbus(QStringLiteral("GetModel"));
    ASSERT_NE(fresh, "(0, 3, '')");
    QProcess second;
    second.setWorkingDirectory(elsewhere);
    Start(second, {QStringLiteral("relative run.tst")});
    ASSERT_TRUE(second.waitForFinished(15000));
    EXPECT_EQ(second.exitCode(), 0);
    std::string model;
    for (int i = 0; i < 100 && (model = Gdbus(QStringLiteral("GetModel"))) == fresh; ++i)
        QThread::msleep(100);
    EXPECT_EQ(model, "(0, 3, '')");
}

TEST_F(VudoAutomation, NoCallWaitsForAWindowAndEveryRefusalSaysWhy) {
    Offline();
    // Shown: the window's message boxes would be up if a call reached them.
    Start(first, {});
    ASSERT_TRUE(Served()) << first.readAll().toStdString();
    struct Case {
        QString method;
        QStringList args;
        const char* reply;
    };
    const Case cases[] = {
        {QStringLiteral("OpenSetupFile"), {QStringLiteral("/nonexistent.tst")}, "(1, '"},
        {QStringLiteral("SaveSetupFile"), {QStringLiteral("/proc/none/x.tst")}, "(1, '"},
        {QStringLiteral("Activate"), {QStringLiteral("-1")}, "(1, 'There is no channel -1.')"},
        {QStringLiteral("Activate"), {QStringLiteral("0")}, "(1, 'There is no channel 0.')"},
        {QStringLiteral("Activate"), {QStringLiteral("65")}, "(1, 'There is no channel 65.')"},
        {QStringLiteral("Activate"),
         {QStringLiteral("2147483647")},
         "(1, 'There is no channel 2147483647.')"},
        {QStringLiteral("Activate"), {QStringLiteral("1")}, "(0, '')"},
        {QStringLiteral("SetSampleHolder"),
         {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("-10"), QStringLiteral("3"),
          QStringLiteral("0"), QStringLiteral("0")},
         "(1, 'The sample thickness must be greater than zero.')"},
        {QStringLiteral("SetSampleHolder"),
         {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("3"),
          QStringLiteral("0"), QStringLiteral("0")},
         "(1, 'The sample thickness must be greater than zero.')"},
        {QStringLiteral("SetSampleHolder"),
         {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("1e308"), QStringLiteral("3"),
          QStringLiteral("0"), QStringLiteral("0")},
         "(1, 'The sample thickness must be less than 10 m: it is 1e+308 mm.')"},
        // What no holder can be, named by its value.
        {QStringLiteral("SetSampleHolder"),
         {QStringLiteral("-10"), QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("3"),
          QStringLiteral("0"), QStringLiteral("0")},
         "(1, 'The sample holder length must not be negative: it is -10 mm.')"},
        {QStringLiteral("SetSampleHolder"),
         {QStringLiteral("10"), QStringLiteral("-1e308"), QStringLiteral("4"), QStringLiteral("3"),
          QStringLiteral("0"), QStringLiteral("0")},
         "(1, 'The distance to sample must not be negative: it is -1e+308 mm.')"},
        {QStringLiteral("SetSampleHolder"),
         {QStringLiteral("5"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("3"),
          QStringLiteral("0"), QStringLiteral("0")},
         "(1, 'The sample holder length 5 mm is shorter than the distance to sample 2 mm plus the "
         "sample thickness 4 mm.')"},
        {QStringLiteral("GetLimitTestResult"),
         {QStringLiteral("9")},
         "(1, 0, 'There is no trace 9 on the charts.')"},
        {QStringLiteral("org.freedesktop.DBus.Properties.GetAll"),
         {QStringLiteral("Dadu.Dadavivu")},
         "(@a{sv} {},)"},
    };
    for (const Case& c : cases) {
        QElapsedTimer t;
        t.start();
        const std::string reply = Gdbus(c.method, c.args, 10);
        EXPECT_EQ(reply.rfind(c.reply, 0), 0u) << c.method.toStdString() << ": " << reply;
        EXPECT_LT(t.elapsed(), 8000) << c.method.toStdString();
    }
    // The failed open and save name their message, as their windows would have.
    EXPECT_NE(Gdbus(QStringLiteral("OpenSetupFile"), {QStringLiteral("/nonexistent.tst")})
                  .find("Could not open the setup file."),
              std::string::npos);
    // One message, naming the file the caller chose and why it could not be written.
    const std::string save =
        Gdbus(QStringLiteral("SaveSetupFile"), {QStringLiteral("/proc/none/x.tst")});
    EXPECT_NE(save.find("/proc/none/x.tst"), std::string::npos) << save;
    EXPECT_NE(save.find("does not exist"), std::string::npos) << save;
    EXPECT_EQ(save.find("Could not save the setup file."), std::string::npos) << save;
    const std::string unknown =
        Gdbus(QStringLiteral("Invoke"), {QStringLiteral("99"), QStringLiteral("@av []")});
    EXPECT_NE(unknown.find("No method with the dispatch identifier 99 in Dadu.Dadavivu"),
              std::string::npos)
        << unknown;
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(VudoAutomation, TheIntrospectionDataMakesCompilingCodeForAStockClient) {
    Offline();
    Start(first, {QStringLiteral("-Automation")});
    ASSERT_TRUE(Served());
    const QString folder = home.path() + QStringLiteral("/codegen");
    QProcess check;
    check.setProcessEnvironment(env);
    check.setProcessChannelMode(QProcess::MergedChannels);
    check.start(QString::fromUtf8(CODEGEN_CHECK), {kBusName, folder});
    ASSERT_TRUE(check.waitForFinished(120000));
    if (check.exitCode() == 77) {
        GTEST_SKIP() << "gdbus-codegen or GIO's headers are not installed";
    }
    EXPECT_EQ(check.exitCode(), 0) << check.readAll().toStdString();
}

// ---- Connected to the analyzer simulator ----------------------------------------------------

// One SCPI conversation with the simulator over its socket port: the lines sent, the reply to
// the last one when it is a query.
std::string Scpi(int port, const std::string& text, bool query) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (fd >= 0) {
            ::close(fd);
        }
        return "no connection";
    }
    std::size_t sent = 0;
    while (sent < text.size()) {
        const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, 0);
        if (n <= 0) {
            break;
        }
        sent += static_cast<std::size_t>(n);
    }
    std::string reply;
    if (query) {
        timeval timeout{10, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        char c = 0;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n') {
            reply += c;
        }
    }
    ::close(fd);
    return reply;
}

class VudoOnTheSimulator : public VudoAutomation {
protected:
    void SetUp() override {
        VudoAutomation::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        sim.setProcessChannelMode(QProcess::SeparateChannels);
        sim.start(QString::fromUtf8(VNA_SIM), SimArguments());
        ASSERT_TRUE(sim.waitForStarted(10000));
        for (int i = 0; i < 100 && port == 0; ++i) {
            sim.waitForReadyRead(100);
            while (sim.canReadLine()) {
                const QString line = QString::fromUtf8(sim.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("SOCKET "))) {
                    port = line.mid(7).toInt();
                }
            }
        }
        ASSERT_GT(port, 0);
        // The build tree's module registrations and the simulator as the stored analyzer.
        std::filesystem::copy_file(std::filesystem::path(VELLORAN_TEST_CONFIG_HOME) /
                                       "Corvane/Velloran/registry.txt",
                                   StorePath(), std::filesystem::copy_options::overwrite_existing);
        const reg::Store store(StorePath());
        const std::string key(reg::kInstrumentKey);
        store.createKey(key);
        store.setString(key, reg::instrument::kInstrumentClsid,
                        "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
        store.setString(key, reg::instrument::kInstrumentAddress,
                        "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET");
        store.setString(key, reg::instrument::kCardClsid, "{00000000-0000-0000-0000-000000000000}");
        Start(first, {});
        ASSERT_TRUE(Served()) << first.readAll().toStdString();
        // Connected once ReadIFBW finds an instrument.
        bool connected = false;
        for (int i = 0; i < 150 && !connected; ++i) {
            connected =
                Gdbus(QStringLiteral("ReadIFBW"), {QStringLiteral("0")}).rfind("(0,", 0) == 0;
            if (!connected) {
                QThread::msleep(200);
            }
        }
        ASSERT_TRUE(connected) << first.readAll().toStdString();
    }
    // The sample: 10 mm of e = 4 - j0.2, u = 1.5 - j0.05 in a coaxial line.
    virtual QStringList SimArguments() const {
        return {QStringLiteral("--epsilon"),   QStringLiteral("4,-0.2"),
                QStringLiteral("--mu"),        QStringLiteral("1.5,-0.05"),
                QStringLiteral("--thickness"), QStringLiteral("0.010")};
    }
    // A control line to the simulator and its answer; the lines that named its ports at the
    // start are passed over.
    std::string Control(const std::string& line) {
        sim.write(QByteArray::fromStdString(line + "\n"));
        sim.waitForBytesWritten(5000);
        for (int i = 0; i < 100; ++i) {
            if (!sim.canReadLine() && !sim.waitForReadyRead(100)) {
                continue;
            }
            while (sim.canReadLine()) {
                const std::string answer =
                    QString::fromUtf8(sim.readLine()).trimmed().toStdString();
                static const QRegularExpression port(QStringLiteral("^[A-Z0-9]+ [0-9]+$"));
                if (!port.match(QString::fromStdString(answer)).hasMatch()) {
                    return answer;
                }
            }
        }
        return "no answer";
    }
    // A sweep of 41 points from 1 to 5 GHz over the holder `holder` with its 3 mm sample,
    // solved by the model `model`.
    void SetTheSweepAndSample(const QString& holder, const QString& model) {
        ASSERT_EQ(
            Gdbus(QStringLiteral("SetMeasurement"), {QStringLiteral("1e9"), QStringLiteral("5e9"),
                                                     QStringLiteral("41"), QStringLiteral("0")}),
            "(0, '')");
        ASSERT_EQ(Gdbus(QStringLiteral("SetSampleHolder"),
                        {holder, QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("3"),
                         QStringLiteral("0"), QStringLiteral("0")}),
                  "(0, '')");
        ASSERT_EQ(Gdbus(QStringLiteral("SetModel"), {model}), "(0, '')");
    }
    // A two-port calibration at the analyzer's front panel for its present sweep of points
    // points: ideal error terms, collected and switched on.
    void CalibrateAtTheAnalyzer(int points) {
        std::string zeros, ones;
        for (int i = 0; i < points; ++i) {
            zeros += ",0,0";
            ones += ",1,0";
        }
        std::string text;
        for (const char* p : {"1,1", "2,2"}) {
            text += std::string("SENS:CORR:COEF ED,") + p + zeros + "\n";
            text += std::string("SENS:CORR:COEF ER,") + p + ones + "\n";
            text += std::string("SENS:CORR:COEF ES,") + p + zeros + "\n";
        }
        for (const char* p : {"2,1", "1,2"}) {
            text += std::string("SENS:CORR:COEF EX,") + p + zeros + "\n";
            text += std::string("SENS:CORR:COEF ET,") + p + ones + "\n";
            text += std::string("SENS:CORR:COEF EL,") + p + zeros + "\n";
        }
        text += "SENS:CORR:COLL:METH:QSOL 1,2\nSENS:CORR:COLL:SAVE\nSENS:CORR:USER:STAT?\n";
        ASSERT_EQ(QString::fromStdString(Scpi(port, text, true)).trimmed().toStdString(), "1");
    }
    // The simulator started again on its port, the same sample in it; false when it does not
    // listen there.
    bool RestartTheSimulator() {
        sim.start(QString::fromUtf8(VNA_SIM),
                  SimArguments() +
                      QStringList{QStringLiteral("--socket-port"), QString::number(port)});
        if (!sim.waitForStarted(10000))
            return false;
        bool listening = false;
        for (int i = 0; i < 100 && !listening; ++i) {
            sim.waitForReadyRead(100);
            listening = sim.readAllStandardOutput().contains("SOCKET ");
        }
        return listening;
    }
    // The numbers of a reply "(r, a, b, ..., 'message')".
    static std::vector<double> Numbers(const std::string& reply) {
        std::vector<double> out;
        const QString text = QString::fromStdString(reply);
        const QString head = text.left(text.indexOf(QChar('\'')));
        static const QRegularExpression number(QStringLiteral(R"([-+0-9.eE]+)"));
        auto it = number.globalMatch(head);
        while (it.hasNext()) {
            out.push_back(it.next().captured(0).toDouble());
        }
        return out;
    }

    // The calls sent in order on one connection (ordered_calls.py, python3-dbus); their
    // answers in the order they came.
    std::vector<std::string> OrderedCalls(const QStringList& calls) {
        QProcess python;
        python.setProcessEnvironment(env);
        python.start(QStringLiteral("/usr/bin/python3"),
                     QStringList{QString::fromUtf8(ORDERED_CALLS), kBusName} + calls);
        python.waitForFinished(170000);
        std::vector<std::string> lines;
        for (const QString& line : QString::fromUtf8(python.readAllStandardOutput()).split('\n')) {
            if (!line.isEmpty()) {
                lines.push_back(line.toStdString());
            }
        }
        EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
        return lines;
    }

    int port = 0;
};

// A GRL step over the bus changes the channel's calibration: the document is modified after
// it, so the next open is refused, as nobody is there to be asked about saving it first.
TEST_F(VudoOnTheSimulator, AGrlStepOverTheBusMarksTheDocumentModified) {
    const QString saved = home.path() + QStringLiteral("/grl.tst");
    EXPECT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), {saved}), "(0, '')");
    EXPECT_EQ(Gdbus(QStringLiteral("OpenSetupFile"), {saved}), "(0, '')");
    EXPECT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), {saved}), "(0, '')");
    EXPECT_EQ(Gdbus(QStringLiteral("MeasureGRLplate")), "(1, '')");
    const std::string reply = Gdbus(QStringLiteral("OpenSetupFile"), {saved});
    EXPECT_NE(reply.find("has changes that are not saved"), std::string::npos) << reply;
}

// A measured setup file keeps the sweep's frequencies in several lists: the channel's, the
// result slots' and the charts' data sets. A frequency of no number in any of them refuses the
// file by its name, and the document keeps its measurement.
TEST_F(VudoOnTheSimulator, AFrequencyOfNoNumberInAnyStoredListRefusesTheFile) {
    ASSERT_NO_FATAL_FAILURE(SetTheSweepAndSample(QStringLiteral("10"), QStringLiteral("0")));
    CalibrateAtTheAnalyzer(41);
    ASSERT_EQ(Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60).rfind("(0, ", 0), 0u);
    const std::string measured = home.path().toStdString() + "/measured.tst";
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), {QString::fromStdString(measured)}),
              "(0, '')");
    ASSERT_EQ(Gdbus(QStringLiteral("OpenSetupFile"), {QString::fromStdString(measured)}),
              "(0, '')");
    std::string bytes;
    {
        std::ifstream in(measured, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Point 2 of 1-5 GHz in 41 points, as the lists store it; no setting holds it.
    const double second = 1.1e9;
    const std::string pattern(reinterpret_cast<const char*>(&second), sizeof second);
    std::vector<std::size_t> at;
    for (std::size_t i = bytes.find(pattern); i != std::string::npos;
         i = bytes.find(pattern, i + 1))
        at.push_back(i);
    ASSERT_GE(at.size(), 3u) << "the channel's list, a result slot's and a data set's";
    const double values[] = {std::nan(""), HUGE_VAL, -HUGE_VAL};
    for (std::size_t k = 0; k < at.size(); ++k) {
        const double value = values[k % 3];
        std::string damaged = bytes;
        damaged.replace(at[k], sizeof value,
                        std::string(reinterpret_cast<const char*>(&value), sizeof value));
        const std::string path = home.path().toStdString() + "/list " + std::to_string(k) + ".tst";
        std::ofstream(path, std::ios::binary) << damaged;
        SCOPED_TRACE(path + " " + std::to_string(value));
        const std::string reply =
            Gdbus(QStringLiteral("OpenSetupFile"), {QString::fromStdString(path)});
        EXPECT_EQ(reply.rfind("(1, ", 0), 0u) << reply;
        EXPECT_NE(reply.find(path), std::string::npos) << reply;
        EXPECT_NE(reply.find("not a finite number"), std::string::npos) << reply;
    }
    const std::vector<double> point =
        Numbers(Gdbus(QStringLiteral("GetMeasurement"), {QStringLiteral("20")}));
    ASSERT_EQ(point.size(), 6u);
    EXPECT_EQ(point[0], 0);
    EXPECT_NEAR(point[2], 4.0, 2e-3);
}

TEST_F(VudoOnTheSimulator, SettingsTheAnalyzerDidNotTakeFailWithTheReason) {
    EXPECT_EQ(
        Gdbus(QStringLiteral("SetMeasurement"), {QStringLiteral("1e9"), QStringLiteral("1e12"),
                                                 QStringLiteral("41"), QStringLiteral("0")}),
        "(1, 'The analyzer did not take the sweep of 1 GHz to 1000 GHz, 41 points: it "
        "holds 1 GHz to 6 GHz, 41 points.')");
    EXPECT_EQ(Gdbus(QStringLiteral("SetIFBW"), {QStringLiteral("-5")}),
              "(1, 'The analyzer did not take the IF bandwidth of -5 Hz: it holds 10 Hz.')");
    EXPECT_EQ(Gdbus(QStringLiteral("ReadIFBW"), {QStringLiteral("0")}), "(0, 10.0, '')");
    const std::string power = Gdbus(QStringLiteral("SetPower"), {QStringLiteral("1000")});
    EXPECT_EQ(
        power.rfind("(1, 'The analyzer did not take the source power of 1000 dBm: it holds ", 0),
        0u)
        << power;
    EXPECT_EQ(Numbers(Gdbus(QStringLiteral("ReadPower"), {QStringLiteral("0")}))[0], 0);
    // An infinite value is no setting, whatever the analyzer then holds.
    for (const char* infinite : {"inf", "-inf"}) {
        EXPECT_EQ(Gdbus(QStringLiteral("SetIFBW"), {QString::fromLatin1(infinite)}),
                  "(1, 'The IF bandwidth must be a number.')")
            << infinite;
        EXPECT_EQ(Gdbus(QStringLiteral("SetPower"), {QString::fromLatin1(infinite)}),
                  "(1, 'The source power must be a number.')")
            << infinite;
    }
    // A trace without data has no value at any marker.
    EXPECT_EQ(Gdbus(QStringLiteral("GetMarkerData"), {QStringLiteral("1"), QStringLiteral("0")}),
              "(1, 0.0, 0.0, 'Trace 1 holds no data at its marker 0.')");
    // What it takes is answered as success.
    EXPECT_EQ(Gdbus(QStringLiteral("SetIFBW"), {QStringLiteral("1000")}), "(0, '')");
    EXPECT_EQ(Gdbus(QStringLiteral("SetPower"), {QStringLiteral("-10")}), "(0, '')");
    EXPECT_EQ(Gdbus(QStringLiteral("ReadPower"), {QStringLiteral("0")}), "(0, -10.0, '')");
    EXPECT_EQ(Gdbus(QStringLiteral("SetMeasurement"), {QStringLiteral("1e9"), QStringLiteral("5e9"),
                                                       QStringLiteral("41"), QStringLiteral("0")}),
              "(0, '')");
}

// The analyzer goes away (its connection drops) and comes back at the same address: each call
// meanwhile says the connection was lost, none asks to connect inside the call, and the first
// call after the return connects again by itself.
TEST_F(VudoOnTheSimulator, ACallAfterTheAnalyzerCameBackConnectsAgainByItself) {
    ASSERT_EQ(Gdbus(QStringLiteral("ReadIFBW"), {QStringLiteral("0")}).rfind("(0, ", 0), 0u);
    sim.kill();
    ASSERT_TRUE(sim.waitForFinished(10000));
    const std::string address = "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET";
    for (int call = 0; call < 2; ++call) {
        const std::string lost = Gdbus(QStringLiteral("ReadIFBW"), {QStringLiteral("0")});
        EXPECT_EQ(lost.rfind("(1, 0.0, 'The analyzer did not report its IF bandwidth. ", 0), 0u)
            << call << ": " << lost;
        EXPECT_NE(lost.find("The connection to the analyzer at " + address + " was lost"),
                  std::string::npos)
            << call << ": " << lost;
        EXPECT_EQ(lost.find("Connect now?"), std::string::npos) << call << ": " << lost;
    }
    sim.start(QString::fromUtf8(VNA_SIM),
              SimArguments() + QStringList{QStringLiteral("--socket-port"), QString::number(port)});
    ASSERT_TRUE(sim.waitForStarted(10000));
    bool listening = false;
    for (int i = 0; i < 100 && !listening; ++i) {
        sim.waitForReadyRead(100);
        listening = sim.readAllStandardOutput().contains("SOCKET ");
    }
    ASSERT_TRUE(listening);
    EXPECT_EQ(Gdbus(QStringLiteral("ReadIFBW"), {QStringLiteral("0")}).rfind("(0, ", 0), 0u);
    EXPECT_EQ(Gdbus(QStringLiteral("SetIFBW"), {QStringLiteral("1000")}), "(0, '')");
    EXPECT_EQ(Gdbus(QStringLiteral("ReadIFBW"), {QStringLiteral("0")}), "(0, 1000.0, '')");
}

// A measurement whose analyzer goes away fails saying so; while it is away each call says why
// it could not connect to the stored analyzer, asking nobody; once it is back at its address,
// the next measurement connects to it by itself and measures the sample.
TEST_F(VudoOnTheSimulator, AMeasurementAfterTheAnalyzerCameBackConnectsToItByItself) {
    ASSERT_NO_FATAL_FAILURE(SetTheSweepAndSample(QStringLiteral("10"), QStringLiteral("0")));
    CalibrateAtTheAnalyzer(41);
    ASSERT_EQ(Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60).rfind("(0, ", 0), 0u);
    sim.kill();
    ASSERT_TRUE(sim.waitForFinished(10000));
    const std::string address = "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET";
    const std::string lost = Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60);
    EXPECT_EQ(lost.rfind("(1, ", 0), 0u) << lost;
    EXPECT_NE(lost.find("The connection to the analyzer at " + address + " was lost"),
              std::string::npos)
        << lost;
    // The calibration check met the lost connection first: told as such, with no word of a
    // calibration turned off.
    EXPECT_EQ(lost.rfind("(1, 'The connection to the analyzer at " + address +
                             " was lost during Trigger Measurement",
                         0),
              0u)
        << lost;
    EXPECT_EQ(lost.find("calibration"), std::string::npos) << lost;
    for (int call = 0; call < 2; ++call) {
        SCOPED_TRACE(call);
        velloran::testing::ExpectAnalyzerAwayAnswer(
            Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60), address, port);
    }
    sim.start(QString::fromUtf8(VNA_SIM),
              SimArguments() + QStringList{QStringLiteral("--socket-port"), QString::number(port)});
    ASSERT_TRUE(sim.waitForStarted(10000));
    bool listening = false;
    for (int i = 0; i < 100 && !listening; ++i) {
        sim.waitForReadyRead(100);
        listening = sim.readAllStandardOutput().contains("SOCKET ");
    }
    ASSERT_TRUE(listening);
    // Connected and set up again: the analyzer that came back has no calibration yet.
    const std::string uncalibrated = Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60);
    EXPECT_EQ(uncalibrated, "(1, 'A two port calibration must be turned on in order to make the "
                            "current measurement.')");
    CalibrateAtTheAnalyzer(41);
    const std::string back = Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60);
    EXPECT_EQ(back.rfind("(0, ", 0), 0u) << back;
    // Point 20 at 3 GHz: the simulated sample.
    const std::vector<double> point =
        Numbers(Gdbus(QStringLiteral("GetMeasurement"), {QStringLiteral("20")}));
    ASSERT_EQ(point.size(), 6u);
    EXPECT_EQ(point[0], 0);
    EXPECT_NEAR(point[1], 3e9, 1);
    EXPECT_NEAR(point[2], 4.0, 2e-3);
    EXPECT_NEAR(point[3], 0.2, 2e-3);
}

// A measurement that meets the analyzer gone lets it go. Every call that talks to the analyzer
// then brings it back as the next measurement would: while nothing listens at its address the
// call says why it could not connect, and once it is back, calibrated at its panel for the
// channel's sweep, the call connects by itself, sets it up without a preset (the calibration
// stays on) and answers with what the analyzer holds.
TEST_F(VudoOnTheSimulator, EveryAnalyzerCallAfterALostConnectionConnectsAgainWithoutAPreset) {
    ASSERT_NO_FATAL_FAILURE(SetTheSweepAndSample(QStringLiteral("10"), QStringLiteral("0")));
    CalibrateAtTheAnalyzer(41);
    const std::string address = "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET";
    // The analyzer's own value of a setting, asked on a connection of the test's own.
    const auto held = [this](const char* query) {
        return QString::fromStdString(Scpi(port, std::string(query) + "\n", true)).toDouble();
    };
    struct Row {
        const char* method;
        QStringList args = {};
        const char* answer;          // the whole answer, or its start when a value follows
        const char* query = nullptr; // the analyzer's setting the call reads or sets
        double set = std::nan("");   // the value a setting call sent (NaN: a read)
        bool step = false;           // a GRL step: it answers 1 done, 0 not done
        // The sweep's own setup switches the correction off, as the driver's setup does.
        bool keepsCorrection = true;
    };
    const Row rows[] = {
        {.method = "ReadIFBW",
         .args = {QStringLiteral("0")},
         .answer = "(0, ",
         .query = "SENS:BWID?"},
        {.method = "SetIFBW",
         .args = {QStringLiteral("1000")},
         .answer = "(0, '')",
         .query = "SENS:BWID?",
         .set = 1000},
        {.method = "ReadPower",
         .args = {QStringLiteral("0")},
         .answer = "(0, ",
         .query = "SOUR:POW?"},
        {.method = "SetPower",
         .args = {QStringLiteral("-10")},
         .answer = "(0, '')",
         .query = "SOUR:POW?",
         .set = -10},
        {.method = "SetMeasurement",
         .args = {QStringLiteral("1e9"), QStringLiteral("5e9"), QStringLiteral("41"),
                  QStringLiteral("0")},
         .answer = "(0, '')",
         .query = "SENS:FREQ:STAR?",
         .set = 1e9,
         .keepsCorrection = false},
        // The four GRL steps share one road; the empty fixture's is the plate's.
        {.method = "GetCalForGRL", .answer = "(1, '')", .step = true},
        {.method = "MeasureGRLplate", .answer = "(1, '')", .step = true},
        {.method = "ComputeGRL",
         .answer = "(0, \"ComputeGRL needs the time-domain search window",
         .step = true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.method);
        const QString method = QString::fromLatin1(row.method);
        sim.kill();
        ASSERT_TRUE(sim.waitForFinished(10000));
        const std::string lost = Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60);
        ASSERT_NE(lost.find("The connection to the analyzer at " + address + " was lost"),
                  std::string::npos)
            << lost;
        const std::string away = Gdbus(method, row.args, 60);
        EXPECT_EQ(away.rfind(row.step ? "(0, " : "(1, ", 0), 0u) << away;
        EXPECT_NE(away.find("The selected instrument could not be initialized."), std::string::npos)
            << away;
        EXPECT_NE(away.find("nothing listens on port " + std::to_string(port)), std::string::npos)
            << away;
        EXPECT_EQ(away.find("Connect now?"), std::string::npos) << away;

        ASSERT_TRUE(RestartTheSimulator());
        ASSERT_EQ(
            Scpi(port, "SENS:FREQ:STAR 1e9\nSENS:FREQ:STOP 5e9\nSENS:SWE:POIN 41\n*OPC?\n", true),
            "1");
        CalibrateAtTheAnalyzer(41);
        const std::string back = Gdbus(method, row.args, 300);
        EXPECT_EQ(back.rfind(row.answer, 0), 0u) << back;
        if (row.keepsCorrection) {
            EXPECT_EQ(Control("analyzer correction?"), "on") << back;
        }
        if (row.query != nullptr && std::isnan(row.set)) {
            // The answer is the analyzer's own value.
            const std::vector<double> value = Numbers(back);
            ASSERT_EQ(value.size(), 2u) << back;
            EXPECT_EQ(value[1], held(row.query)) << back;
        } else if (row.query != nullptr) {
            EXPECT_EQ(held(row.query), row.set) << back;
        }
    }
}

TEST_F(VudoOnTheSimulator, AMeasurementsTracesMarkersAndLimitTestAreReadOverTheBus) {
    ASSERT_NO_FATAL_FAILURE(SetTheSweepAndSample(QStringLiteral("10"), QStringLiteral("0")));
    // Before a calibration the refusal says what is missing, and no window waits for it.
    const std::string uncalibrated = Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60);
    EXPECT_EQ(uncalibrated.rfind("(1, 'A two port calibration must be turned on", 0), 0u)
        << uncalibrated;

    CalibrateAtTheAnalyzer(41);
    // A call that arrives while the measurement runs (its window pumps messages) waits for
    // its end instead of running inside it: sent right after the trigger on one connection,
    // it is answered after it, with the new measurement's point.
    const std::vector<std::string> ordered =
        OrderedCalls({QStringLiteral("TriggerMeasurement"), QStringLiteral("GetMeasurement:20")});
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_EQ(ordered[0].rfind("TriggerMeasurement 0 ", 0), 0u) << ordered[0];
    EXPECT_EQ(ordered[1].rfind("GetMeasurement 0 3000000000.0 ", 0), 0u) << ordered[1];
    // Point 20 at 3 GHz: the simulated sample, as the main job checks it.
    const std::vector<double> point =
        Numbers(Gdbus(QStringLiteral("GetMeasurement"), {QStringLiteral("20")}));
    ASSERT_EQ(point.size(), 6u);
    EXPECT_EQ(point[0], 0);
    EXPECT_NEAR(point[1], 3e9, 1);
    EXPECT_NEAR(point[2], 4.0, 2e-3);
    EXPECT_NEAR(point[3], 0.2, 2e-3);
    // The working S-parameters there: those of the 10 mm slab at its faces, whose magnitudes
    // the closed form of a slab in a TEM line gives (the same in either sign convention).
    const std::vector<double> faces =
        Numbers(Gdbus(QStringLiteral("GetRotatedSparameters"), {QStringLiteral("20")}));
    ASSERT_EQ(faces.size(), 10u);
    EXPECT_EQ(faces[0], 0);
    EXPECT_NEAR(faces[1], 3e9, 1);
    {
        using C = std::complex<double>;
        const C e(4.0, -0.2), u(1.5, -0.05);
        const C z = std::sqrt(u / e), g = (z - 1.0) / (z + 1.0);
        const C t = std::exp(C(0, -1) * 2.0 * M_PI * 3e9 * 0.010 * std::sqrt(u * e) / 299792458.0);
        const C s11 = g * (1.0 - t * t) / (1.0 - g * g * t * t);
        const C s21 = t * (1.0 - g * g) / (1.0 - g * g * t * t);
        for (int k : {0, 3}) // S11, S22
            EXPECT_NEAR(std::hypot(faces[2 + 2 * k], faces[3 + 2 * k]), std::abs(s11), 2e-3) << k;
        for (int k : {1, 2}) // S21, S12
            EXPECT_NEAR(std::hypot(faces[2 + 2 * k], faces[3 + 2 * k]), std::abs(s21), 2e-3) << k;
    }
    // Once the channel sweeps otherwise, the measurement made over 1-5 GHz is not answered with
    // the new sweep's frequencies by any read; measured again, the new sweep's results are.
    ASSERT_EQ(Gdbus(QStringLiteral("SetMeasurement"), {QStringLiteral("2e9"), QStringLiteral("4e9"),
                                                       QStringLiteral("41"), QStringLiteral("0")}),
              "(0, '')");
    const std::string stale = "'The measurement of channel 1 no longer holds: the sweep of the "
                              "channel was changed after it. Measure again.')";
    for (const auto& [method, values] :
         {std::pair{"GetMeasurement", 5}, std::pair{"GetRotatedSparameters", 9}}) {
        std::string zeros;
        for (int k = 0; k < values; ++k)
            zeros += "0.0, ";
        EXPECT_EQ(Gdbus(QString::fromLatin1(method), {QStringLiteral("20")}),
                  "(1, " + zeros + stale)
            << method;
    }
    CalibrateAtTheAnalyzer(41);
    EXPECT_EQ(Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60).rfind("(0, ", 0), 0u);
    const std::vector<double> again =
        Numbers(Gdbus(QStringLiteral("GetMeasurement"), {QStringLiteral("20")}));
    ASSERT_EQ(again.size(), 6u);
    EXPECT_EQ(again[0], 0);
    EXPECT_NEAR(again[1], 3e9, 1);
    EXPECT_NEAR(again[2], 4.0, 2e-3);
    // The sweep the marker test below reads: 1-5 GHz, measured again.
    ASSERT_EQ(Gdbus(QStringLiteral("SetMeasurement"), {QStringLiteral("1e9"), QStringLiteral("5e9"),
                                                       QStringLiteral("41"), QStringLiteral("0")}),
              "(0, '')");
    CalibrateAtTheAnalyzer(41);
    ASSERT_EQ(Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60).rfind("(0, ", 0), 0u);

    // The chart's trace, "Tr 1": its label, a marker's place and value (e' of the sample
    // wherever the marker stands; a marker never used is made at 0 Hz, where the trace's first
    // point holds), the limit test it has none of.
    EXPECT_EQ(Gdbus(QStringLiteral("GetTraceName"), {QStringLiteral("1")}),
              "(0, 'Tr 1  Data', '')");
    const std::vector<double> marker =
        Numbers(Gdbus(QStringLiteral("GetMarkerData"), {QStringLiteral("1"), QStringLiteral("3")}));
    ASSERT_EQ(marker.size(), 3u);
    EXPECT_EQ(marker[0], 0);
    EXPECT_EQ(marker[1], 0);
    EXPECT_NEAR(marker[2], 4.0, 2e-3);
    EXPECT_EQ(Gdbus(QStringLiteral("GetLimitTestResult"), {QStringLiteral("1")}), "(0, 2, '')");
    EXPECT_EQ(Gdbus(QStringLiteral("GetTraceName"), {QStringLiteral("2")}),
              "(1, '', 'There is no trace 2 on the charts.')");
    EXPECT_EQ(Gdbus(QStringLiteral("GetMarkerData"), {QStringLiteral("1"), QStringLiteral("10")}),
              "(1, 0.0, 0.0, 'The marker 10 is not one of 0 to 9.')");

    // The measurement saved, a limit test and a marker at 3 GHz added as an operator leaves
    // them, and opened again: e' = 4 passes a bound of 4.5 and fails one of 3.5.
    const QString saved = home.path() + QStringLiteral("/measured.tst");
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), {QChar('\'') + saved + QChar('\'')}),
              "(0, '')");
    for (const auto& [bound, expected] : {std::pair{"4.5", 0}, std::pair{"3.5", 1}}) {
        const QString limited =
            home.path() + QStringLiteral("/limit-") + bound + QStringLiteral(".tst");
        QProcess tool;
        tool.setProcessChannelMode(QProcess::MergedChannels);
        tool.start(QString::fromUtf8(LIMIT_SETUP), {saved, limited, QString::fromLatin1(bound)});
        ASSERT_TRUE(tool.waitForFinished(60000));
        ASSERT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
        const std::string opened =
            Gdbus(QStringLiteral("OpenSetupFile"), {QChar('\'') + limited + QChar('\'')}, 60);
        EXPECT_EQ(opened.rfind("(0, ", 0), 0u) << opened;
        EXPECT_EQ(Gdbus(QStringLiteral("GetLimitTestResult"), {QStringLiteral("1")}),
                  "(0, " + std::to_string(expected) + ", '')")
            << bound;
        const std::vector<double> placed = Numbers(
            Gdbus(QStringLiteral("GetMarkerData"), {QStringLiteral("1"), QStringLiteral("0")}));
        ASSERT_EQ(placed.size(), 3u);
        EXPECT_EQ(placed[0], 0);
        EXPECT_NEAR(placed[1], 3e9, 1);
        EXPECT_NEAR(placed[2], 4.0, 2e-3);
    }

    // A waveguide cut off above the sweep's start: the calculation's message and the sheet it
    // would open are in the answer, and nothing waits for the operator.
    ASSERT_EQ(Gdbus(QStringLiteral("SetSampleHolder"),
                    {QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("10"),
                     QStringLiteral("3"), QStringLiteral("1"), QStringLiteral("2e9")}),
              "(0, '')");
    // Opening the setup files preset the analyzer, which cleared its calibration.
    CalibrateAtTheAnalyzer(41);
    QElapsedTimer t;
    t.start();
    const std::string cutoff = Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60);
    EXPECT_LT(t.elapsed(), 50000);
    EXPECT_NE(cutoff.find("The cutoff frequency must be less than the st"), std::string::npos)
        << cutoff;
    EXPECT_NE(cutoff.find("The Define Measurement sheet needs the operator; it was not shown."),
              std::string::npos)
        << cutoff;
    EXPECT_EQ(first.state(), QProcess::Running);

    // Quit arriving while a measurement runs waits for it: the measurement answers in full,
    // then the program ends.
    CalibrateAtTheAnalyzer(41);
    const std::vector<std::string> quit =
        OrderedCalls({QStringLiteral("TriggerMeasurement"), QStringLiteral("Quit")});
    ASSERT_EQ(quit.size(), 2u) << quit.back();
    EXPECT_NE(quit[0].find("The cutoff frequency must be less than the st"), std::string::npos)
        << quit[0];
    EXPECT_EQ(quit[1], "Quit 0 ");
    ASSERT_TRUE(first.waitForFinished(15000));
    EXPECT_EQ(first.exitCode(), 0);
}

// The stacked model's dialog waits for the operator to change the stack between its two
// measurements: over the bus it does not open, and the answer says what is missing.
TEST_F(VudoOnTheSimulator, AStackMeasurementOverTheBusSaysWhatTheDialogNeeds) {
    ASSERT_NO_FATAL_FAILURE(SetTheSweepAndSample(QStringLiteral("20"), QStringLiteral("6")));
    CalibrateAtTheAnalyzer(41);
    QElapsedTimer t;
    t.start();
    const std::string stack = Gdbus(QStringLiteral("TriggerMeasurement"), {}, 60);
    EXPECT_LT(t.elapsed(), 50000);
    EXPECT_EQ(stack.rfind("(1, 'A measurement of the sample/backing stack must be made before a "
                          "calculation can be made.",
                          0),
              0u)
        << stack;
    EXPECT_NE(stack.find("\"Measure Stacked Model\" needs the operator"), std::string::npos)
        << stack;
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(VudoOnTheSimulator, APython3DbusClientSeesTheSameAnswers) {
    QProcess python;
    python.setProcessEnvironment(env);
    python.setProcessChannelMode(QProcess::MergedChannels);
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import dbus\n"
                                 "o = dbus.SessionBus().get_object('%1', '/Object')\n"
                                 "d = dbus.Interface(o, 'Dadu.Dadavivu')\n"
                                 "r = d.SetIFBW(-5.0)\n"
                                 "print(int(r[0]), str(r[1]))\n"
                                 "print(dict(dbus.Interface(o, 'org.freedesktop.DBus.Properties')"
                                 ".GetAll('Dadu.Dadavivu')))\n")
                      .arg(kBusName)});
    ASSERT_TRUE(python.waitForFinished(60000));
    const QString out = QString::fromUtf8(python.readAll());
    // A reader the README names must be there: its absence fails the test.
    ASSERT_FALSE(out.contains(QStringLiteral("No module named 'dbus'")))
        << "python3-dbus is not installed";
    EXPECT_EQ(out.toStdString(),
              "1 The analyzer did not take the IF bandwidth of -5 Hz: it holds 10 Hz.\n{}\n");
}

// The simulator's free-space fixture (the plate and the empty fixture changed by its control
// lines) with the sample at the faces, 201 points from 2 to 18 GHz on its time grid.
class VudoOnTheFreeSpaceFixture : public VudoOnTheSimulator {
protected:
    QStringList SimArguments() const override {
        return {QStringLiteral("--fixture"),   QStringLiteral("freespace"),
                QStringLiteral("--thickness"), QString::number(kFaces, 'g', 17),
                QStringLiteral("--epsilon"),   QStringLiteral("2,-0.1")};
    }
    // The faces one step of the grid's round trip apart, through the channel's air.
    static constexpr double kFaces = 299792458.0 * 0.9996756578651 / (201 * 80e6) / 2.0; // m

    // What a saved setup file keeps for the Measurements window: (kind, type) -> "points
    // finite filled".
    std::map<std::pair<int, int>, std::string> SavedSets(const QString& file) {
        QProcess tool;
        tool.start(QString::fromUtf8(SETUP_SETS), {file});
        EXPECT_TRUE(tool.waitForFinished(60000));
        EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
        std::map<std::pair<int, int>, std::string> sets;
        for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split('\n')) {
            const QStringList w = line.split(QChar(' '), Qt::SkipEmptyParts);
            if (w.size() == 5) {
                sets[{w[0].toInt(), w[1].toInt()}] = (w[2] + ' ' + w[3] + ' ' + w[4]).toStdString();
            }
        }
        return sets;
    }
};

// The GRL steps over the bus, the operator changing the standard between them: the computed
// calibration's error terms and GRL terms are kept for the Measurements window, as after the
// menu's calibration, and so saved with the setup. No method of the interface sets the
// time-domain values the computation gates with: ComputeGRL refuses until a wizard or a setup
// file gave them, and says so, and refuses values whose gate misses the plate's echo; once
// computed, its answer says that the gated response/isolation correction is on.
TEST_F(VudoOnTheFreeSpaceFixture, ABusGrlKeepsItsTermsForTheMeasurementsWindow) {
    const QString length = QString::number(kFaces * 1000.0, 'g', 17);
    ASSERT_EQ(
        Gdbus(QStringLiteral("SetMeasurement"), {QStringLiteral("2e9"), QStringLiteral("18e9"),
                                                 QStringLiteral("201"), QStringLiteral("0")}),
        "(0, '')");
    ASSERT_EQ(Gdbus(QStringLiteral("SetSampleHolder"),
                    {length, QStringLiteral("0"), length, QStringLiteral("3"), QStringLiteral("2"),
                     QStringLiteral("0")}),
              "(0, '')");
    ASSERT_EQ(Control("analyzer calibrate"), "OK");
    const QString before = home.path() + QStringLiteral("/before-grl.tst");
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), {before}), "(0, '')");
    EXPECT_EQ(SavedSets(before).count({3, 9}), 0u) << "terms kept before any calibration";

    // The steps wait out the driver's sweeps; a sanitizer build takes several times as long
    // over them (ComputeGRL passed 120 s there), so the bounds only catch a call that never ends.
    EXPECT_EQ(Gdbus(QStringLiteral("GetCalForGRL")), "(1, '')");
    ASSERT_EQ(Control("freespace load plate"), "OK");
    EXPECT_EQ(Gdbus(QStringLiteral("MeasureGRLplate"), {}, 300), "(1, '')");
    ASSERT_EQ(Control("freespace load empty"), "OK");
    EXPECT_EQ(Gdbus(QStringLiteral("MeasureGRLempty"), {}, 300), "(1, '')");
    const std::string refused = Gdbus(QStringLiteral("ComputeGRL"), {}, 600);
    EXPECT_EQ(refused.rfind("(0, ", 0), 0u) << refused;
    EXPECT_NE(refused.find("ComputeGRL needs the time-domain search window and gate around the "
                           "metal plate's echo, which no method of this interface sets"),
              std::string::npos)
        << refused;
    EXPECT_NE(refused.find("The calibration was not computed."), std::string::npos) << refused;
    // A setup file holds the channel's time-domain values. The channel's own (a search from 2
    // to 6 ns, a gate of 1 ns) look far past the plate's echo, one time step (62 ps) after the
    // ports on this fixture: the computation refuses them.
    const QString held = home.path() + QStringLiteral("/time-domain.tst");
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), {held}), "(0, '')");
    const auto grl = [this](const QString& setup) {
        EXPECT_EQ(Gdbus(QStringLiteral("OpenSetupFile"), {setup}), "(0, '')");
        EXPECT_EQ(Control("analyzer calibrate"), "OK");
        EXPECT_EQ(Gdbus(QStringLiteral("GetCalForGRL")), "(1, '')");
        EXPECT_EQ(Control("freespace load plate"), "OK");
        EXPECT_EQ(Gdbus(QStringLiteral("MeasureGRLplate"), {}, 300), "(1, '')");
        EXPECT_EQ(Control("freespace load empty"), "OK");
        EXPECT_EQ(Gdbus(QStringLiteral("MeasureGRLempty"), {}, 300), "(1, '')");
        return Gdbus(QStringLiteral("ComputeGRL"), {}, 600);
    };
    const std::string missed = grl(held);
    EXPECT_EQ(missed.rfind("(0, ", 0), 0u) << missed;
    EXPECT_NE(missed.find("the plate's echo in S11 was not found"), std::string::npos) << missed;
    EXPECT_NE(missed.find("searched from 2 to 6 ns"), std::string::npos) << missed;
    // The steps changed the channel: kept before another setup is opened.
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), {home.path() + QStringLiteral("/missed.tst")}),
              "(0, '')");
    // The values the wizard's page takes for this fixture: a search from 50 ps to 0.5 ns and
    // a gate of 0.2 ns.
    const QString chosen = home.path() + QStringLiteral("/chosen-time-domain.tst");
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(
        QString::fromUtf8(TIME_DOMAIN_SETUP),
        {held, chosen, QStringLiteral("0.05"), QStringLiteral("0.5"), QStringLiteral("0.2")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAll().toStdString();
    const std::string computed = grl(chosen);
    EXPECT_EQ(computed.rfind("(1, 'The gated response/isolation correction is applied to the "
                             "measurements that follow",
                             0),
              0u)
        << computed;

    // The gate of 0.2 ns is narrower than the transform window's main lobe over the band
    // (4.31 / 16 GHz = 0.27 ns): it distorts every point of the sample's gated readings. The
    // measurement says so, every point is marked, and the S-parameters at the faces are served
    // marked rather than as the gain the gate makes of them.
    ASSERT_EQ(Control("freespace load sample"), "OK");
    const std::string measured = Gdbus(QStringLiteral("TriggerMeasurement"), {}, 300);
    EXPECT_EQ(measured.rfind("(0, ", 0), 0u) << measured;
    EXPECT_NE(measured.find("Every point of the measurement is marked (9999): the gate of 0.2 ns "
                            "of the gated response/isolation correction is narrower than the "
                            "analyzer's transform window resolves over this band"),
              std::string::npos)
        << measured;
    for (const char* point : {"0", "100", "200"}) {
        const std::vector<double> e =
            Numbers(Gdbus(QStringLiteral("GetMeasurement"), {QString::fromLatin1(point)}));
        ASSERT_EQ(e.size(), 6u);
        EXPECT_EQ(e[0], 0) << point;
        for (int k = 2; k < 6; ++k)
            EXPECT_EQ(e[static_cast<std::size_t>(k)], 9999) << point;
        const std::string rotated =
            Gdbus(QStringLiteral("GetRotatedSparameters"), {QString::fromLatin1(point)});
        const std::vector<double> s = Numbers(rotated);
        ASSERT_EQ(s.size(), 10u) << rotated;
        EXPECT_EQ(s[0], 0) << rotated;
        for (int k = 2; k < 10; ++k)
            EXPECT_EQ(s[static_cast<std::size_t>(k)], 9999) << rotated;
        EXPECT_NE(rotated.find("is distorted by the time-domain gate of 0.2 ns"), std::string::npos)
            << rotated;
    }

    const QString saved = home.path() + QStringLiteral("/grl.tst");
    ASSERT_EQ(Gdbus(QStringLiteral("SaveSetupFile"), {saved}), "(0, '')");
    const auto sets = SavedSets(saved);
    // The twelve error terms (types 9 to 20) and the eight GRL terms, every point known; only
    // the crosstalk may be zero.
    std::vector<std::pair<int, int>> kept;
    for (int type = 9; type <= 20; ++type)
        kept.emplace_back(3, type);
    for (int type : {9, 10, 11, 12, 15, 16, 19, 20})
        kept.emplace_back(4, type);
    for (const auto& [kind, type] : kept) {
        SCOPED_TRACE(std::to_string(kind) + " " + std::to_string(type));
        const auto it = sets.find({kind, type});
        ASSERT_NE(it, sets.end());
        const bool crosstalk =
            (kind == 3 && (type == 19 || type == 20)) || (kind == 4 && (type == 19 || type == 20));
        if (crosstalk)
            EXPECT_EQ(it->second.rfind("201 201 ", 0), 0u) << it->second;
        else
            EXPECT_EQ(it->second, "201 201 201");
    }
}

} // namespace

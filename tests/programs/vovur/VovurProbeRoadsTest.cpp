// vovur in its own process on a session bus of the test's own, against the analyzer
// simulator's probe fixture in another, driven over the bus as a client drives it: every probe
// type chosen with SetProbeType measures a Debye liquid as its closed form gives it, and a
// calibration made for another type is not used; a nearly lossless sample read through the
// simulator's noise keeps every point; the mnemonic analyzer's module (Dalqmod) calibrates and
// measures as exactly as the handheld one; SaveDataFile writes the tab and the CSV file of a
// measurement without a window.

#include "platform/registry/Store.h"
#include "tests/support/bus/TestBus.h"

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <numbers>
#include <string>
#include <vector>

namespace {

namespace reg = velloran::registry;
using cplx = std::complex<double>;

const QString kBusName =
    QStringLiteral("com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2026");
constexpr const char* kInstrumentKey = "Software\\Corvane\\Velloran\\Instrument";
constexpr const char* kPreferences =
    "Software\\Corvane\\Velloran\\Coaxial Vovur Method\\Preferences";
constexpr int kPoints = 21;

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "vovur-probe-roads-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// The Debye liquid of the tests, e' - j e'': 40 static, 5 optical, 20 ps.
cplx Debye(double f) {
    return 5.0 + 35.0 / cplx(1.0, 2.0 * std::numbers::pi * f * 2e-11);
}

double Frequency(int i) {
    return 300e6 + (3e9 - 300e6) * i / (kPoints - 1);
}

// The simulator's probe fixture; control lines on its standard input say what is under the
// probe.
class ProbeSimulator {
public:
    explicit ProbeSimulator(const QStringList& args) {
        process.start(QString::fromUtf8(VNA_SIM_PROGRAM),
                      QStringList{QStringLiteral("--fixture"), QStringLiteral("probe")} + args);
        if (!process.waitForStarted(10000))
            return;
        for (int i = 0; i < 100 && (socket == 0 || hislip == 0); ++i) {
            if (!process.canReadLine() && !process.waitForReadyRead(200))
                continue;
            while (process.canReadLine()) {
                const QByteArray line = process.readLine();
                std::sscanf(line.constData(), "SOCKET %u", &socket);
                std::sscanf(line.constData(), "HISLIP %u", &hislip);
            }
        }
    }
    ~ProbeSimulator() {
        process.closeWriteChannel();
        if (!process.waitForFinished(10000)) {
            process.kill();
            process.waitForFinished(10000);
        }
    }
    std::string Control(const std::string& line) {
        process.write((line + "\n").c_str());
        for (int i = 0; i < 50; ++i) {
            if (!process.canReadLine() && !process.waitForReadyRead(200))
                continue;
            const std::string answer = process.readLine().trimmed().toStdString();
            if (answer.rfind("VXI11 ", 0) != 0)
                return answer;
        }
        return {};
    }

    QProcess process;
    unsigned socket = 0, hislip = 0;
};

class VovurProbeRoads : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(bus.Start()) << bus.Failure().toStdString();
        env = bus.ProgramEnvironment(home.path(), home.path() + QStringLiteral("/config"));
    }
    void TearDown() override {
        // What the program said (a sanitizer's report, an abort) is the failure's story.
        if (HasFailure())
            std::fprintf(stderr, "vovur said:\n%s\n", vovur.readAll().constData());
        if (vovur.state() != QProcess::NotRunning) {
            vovur.kill();
            vovur.waitForFinished(10000);
        }
    }
    std::filesystem::path StorePath() const {
        return std::filesystem::path(home.path().toStdString()) / "config" / "Corvane" /
               "Velloran" / "registry.txt";
    }
    // Registers the module, names it and the analyzer's address, and starts vovur, which
    // connects at its start; true once it answers with the analyzer connected.
    bool StartConnected(const char* module, const std::string& clsid, const std::string& address) {
        std::filesystem::create_directories(StorePath().parent_path());
        {
            reg::Store s(StorePath());
            if (s.setString(kInstrumentKey, "INSTRUMENT CLSID", clsid) != reg::Status::Ok ||
                s.setString(kInstrumentKey, "INSTRUMENT ADDRESS", address) != reg::Status::Ok ||
                s.setString(kInstrumentKey, "IEEE GPIB CARD CLSID",
                            "{00000000-0000-0000-0000-000000000000}") != reg::Status::Ok ||
                s.setDword(kPreferences, "Offline", 0) != reg::Status::Ok)
                return false;
        }
        QProcess regsvr;
        regsvr.setProcessEnvironment(env);
        regsvr.start(QString::fromUtf8(REGSVR_PROGRAM),
                     {QStringLiteral("-s"), QString::fromUtf8(module)});
        if (!regsvr.waitForFinished(20000) || regsvr.exitCode() != 0)
            return false;
        vovur.setProcessEnvironment(env);
        vovur.setProcessChannelMode(QProcess::MergedChannels);
        vovur.start(QString::fromUtf8(VOVUR_PROGRAM), {});
        if (!vovur.waitForStarted(10000))
            return false;
        // Once started, ReadIFBW answers without "This function requires an instrument." when
        // the analyzer is connected (the mnemonic module reports no bandwidth: 1).
        for (int i = 0; i < 150; ++i) {
            const std::string reply = Call(QStringLiteral("ReadIFBW"), {QStringLiteral("0")});
            if (reply.rfind("(", 0) == 0)
                return reply.find("requires an instrument") == std::string::npos;
            QThread::msleep(200);
        }
        return false;
    }
    std::string Call(const QString& method, const QStringList& args = {}) {
        QProcess gdbus;
        gdbus.setProcessEnvironment(env);
        gdbus.setProcessChannelMode(QProcess::MergedChannels);
        gdbus.start(QStringLiteral("gdbus"),
                    QStringList{QStringLiteral("call"), QStringLiteral("--session"),
                                QStringLiteral("--timeout"), QStringLiteral("60"),
                                QStringLiteral("--dest"), kBusName, QStringLiteral("--object-path"),
                                QStringLiteral("/Object"), QStringLiteral("--method"),
                                QStringLiteral("Vovur.Document.") + method, QStringLiteral("--")} +
                        args);
        gdbus.waitForFinished(70000);
        return gdbus.readAll().trimmed().toStdString();
    }
    // The sweep of the tests and an air/short/water calibration at 25 C.
    void Calibrate(ProbeSimulator& sim) {
        EXPECT_EQ(
            Call(QStringLiteral("SetMeasurement"), {QStringLiteral("300e6"), QStringLiteral("3e9"),
                                                    QString::number(kPoints), QStringLiteral("0")}),
            "(0, '')");
        EXPECT_EQ(Call(QStringLiteral("SetCalType"), {QStringLiteral("1")}), "(0, '')");
        EXPECT_EQ(Call(QStringLiteral("SetTemperature"), {QStringLiteral("25")}), "(0, '')");
        for (const auto& [under, method] : {std::pair{"probe air", "CalibrateProbeStd1"},
                                            std::pair{"probe short", "CalibrateProbeStd2"},
                                            std::pair{"probe water 25", "CalibrateProbeStd3"}}) {
            ASSERT_EQ(sim.Control(under), "OK") << under;
            ASSERT_EQ(Call(QString::fromLatin1(method)), "(0, '')") << method;
        }
    }
    // Point i of the measurement as GetMeasurement answers it, e' - j e''; 0 when refused.
    cplx Point(int i) {
        const std::string reply = Call(QStringLiteral("GetMeasurement"), {QString::number(i)});
        int result = -1;
        double f = 0, re = 0, im = 0;
        if (std::sscanf(reply.c_str(), "(%d, %lf, %lf, %lf", &result, &f, &re, &im) != 4 ||
            result != 0)
            return 0.0;
        EXPECT_NEAR(f, Frequency(i), 1e-6 * Frequency(i));
        return {re, -im};
    }
    // The worst relative error of the measurement against the Debye liquid.
    double WorstAgainstDebye() {
        double worst = 0;
        for (int i = 0; i < kPoints; ++i)
            worst = std::max(worst, std::abs(Point(i) - Debye(Frequency(i))) /
                                        std::abs(Debye(Frequency(i))));
        return worst;
    }
    // SaveDataFile over the bus; the path it answers it wrote to (empty when it did not).
    std::string SaveDataFile() {
        const std::string reply = Call(QStringLiteral("SaveDataFile"));
        const std::string lead = "The data file was written to '";
        const std::size_t at = reply.find(lead);
        // The path written, up to its closing quote (a taken name is named after it).
        const std::size_t end = at == std::string::npos ? at : reply.find('\'', at + lead.size());
        EXPECT_EQ(reply.rfind("(0, ", 0), 0u) << reply;
        if (at == std::string::npos || end == std::string::npos || end < at + lead.size())
            return {};
        return reply.substr(at + lead.size(), end - at - lead.size());
    }
    void Quit() {
        EXPECT_EQ(Call(QStringLiteral("Quit")), "(0, '')");
        EXPECT_TRUE(vovur.waitForFinished(15000));
    }

    QTemporaryDir home;
    velloran::testing::PrivateBus bus;
    QProcessEnvironment env;
    QProcess vovur;
};

// A tab-separated data file of the Debye liquid: the column line, then frequency, e' and e''
// of each point in its four decimals.
void ExpectPrnOfDebye(const std::string& path) {
    ASSERT_FALSE(path.empty());
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << path;
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    EXPECT_EQ(line, "frequency\te'\te''\r");
    int rows = 0;
    while (std::getline(in, line)) {
        double f = 0, re = 0, loss = 0;
        ASSERT_EQ(std::sscanf(line.c_str(), "%lf\t%lf\t%lf", &f, &re, &loss), 3) << line;
        ASSERT_LT(rows, kPoints);
        EXPECT_NEAR(f, Frequency(rows), 1e-4);
        const cplx want = Debye(f);
        EXPECT_NEAR(re, want.real(), 1e-4 * std::abs(want) + 1e-4) << f;
        EXPECT_NEAR(loss, -want.imag(), 1e-4 * std::abs(want) + 1e-4) << f;
        ++rows;
    }
    EXPECT_EQ(rows, kPoints);
}

const std::string kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
const std::string kDalqmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}";

TEST_F(VovurProbeRoads, EveryProbeTypeSetOverTheBusMeasuresWithItsOwnModel) {
    for (int type : {0, 1, 2, 3}) {
        SCOPED_TRACE("probe type " + std::to_string(type));
        ProbeSimulator sim({QStringLiteral("--probe-type"), QString::number(type),
                            QStringLiteral("--identification"),
                            QStringLiteral("Trekla,T4451A,SIM0001,1.0")});
        ASSERT_NE(sim.socket, 0u);
        ASSERT_TRUE(StartConnected(TREKMOD_MODULE, kTrekmodClsid,
                                   "TCPIP0::127.0.0.1::" + std::to_string(sim.socket) + "::SOCKET"))
            << vovur.readAll().toStdString();
        // A new channel is of type 1.
        EXPECT_EQ(Call(QStringLiteral("SetProbeType"), {QString::number(type)}), "(0, '')");
        Calibrate(sim);
        ASSERT_EQ(sim.Control("probe debye 40,5,2e-11"), "OK");
        EXPECT_EQ(Call(QStringLiteral("TriggerProbe")), "(0, '')");
        EXPECT_LT(WorstAgainstDebye(), 1e-4);
        // Saved over the bus, without a window: the tab file of the measurement.
        ExpectPrnOfDebye(SaveDataFile());

        // A nearly lossless sample through the analyzer's noise keeps every point.
        ASSERT_EQ(sim.Control("probe noise 0.002"), "OK");
        ASSERT_EQ(sim.Control("probe epsilon 2.05,-0.0006"), "OK");
        EXPECT_EQ(Call(QStringLiteral("TriggerProbe")), "(0, '')");
        for (int i = 0; i < kPoints; ++i)
            EXPECT_LT(std::abs(Point(i).real() - 2.05), 0.5) << "point " << i;
        ASSERT_EQ(sim.Control("probe noise 0"), "OK");

        // The calibration was made for this type: another one asks for a new calibration
        // rather than measuring with it.
        EXPECT_EQ(Call(QStringLiteral("SetProbeType"), {QString::number((type + 1) % 4)}),
                  "(0, '')");
        const std::string refused = Call(QStringLiteral("TriggerProbe"));
        EXPECT_EQ(refused.rfind("(1, '", 0), 0u) << refused;
        EXPECT_NE(refused.find("A calibration must be performed before a measurement can be "
                               "made."),
                  std::string::npos)
            << refused;
        Quit();
    }
}

// The mnemonic analyzer presets a running average; the probe's sweep turns it to the
// channel's count, so the standards and the sample are each a reading of their own.
TEST_F(VovurProbeRoads, TheMnemonicAnalyzersModuleMeasuresTheDebyeLiquidAndSavesItsCsvFile) {
    ProbeSimulator sim({QStringLiteral("--personality"), QStringLiteral("mnemonic"),
                        QStringLiteral("--probe-type"), QStringLiteral("1")});
    ASSERT_NE(sim.hislip, 0u);
    // The program started connected to the simulator, the probe calibrated and the liquid
    // measured.
    const auto measure = [&] {
        ASSERT_TRUE(
            StartConnected(DALQMOD_MODULE, kDalqmodClsid,
                           "TCPIP0::127.0.0.1::hislip0," + std::to_string(sim.hislip) + "::INSTR"))
            << vovur.readAll().toStdString();
        Calibrate(sim);
        ASSERT_EQ(sim.Control("probe debye 40,5,2e-11"), "OK");
        EXPECT_EQ(Call(QStringLiteral("TriggerProbe")), "(0, '')");
    };
    ASSERT_NO_FATAL_FAILURE(measure());
    EXPECT_LT(WorstAgainstDebye(), 1e-4);
    Quit();

    // The kind of data file saved last is CSV: SaveDataFile writes the channels' block, which
    // Python's csv module reads.
    {
        reg::Store s(StorePath());
        ASSERT_EQ(s.setString(kPreferences, "DataType", "csv"), reg::Status::Ok);
    }
    ASSERT_NO_FATAL_FAILURE(measure());
    const std::string path = SaveDataFile();
    ASSERT_EQ(path.substr(path.size() - 4), ".csv") << path;
    const std::string command = "python3 -c \"import csv,sys\n"
                                "for row in csv.reader(open(sys.argv[1], newline='')):\n"
                                "    print('|'.join(field.strip() for field in row))\" '" +
                                path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::vector<std::string> rows;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        rows.emplace_back(buffer, std::strcspn(buffer, "\n"));
    ASSERT_EQ(pclose(pipe), 0);
    const auto column = std::find(rows.begin(), rows.end(), "frequency(Hz)|e'|e''");
    ASSERT_NE(column, rows.end());
    EXPECT_NE(std::find(rows.begin(), column, "Vovur:|High temperature"), column);
    int points = 0;
    for (auto row = column + 1; row != rows.end() && !row->empty(); ++row, ++points) {
        double f = 0, re = 0, loss = 0;
        ASSERT_EQ(std::sscanf(row->c_str(), "%lf|%lf|%lf", &f, &re, &loss), 3) << *row;
        const cplx want = Debye(f);
        EXPECT_NEAR(re, want.real(), 1e-4 * std::abs(want) + 1e-4) << f;
        EXPECT_NEAR(loss, -want.imag(), 1e-4 * std::abs(want) + 1e-4) << f;
    }
    EXPECT_EQ(points, kPoints);
    Quit();
}

// The mnemonic analyzer takes a bandwidth as a running average of its own; set over the bus,
// the average is the driver's, so each standard and the sample are a reading of their own.
TEST_F(VovurProbeRoads, ABandwidthSetOnTheMnemonicAnalyzerLeavesEachReadingItsOwn) {
    ProbeSimulator sim({QStringLiteral("--personality"), QStringLiteral("mnemonic"),
                        QStringLiteral("--probe-type"), QStringLiteral("1")});
    ASSERT_NE(sim.hislip, 0u);
    ASSERT_TRUE(
        StartConnected(DALQMOD_MODULE, kDalqmodClsid,
                       "TCPIP0::127.0.0.1::hislip0," + std::to_string(sim.hislip) + "::INSTR"))
        << vovur.readAll().toStdString();
    // The sweep first: setting it up again would turn the average to the channel's count.
    EXPECT_EQ(
        Call(QStringLiteral("SetMeasurement"), {QStringLiteral("300e6"), QStringLiteral("3e9"),
                                                QString::number(kPoints), QStringLiteral("0")}),
        "(0, '')");
    EXPECT_EQ(Call(QStringLiteral("SetCalType"), {QStringLiteral("1")}), "(0, '')");
    EXPECT_EQ(Call(QStringLiteral("SetTemperature"), {QStringLiteral("25")}), "(0, '')");
    for (const char* bandwidth : {"1000", "50"}) {
        SCOPED_TRACE(bandwidth);
        const std::string set = Call(QStringLiteral("SetIFBW"), {QString::fromLatin1(bandwidth)});
        EXPECT_EQ(set.rfind("(", 0), 0u) << set;
        for (const auto& [under, method] : {std::pair{"probe air", "CalibrateProbeStd1"},
                                            std::pair{"probe short", "CalibrateProbeStd2"},
                                            std::pair{"probe water 25", "CalibrateProbeStd3"}}) {
            ASSERT_EQ(sim.Control(under), "OK") << under;
            ASSERT_EQ(Call(QString::fromLatin1(method)), "(0, '')") << method;
        }
        ASSERT_EQ(sim.Control("probe debye 40,5,2e-11"), "OK");
        EXPECT_EQ(Call(QStringLiteral("TriggerProbe")), "(0, '')");
        EXPECT_LT(WorstAgainstDebye(), 1e-4);
    }
    Quit();
}

// On either analyzer: standards 1 and 2, then another sweep; standard 3 refuses, saying so,
// the channel does not measure, and the three standards on the new sweep calibrate it again.
TEST_F(VovurProbeRoads, ASweepChangedBetweenTheStandardsStartsTheCalibrationAgain) {
    const struct {
        const char* personality;
        const char* module;
        std::string clsid;
    } analyzers[] = {{"scpi", TREKMOD_MODULE, kTrekmodClsid},
                     {"mnemonic", DALQMOD_MODULE, kDalqmodClsid}};
    for (const auto& a : analyzers) {
        SCOPED_TRACE(a.personality);
        const bool scpi = std::string(a.personality) == "scpi";
        QStringList args{QStringLiteral("--personality"), QString::fromLatin1(a.personality),
                         QStringLiteral("--probe-type"), QStringLiteral("1")};
        if (scpi)
            args << QStringLiteral("--identification")
                 << QStringLiteral("Trekla,T4451A,SIM0001,1.0");
        ProbeSimulator sim(args);
        ASSERT_NE(scpi ? sim.socket : sim.hislip, 0u);
        ASSERT_TRUE(StartConnected(
            a.module, a.clsid,
            scpi ? "TCPIP0::127.0.0.1::" + std::to_string(sim.socket) + "::SOCKET"
                 : "TCPIP0::127.0.0.1::hislip0," + std::to_string(sim.hislip) + "::INSTR"))
            << vovur.readAll().toStdString();
        EXPECT_EQ(Call(QStringLiteral("SetCalType"), {QStringLiteral("1")}), "(0, '')");
        EXPECT_EQ(Call(QStringLiteral("SetTemperature"), {QStringLiteral("25")}), "(0, '')");
        const QStringList first{QStringLiteral("300e6"), QStringLiteral("3e9"),
                                QString::number(kPoints), QStringLiteral("0")};
        EXPECT_EQ(Call(QStringLiteral("SetMeasurement"), first), "(0, '')");
        ASSERT_EQ(sim.Control("probe air"), "OK");
        EXPECT_EQ(Call(QStringLiteral("CalibrateProbeStd1")), "(0, '')");
        ASSERT_EQ(sim.Control("probe short"), "OK");
        EXPECT_EQ(Call(QStringLiteral("CalibrateProbeStd2")), "(0, '')");
        const QStringList second{QStringLiteral("500e6"), QStringLiteral("5e9"),
                                 QString::number(kPoints), QStringLiteral("0")};
        EXPECT_EQ(Call(QStringLiteral("SetMeasurement"), second), "(0, '')");
        ASSERT_EQ(sim.Control("probe water 25"), "OK");
        const std::string refused = Call(QStringLiteral("CalibrateProbeStd3"));
        EXPECT_EQ(refused.rfind("(1, '", 0), 0u) << refused;
        EXPECT_NE(refused.find("Perform calibration standard 1 and 2 first."), std::string::npos)
            << refused;
        ASSERT_EQ(sim.Control("probe debye 40,5,2e-11"), "OK");
        EXPECT_EQ(Call(QStringLiteral("TriggerProbe")).rfind("(1, '", 0), 0u);
        // The standards again, on the sweep they now measure.
        EXPECT_EQ(Call(QStringLiteral("SetMeasurement"), first), "(0, '')");
        Calibrate(sim);
        ASSERT_EQ(sim.Control("probe debye 40,5,2e-11"), "OK");
        EXPECT_EQ(Call(QStringLiteral("TriggerProbe")), "(0, '')");
        EXPECT_LT(WorstAgainstDebye(), 1e-4);
        Quit();
    }
}

// A 50 GHz analyzer, probe types 2 and 3 set over the bus, band sweeps of samples that start
// past (or run past) the fitted model's branch point, where two permittivities give one
// reflection: every point GetMeasurement answers is the sample or marked 9999.
TEST_F(VovurProbeRoads, OnA50GHzAnalyzerEveryPointOfTheFittedModelIsTheSampleOrMarked) {
    const struct {
        int type;
        const char *start, *stop;
        const char* sample;
        cplx eps;
        bool past; // every point lies past the branch point
    } cases[] = {
        {2, "30e9", "40e9", "probe epsilon 100,-1", {100.0, -1.0}, true},
        {3, "40e9", "50e9", "probe epsilon 80,-0.5", {80.0, -0.5}, true},
        {3, "40e9", "50e9", "probe epsilon 80,-20", {80.0, -20.0}, true},
        {2, "1e9", "20e9", "probe epsilon 40,-2", {40.0, -2.0}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + c.sample);
        ProbeSimulator sim({QStringLiteral("--probe-type"), QString::number(c.type),
                            QStringLiteral("--max-frequency"), QStringLiteral("50e9"),
                            QStringLiteral("--identification"),
                            QStringLiteral("Trekla,T4451A,SIM0001,1.0")});
        ASSERT_NE(sim.socket, 0u);
        ASSERT_TRUE(StartConnected(TREKMOD_MODULE, kTrekmodClsid,
                                   "TCPIP0::127.0.0.1::" + std::to_string(sim.socket) + "::SOCKET"))
            << vovur.readAll().toStdString();
        EXPECT_EQ(Call(QStringLiteral("SetProbeType"), {QString::number(c.type)}), "(0, '')");
        EXPECT_EQ(Call(QStringLiteral("SetMeasurement"),
                       {QString::fromLatin1(c.start), QString::fromLatin1(c.stop),
                        QStringLiteral("11"), QStringLiteral("0")}),
                  "(0, '')");
        EXPECT_EQ(Call(QStringLiteral("SetCalType"), {QStringLiteral("1")}), "(0, '')");
        EXPECT_EQ(Call(QStringLiteral("SetTemperature"), {QStringLiteral("25")}), "(0, '')");
        for (const auto& [under, method] : {std::pair{"probe air", "CalibrateProbeStd1"},
                                            std::pair{"probe short", "CalibrateProbeStd2"},
                                            std::pair{"probe water 25", "CalibrateProbeStd3"}}) {
            ASSERT_EQ(sim.Control(under), "OK") << under;
            ASSERT_EQ(Call(QString::fromLatin1(method)), "(0, '')") << method;
        }
        ASSERT_EQ(sim.Control(c.sample), "OK");
        EXPECT_EQ(Call(QStringLiteral("TriggerProbe")), "(0, '')");
        int marked = 0;
        for (int i = 0; i < 11; ++i) {
            const std::string reply = Call(QStringLiteral("GetMeasurement"), {QString::number(i)});
            int result = -1;
            double f = 0, re = 0, loss = 0;
            ASSERT_EQ(std::sscanf(reply.c_str(), "(%d, %lf, %lf, %lf", &result, &f, &re, &loss), 4)
                << reply;
            EXPECT_EQ(result, 0);
            if (re == 9999.0 && loss == 9999.0) {
                ++marked;
                continue;
            }
            EXPECT_LT(std::abs(cplx(re, -loss) - c.eps) / std::abs(c.eps), 1e-4)
                << f << " Hz: " << re << " - j" << loss;
        }
        EXPECT_EQ(marked, c.past ? 11 : 0);
        Quit();
    }
}

} // namespace

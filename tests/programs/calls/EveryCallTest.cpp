// Each application started offscreen (its main window up, no analyzer) on a bus of the test's
// own, every method its introspection names called in the states that open windows: a fresh
// document, a modified and untitled one, every calculation model in vudo; then vudo and vovur
// with the simulator as their analyzer, before and after a calibration. A window that
// becomes modal during a call is closed by the call's guard, which says so in the answer: the
// test fails on that text, on a call slower than its bound, and on a program that stops
// answering.

#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"
#include "sim/vna/Analyzer.h"
#include "sim/vna/ProbeFixture.h"
#include "sim/vna/Resonator.h"
#include "tests/sim/vna/SimulatorPeer.h"
#include "tests/support/bus/TestBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace reg = velloran::registry;

// A call answers within this; none of them waits for an analyzer here.
constexpr qint64 kBoundMs = 20000;
const char* const kWaited = "would have waited for the operator";

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "every-call-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// The analyzer a program is started with: none (it works offline), or the simulator holding
// the cavity engine's resonator, a slab in the transmission line, the coaxial probe's fixture.
enum class Analyzer { None, Resonator, Slab, Probe };

struct Program {
    const char* name;
    const char* path;
    const char* busName;
    const char* profileKey; // under Software\Corvane\Velloran
    const char* setupExt;
    // The cavity engine cannot run without an analyzer, and asks the operator for one at the
    // start (calls wait for that window, as for any of the operator's own): the simulator's
    // resonator is the stored analyzer.
    Analyzer analyzer;
};

const char* const kVudoBus = "com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2027";
const char* const kVovurBus = "com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2026";

const Program kPrograms[] = {
    {"vudo", VUDO_PROGRAM, kVudoBus, "Transmission Vudo And Free Space Method", ".tst",
     Analyzer::None},
    {"vovur", VOVUR_PROGRAM, kVovurBus, "Coaxial Vovur Method", ".prb", Analyzer::None},
    {"dera", DERA_PROGRAM, "com.corvane.Velloran.Class_7F4CE382_BF50_11D2_9508_9168139D2025",
     "Dera Reflectivity Method", ".arc", Analyzer::None},
    {"cavity", CAVITY_PROGRAM, "com.corvane.Velloran.Class_E54B901F_F600_42E7_8396_656EBDCAFC0B",
     "Cavity", ".cav", Analyzer::Resonator},
};

// The programs a client calibrates over the bus or at the analyzer.
const Program kWithAnalyzer[] = {
    {"vudo", VUDO_PROGRAM, kVudoBus, "Transmission Vudo And Free Space Method", ".tst",
     Analyzer::Slab},
    {"vovur", VOVUR_PROGRAM, kVovurBus, "Coaxial Vovur Method", ".prb", Analyzer::Probe},
};

// With an analyzer, the calls that run as in interactive use wait for the operator by design
// (the GRL wizard, the probe's calibration prompts); nobody answers them here. vudo's
// ComputeGRL has the analyzer compute the gated calibration, which the simulator does not
// carry out: the call waits for the analyzer's time-out instead of a window.
const std::vector<QString> kNotHere = {QStringLiteral("PerformGrlCal"),
                                       QStringLiteral("CalibrateProbe"),
                                       QStringLiteral("RefreshCal"), QStringLiteral("ComputeGRL")};

struct BusMethod {
    QString name;
    QString inTypes; // one letter a parameter: i, d, s
};

struct Interface {
    QString name;
    std::vector<BusMethod> methods;
    std::vector<QString> allInterfaces; // every interface the description lists, in order
};

Interface Parse(const QString& xml) {
    Interface result;
    QXmlStreamReader r(xml);
    QString current;
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement()) {
            continue;
        }
        const auto a = r.attributes();
        if (r.name() == QStringLiteral("interface")) {
            current = a.value(QStringLiteral("name")).toString();
            result.allInterfaces.push_back(current);
            if (!current.startsWith(QStringLiteral("org.freedesktop.DBus."))) {
                result.name = current;
            }
        } else if (r.name() == QStringLiteral("method") && current == result.name) {
            result.methods.push_back({a.value(QStringLiteral("name")).toString(), {}});
        } else if (r.name() == QStringLiteral("arg") && current == result.name &&
                   a.value(QStringLiteral("direction")) == QStringLiteral("in") &&
                   !result.methods.empty()) {
            result.methods.back().inTypes += a.value(QStringLiteral("type")).toString();
        }
    }
    return result;
}

bool HasMethod(const Interface& object, const char* name) {
    return std::any_of(object.methods.begin(), object.methods.end(),
                       [name](const BusMethod& m) { return m.name == QLatin1String(name); });
}

class EveryCall : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override {
        App();
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(bus.Start()) << bus.Failure().toStdString();
        const std::string config = home.path().toStdString() + "/config";
        const auto store = std::filesystem::path(config) / "Corvane" / "Velloran" / "registry.txt";
        std::filesystem::create_directories(store.parent_path());
        // The build tree's module registrations (the cavity engine among them).
        std::filesystem::copy_file(std::filesystem::path(VELLORAN_TEST_CONFIG_HOME) / "Corvane" /
                                       "Velloran" / "registry.txt",
                                   store, std::filesystem::copy_options::overwrite_existing);
        {
            reg::Store s(store);
            if (GetParam().analyzer != Analyzer::None) {
                velloran::sim::AnalyzerConfig c;
                if (GetParam().analyzer == Analyzer::Resonator) {
                    c.resonator.kind = velloran::sim::Resonator::Kind::Cavity;
                    c.resonator.resonance = 2.45e9;
                    c.resonator.q = 3000;
                } else if (GetParam().analyzer == Analyzer::Slab) {
                    c.slab.epsilon = {4.0, -0.2};
                    c.slab.thickness = 0.010;
                } else {
                    c.identification = "Trekla,T4451A,SIM0001,1.0";
                    c.probe.fitted = true;
                    c.probe.probeType = 1; // the high-temperature probe
                }
                sim = std::make_unique<velloran::testing::SimulatorPeer>(c);
                const std::string key(reg::kInstrumentKey);
                s.createKey(key);
                s.setString(key, reg::instrument::kInstrumentClsid,
                            "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}");
                s.setString(key, reg::instrument::kInstrumentAddress, sim->server.socketResource());
                s.setString(key, reg::instrument::kCardClsid,
                            "{00000000-0000-0000-0000-000000000000}");
            }
            ASSERT_EQ(s.setDword(std::string("Software\\Corvane\\Velloran\\") +
                                     GetParam().profileKey + "\\Preferences",
                                 "Offline", GetParam().analyzer == Analyzer::None ? 1 : 0),
                      reg::Status::Ok);
        }
        QProcessEnvironment env =
            bus.ProgramEnvironment(home.path(), QString::fromStdString(config));
        program.setProcessEnvironment(env);
        // Into a file: a pipe nobody reads would stop the program once it is full.
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.setStandardOutputFile(home.path() + QStringLiteral("/output.txt"));
        program.start(QString::fromLatin1(GetParam().path), {});
        ASSERT_TRUE(program.waitForStarted(10000));
        ASSERT_TRUE(bus.WaitForOwner(BusName(), 60000, [this] {
            return program.state() == QProcess::Running;
        })) << Output();
        connection = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(
            bus.Address(), QStringLiteral("every-call-%1").arg(GetParam().name)));
        ASSERT_TRUE(connection->isConnected());
        savedFile = home.path() + QStringLiteral("/saved") + QLatin1String(GetParam().setupExt);
    }
    void TearDown() override {
        if (connection) {
            QDBusConnection::disconnectFromBus(connection->name());
        }
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }
    std::string Output() const {
        QFile file(home.path() + QStringLiteral("/output.txt"));
        file.open(QIODevice::ReadOnly);
        return file.readAll().right(4000).toStdString();
    }
    QString BusName() const { return QString::fromLatin1(GetParam().busName); }

    QDBusMessage Call(const QString& interface, const QString& method, const QList<QVariant>& args,
                      qint64* elapsed = nullptr) {
        QDBusMessage call =
            QDBusMessage::createMethodCall(BusName(), QStringLiteral("/Object"), interface, method);
        call.setArguments(args);
        QElapsedTimer t;
        t.start();
        // Long enough to tell a slow call from one that waits for ever.
        const QDBusMessage reply = connection->call(call, QDBus::Block, 2 * kBoundMs);
        if (elapsed) {
            *elapsed = t.elapsed();
        }
        return reply;
    }
    // The method's result code, and its message when it is not 0.
    void ExpectDone(const Interface& object, const char* method, const QList<QVariant>& args = {}) {
        const QDBusMessage reply = Call(object.name, QString::fromLatin1(method), args);
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage)
            << method << ": " << Text(reply).toStdString();
        EXPECT_EQ(reply.arguments().value(0).toInt(), 0)
            << method << ": " << Text(reply).toStdString();
    }
    // A standard or sample under the simulated probe.
    void PutUnderTheProbe(const std::string& line) {
        const std::string answer = sim->server.withAnalyzer([&](velloran::sim::Analyzer& a) {
            return velloran::sim::probeControl(a.config().probe, line);
        });
        ASSERT_EQ(answer, "OK") << line;
    }
    Interface Described() {
        const QDBusMessage described = Call(QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                            QStringLiteral("Introspect"), {});
        EXPECT_EQ(described.type(), QDBusMessage::ReplyMessage) << Text(described).toStdString();
        return Parse(described.arguments().value(0).toString());
    }
    // The answer as text: the error, or the arguments.
    static QString Text(const QDBusMessage& reply) {
        if (reply.type() == QDBusMessage::ErrorMessage) {
            return reply.errorName() + QStringLiteral(": ") + reply.errorMessage();
        }
        QStringList parts;
        for (const QVariant& v : reply.arguments()) {
            parts << v.toString();
        }
        return parts.join(QStringLiteral(", "));
    }
    // Calls every method but Quit and those of `skipped` with arguments of its types; the
    // state is `state`.
    void CallEvery(const Interface& object, const char* state,
                   const std::vector<QString>& skipped = {}) {
        for (const BusMethod& m : object.methods) {
            if (m.name == QStringLiteral("Quit") || m.name == QStringLiteral("Invoke") ||
                std::find(skipped.begin(), skipped.end(), m.name) != skipped.end()) {
                continue;
            }
            QList<QVariant> args;
            for (const QChar type : m.inTypes) {
                if (type == QChar('i')) {
                    args << QVariant::fromValue<int>(1);
                } else if (type == QChar('d')) {
                    args << QVariant::fromValue<double>(1.0);
                } else {
                    args << QVariant::fromValue(savedFile);
                }
            }
            qint64 ms = 0;
            const QDBusMessage reply = Call(object.name, m.name, args, &ms);
            const std::string text = Text(reply).toStdString();
            SCOPED_TRACE(std::string(state) + ": " + m.name.toStdString() + " -> " + text);
            EXPECT_NE(reply.type(), QDBusMessage::InvalidMessage);
            EXPECT_EQ(text.find(kWaited), std::string::npos);
            EXPECT_EQ(text.find("NoReply"), std::string::npos);
            EXPECT_EQ(text.find("Busy"), std::string::npos);
            EXPECT_LT(ms, kBoundMs);
            EXPECT_EQ(program.state(), QProcess::Running);
            if (program.state() != QProcess::Running) {
                return;
            }
        }
    }

    QTemporaryDir home;
    std::unique_ptr<velloran::testing::SimulatorPeer> sim;
    velloran::testing::PrivateBus bus;
    QProcess program;
    std::unique_ptr<QDBusConnection> connection;
    QString savedFile;
};

TEST_P(EveryCall, NoCallWaitsForAWindow) {
    const QDBusMessage described = Call(QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                        QStringLiteral("Introspect"), {});
    ASSERT_EQ(described.type(), QDBusMessage::ReplyMessage) << Text(described).toStdString();
    const Interface object = Parse(described.arguments().value(0).toString());
    ASSERT_FALSE(object.name.isEmpty());
    ASSERT_GT(object.methods.size(), 1u);
    // Each interface once: stock clients refuse a description that repeats one.
    for (const QString& name : object.allInterfaces) {
        EXPECT_EQ(std::count(object.allInterfaces.begin(), object.allInterfaces.end(), name), 1)
            << name.toStdString();
    }
    // A setup file to open later: the document keeps its own path, untitled.
    if (HasMethod(object, "SaveSetupFile")) {
        Call(object.name, QStringLiteral("SaveSetupFile"), {QVariant::fromValue(savedFile)});
    }
    CallEvery(object, "fresh document");
    // The first pass measured and changed settings: the document is modified and untitled.
    CallEvery(object, "modified untitled document");
    if (std::string(GetParam().name) == "vudo") {
        for (int model = 0; model <= 9; ++model) {
            Call(object.name, QStringLiteral("SetModel"), {QVariant::fromValue<int>(model)});
            const std::string state = "model " + std::to_string(model);
            for (const char* method : {"TriggerMeasurement", "PerformGrlCal", "OpenSetupFile"}) {
                qint64 ms = 0;
                QList<QVariant> args;
                if (std::string(method) == "OpenSetupFile") {
                    args << QVariant::fromValue(savedFile);
                }
                const std::string text =
                    Text(Call(object.name, QString::fromLatin1(method), args, &ms)).toStdString();
                SCOPED_TRACE(state + ": " + method + " -> " + text);
                EXPECT_EQ(text.find(kWaited), std::string::npos);
                EXPECT_LT(ms, kBoundMs);
            }
        }
    }
    // Still answering, and Quit ends it.
    if (HasMethod(object, "Quit")) {
        const QDBusMessage quit = Call(object.name, QStringLiteral("Quit"), {});
        EXPECT_EQ(quit.type(), QDBusMessage::ReplyMessage) << Text(quit).toStdString();
        EXPECT_TRUE(program.waitForFinished(30000)) << Output();
    }
}

TEST_P(EveryCall, AQuitArrivingWhileTheSplashIsUpEndsTheProgram) {
    // The splash runs its loop before the main one: a Quit served inside it would end only
    // the splash.
    const QDBusMessage described = Call(QStringLiteral("org.freedesktop.DBus.Introspectable"),
                                        QStringLiteral("Introspect"), {});
    const Interface object = Parse(described.arguments().value(0).toString());
    ASSERT_FALSE(object.name.isEmpty());
    if (!HasMethod(object, "Quit")) {
        SUCCEED() << GetParam().name << " has no Quit";
        return;
    }
    const QDBusMessage quit = Call(object.name, QStringLiteral("Quit"), {});
    EXPECT_EQ(quit.type(), QDBusMessage::ReplyMessage) << Text(quit).toStdString();
    EXPECT_TRUE(program.waitForFinished(30000)) << Output();
}

INSTANTIATE_TEST_SUITE_P(Applications, EveryCall, ::testing::ValuesIn(kPrograms),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

using EveryCallWithAnAnalyzer = EveryCall;

TEST_P(EveryCallWithAnAnalyzer, NoCallWaitsForAWindowBeforeOrAfterACalibration) {
    const Interface object = Described();
    ASSERT_FALSE(object.name.isEmpty());
    // The program's first answer comes once it has connected to the simulator.
    const QDBusMessage read =
        Call(object.name, QStringLiteral("ReadIFBW"), {QVariant::fromValue<double>(0.0)});
    ASSERT_EQ(read.arguments().value(0).toInt(), 0) << Text(read).toStdString() << Output();
    if (HasMethod(object, "SaveSetupFile")) {
        Call(object.name, QStringLiteral("SaveSetupFile"), {QVariant::fromValue(savedFile)});
    }
    CallEvery(object, "analyzer, not calibrated", kNotHere);
    if (std::string(GetParam().name) == "vudo") {
        // A two-port calibration at the analyzer for the sweep vudo has set, then the GRL
        // calibration's measurements over the bus.
        ExpectDone(object, "SetMeasurement",
                   {QVariant::fromValue<double>(1e9), QVariant::fromValue<double>(5e9),
                    QVariant::fromValue<int>(41), QVariant::fromValue<int>(0)});
        sim->server.withAnalyzer([](velloran::sim::Analyzer& a) { a.setTrueCorrection(); });
        ASSERT_TRUE(sim->server.withAnalyzer(
            [](velloran::sim::Analyzer& a) { return a.correctionActive(); }));
        for (const char* step : {"GetCalForGRL", "MeasureGRLempty", "MeasureGRLplate"}) {
            const std::string text =
                Text(Call(object.name, QString::fromLatin1(step), {})).toStdString();
            SCOPED_TRACE(std::string("calibrating: ") + step + " -> " + text);
            EXPECT_EQ(text.find(kWaited), std::string::npos);
        }
        for (int model = 0; model <= 9; ++model) {
            Call(object.name, QStringLiteral("SetModel"), {QVariant::fromValue<int>(model)});
            const std::string text =
                Text(Call(object.name, QStringLiteral("TriggerMeasurement"), {})).toStdString();
            SCOPED_TRACE("calibrated, model " + std::to_string(model) + ": " + text);
            EXPECT_EQ(text.find(kWaited), std::string::npos);
        }
    } else {
        // The three standards of air, short and water at 25 deg C, each under the probe as it
        // is measured.
        ExpectDone(object, "SetProbeType", {QVariant::fromValue<int>(1)});
        ExpectDone(object, "SetCalType", {QVariant::fromValue<int>(1)});
        ExpectDone(object, "SetTemperature", {QVariant::fromValue<double>(25.0)});
        ExpectDone(object, "SetMeasurement",
                   {QVariant::fromValue<double>(300e6), QVariant::fromValue<double>(3e9),
                    QVariant::fromValue<int>(11), QVariant::fromValue<int>(0)});
        PutUnderTheProbe("probe air");
        ExpectDone(object, "CalibrateProbeStd1");
        PutUnderTheProbe("probe short");
        ExpectDone(object, "CalibrateProbeStd2");
        PutUnderTheProbe("probe water 25");
        ExpectDone(object, "CalibrateProbeStd3");
        PutUnderTheProbe("probe epsilon 20,-2");
        ExpectDone(object, "TriggerProbe");
    }
    CallEvery(object, "calibrated", kNotHere);
    if (HasMethod(object, "Quit")) {
        const QDBusMessage quit = Call(object.name, QStringLiteral("Quit"), {});
        EXPECT_EQ(quit.type(), QDBusMessage::ReplyMessage) << Text(quit).toStdString();
        EXPECT_TRUE(program.waitForFinished(30000)) << Output();
    }
}

INSTANTIATE_TEST_SUITE_P(Applications, EveryCallWithAnAnalyzer, ::testing::ValuesIn(kWithAnalyzer),
                         [](const ::testing::TestParamInfo<Program>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

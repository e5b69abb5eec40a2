// vudo's reflection/transmission model (NRW, model 0) end to end on the mnemonic analyzer: the
// application in this process (offscreen Qt) with the Dalqmod or the Osselmod module loaded by
// class id as the program loads it, and `vna-sim --personality mnemonic --fixture line` as its
// own process, reached over VXI-11 or HiSLIP on loopback. The test is the operator: it defines
// the measurement, calibrates at the analyzer's front panel (the simulator's control line) and
// triggers the measurement. Every point's result is the simulated sample's e and u, which the
// test gave the simulator.

#include "app/document/TamrixDoc.h"
#include "engine/line/LineEnums.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>
#include <random>
#include <string>

namespace {

namespace reg = velloran::registry;

void Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// One module on the analyzer of its family, over one of the simulator's links.
struct LegacyCase {
    const char* module;
    const char* clsid;
    const char* identification; // the analyzer's answer to "OUTPIDEN;"; null: its own
    const char* link;           // "HISLIP" or "VXI11": the port line the address is made from
};

std::ostream& operator<<(std::ostream& out, const LegacyCase& c) {
    return out << c.module << " over " << c.link;
}

std::string Address(const std::string& link, int port) {
    if (link == "HISLIP")
        return "TCPIP0::127.0.0.1::hislip0," + std::to_string(port) + "::INSTR";
    return "TCPIP0::127.0.0.1:" + std::to_string(port) + "::inst0::INSTR";
}

class VudoMnemonicAnalyzer : public ::testing::TestWithParam<LegacyCase> {
protected:
    void Start(QStringList simArguments) {
        const LegacyCase& c = GetParam();
        velloran::ui::test::QtApp();
        dir = std::filesystem::temp_directory_path() /
              ("velloran-vudo-mnemonic-" + std::to_string(std::random_device{}()));
        const std::filesystem::path config = dir / "config";
        std::filesystem::create_directories(config / "Corvane" / "Velloran");
        // The module's own settings are read through the default store of this process.
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const std::filesystem::path registry = config / "Corvane" / "Velloran" / "registry.txt";
        std::filesystem::copy_file(std::filesystem::path(VELLORAN_TEST_CONFIG_HOME) /
                                       "Corvane/Velloran/registry.txt",
                                   registry, std::filesystem::copy_options::overwrite_existing);

        simArguments << QStringLiteral("--personality") << QStringLiteral("mnemonic");
        if (c.identification)
            simArguments << QStringLiteral("--identification")
                         << QString::fromUtf8(c.identification);
        sim.setProcessChannelMode(QProcess::SeparateChannels);
        sim.start(QString::fromUtf8(VNA_SIM), simArguments);
        ASSERT_TRUE(sim.waitForStarted(10000));
        // Its ports, the last one VXI11; what follows are the answers to control lines.
        int port = 0;
        bool all = false;
        const QString wanted = QString::fromUtf8(c.link) + QLatin1Char(' ');
        while (!all && (sim.canReadLine() || sim.waitForReadyRead(10000))) {
            while (!all && sim.canReadLine()) {
                const QString line = QString::fromUtf8(sim.readLine()).trimmed();
                if (line.startsWith(wanted))
                    port = line.mid(wanted.size()).toInt();
                all = line.startsWith(QStringLiteral("VXI11 "));
            }
        }
        ASSERT_GT(port, 0) << sim.readAllStandardError().toStdString();

        store = std::make_unique<reg::Store>(registry);
        const std::string key(reg::kInstrumentKey);
        store->createKey(key);
        store->setString(key, reg::instrument::kInstrumentClsid, c.clsid);
        store->setString(key, reg::instrument::kInstrumentAddress, Address(c.link, port));
        store->setString(key, reg::instrument::kCardClsid,
                         "{00000000-0000-0000-0000-000000000000}");
        // The NRW prompt answered once for good: No.
        const std::string dontAsk =
            "Software\\" + std::string(reg::kSuiteRoot) + "\\" + vudo::VudoApp::kDontAskKey;
        store->createKey(dontAsk);
        store->setString(dontAsk, vudo::VudoApp::kNrwPromptId, "NO");
        profile = std::make_unique<velloran::ui::RegistryProfile>(
            reg::Profile("Corvane\\Velloran", vudo::kAppTitle, *store));
        // A window that waits for an answer nobody here gives fails the test instead of
        // hanging it: its title and texts are told, and it is closed.
        QObject::connect(&unexpected, &QTimer::timeout, [] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            std::string texts;
            for (const QLabel* label : modal->findChildren<QLabel*>())
                texts += " [" + label->text().toStdString() + "]";
            ADD_FAILURE() << "a window waits: " << modal->windowTitle().toStdString() << texts;
            modal->close();
        });
        unexpected.start(200);
        app = std::make_unique<vudo::VudoApp>(*profile, *store);
        app->Document().SetDocumentsFolder(dir / "Documents");
        app->Show(true);
        Pause(300);
        // The first idle step connects, once per process: a later test's application takes
        // it itself. The legacy modules' preset and set-up wait seconds of their own.
        if (app->Document().instrument == nullptr)
            app->Document().RunFirstIdleStep();
        for (int i = 0; i < 400 && app->Document().instrument == nullptr; ++i)
            Pause(50);
        ASSERT_NE(app->Document().instrument, nullptr) << "vudo did not connect to vna-sim";
    }
    void TearDown() override {
        unexpected.stop();
        app.reset();
        if (sim.state() != QProcess::NotRunning) {
            sim.closeWriteChannel();
            if (!sim.waitForFinished(10000)) {
                sim.kill();
                sim.waitForFinished(10000);
            }
        }
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    std::string Control(const std::string& line) {
        sim.write(QByteArray::fromStdString(line + "\n"));
        sim.waitForBytesWritten(5000);
        for (int i = 0; i < 100 && !sim.canReadLine(); ++i)
            sim.waitForReadyRead(100);
        return QString::fromUtf8(sim.readLine()).trimmed().toStdString();
    }

    CLine& Line() { return *app->Document().channels.GetActiveChannel(); }

    std::filesystem::path dir;
    QTimer unexpected;
    QProcess sim;
    std::unique_ptr<reg::Store> store;
    std::unique_ptr<velloran::ui::RegistryProfile> profile;
    std::unique_ptr<vudo::VudoApp> app;
};

// 10 mm of a magnetic, lossy sample 10 mm from port 1 of a 50 mm coaxial holder, swept from 1
// to 4 GHz: the sample is a half wavelength thick only near 6.1 GHz, far above the sweep.
TEST_P(VudoMnemonicAnalyzer, NrwGivesTheSamplesPermittivityAndPermeability) {
    Start({QStringLiteral("--fixture"), QStringLiteral("line"), QStringLiteral("--holder-length"),
           QStringLiteral("0.05"), QStringLiteral("--sample-distance"), QStringLiteral("0.01"),
           QStringLiteral("--thickness"), QStringLiteral("0.01"), QStringLiteral("--epsilon"),
           QStringLiteral("4,-0.2"), QStringLiteral("--mu"), QStringLiteral("1.5,-0.05")});
    if (HasFatalFailure())
        return;
    const int points = 31;
    CLine& line = Line();
    line.holder.holderType = COAX;
    line.holder.lengthUnit = MM;
    line.holder.holderLength = 50;
    line.holder.distanceToSample = 10;
    line.holder.sampleThickness = 10;
    line.holder.cutoffFrequency = 0;
    line.options.model = NRW;
    line.SetStartFrequency(1e9);
    line.SetStopFrequency(4e9);
    line.sweep.numPoints = points;
    app->Document().SetupActiveInstrument();
    // The set-up turns the correction off: the panel's calibration comes after it.
    ASSERT_EQ(Control("analyzer calibrate"), "OK");
    ASSERT_EQ(app->Document().TriggerMeasurement(), 0);

    const CMyTrace& slot = app->Document().legacyTraces[0];
    ASSERT_EQ(slot.eArray.GetSize(), points);
    ASSERT_EQ(slot.uArray.GetSize(), points);
    for (int i = 0; i < points; ++i) {
        EXPECT_NEAR(slot.eArray[i].re, 4.0, 1e-6) << "point " << i;
        EXPECT_NEAR(slot.eArray[i].im, 0.2, 1e-6) << "point " << i;
        EXPECT_NEAR(slot.uArray[i].re, 1.5, 1e-6) << "point " << i;
        EXPECT_NEAR(slot.uArray[i].im, 0.05, 1e-6) << "point " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    LegacyModules, VudoMnemonicAnalyzer,
    ::testing::Values(LegacyCase{"Dalqmod", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5B}", nullptr,
                                 "VXI11"},
                      LegacyCase{"Osselmod", "{F6C91E5E-EFF4-11D2-9508-E759F1224F5E}",
                                 "VELLORAN,Q338,SIM0002,1.0", "HISLIP"}),
    [](const ::testing::TestParamInfo<LegacyCase>& info) {
        return std::string(info.param.module);
    });

} // namespace

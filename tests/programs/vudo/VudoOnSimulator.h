#pragma once
// vudo end to end against the simulator's process: the application in the test's process
// (offscreen Qt) with an analyzer module loaded by class id as the program loads it, and vna-sim
// as its own process over loopback. The settings live in a folder of the test's own, preset to
// the module and the simulator's address; a window that waits for an answer nobody gives fails
// the test instead of hanging it; the simulator's control lines go to its stdin. The test's
// program needs VNA_SIM and VELLORAN_TEST_CONFIG_HOME among its build paths.

#include "app/document/TamrixDoc.h"
#include "engine/line/LineEnums.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/programs/vudo/VudoTestProfile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QStringList>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace vudotest {

// The VISA address of the simulator's port on one of its links: "SOCKET", "HISLIP" or "VXI11".
inline std::string SimulatorAddress(const std::string& link, int port) {
    if (link == "HISLIP")
        return "TCPIP0::127.0.0.1::hislip0," + std::to_string(port) + "::INSTR";
    if (link == "VXI11")
        return "TCPIP0::127.0.0.1:" + std::to_string(port) + "::inst0::INSTR";
    return "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET";
}

class VudoOnSimulator : public ::testing::Test {
protected:
    // What differs between the tests' set-ups.
    struct Setup {
        const char* folder;          // the start of the temporary folder's name
        std::string clsid;           // the analyzer module's class id
        std::string link = "SOCKET"; // the simulator's port line the address is made from
        int guardMs = 200;           // how often the guard looks for a waiting window
        int connectPolls = 200;      // 50 ms waits for the module to connect
    };

    static void Wait(int ms) {
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    void Start(const Setup& setup, const QStringList& simArguments) {
        namespace reg = velloran::registry;
        velloran::ui::test::QtApp();
        dir = std::filesystem::temp_directory_path() /
              (setup.folder + std::to_string(std::random_device{}()));
        const std::filesystem::path config = dir / "config";
        std::filesystem::create_directories(config / "Corvane" / "Velloran");
        // The module's own settings are read through the default store of this process.
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const std::filesystem::path registry = config / "Corvane" / "Velloran" / "registry.txt";
        std::filesystem::copy_file(std::filesystem::path(VELLORAN_TEST_CONFIG_HOME) /
                                       "Corvane/Velloran/registry.txt",
                                   registry, std::filesystem::copy_options::overwrite_existing);

        sim.setProcessChannelMode(QProcess::SeparateChannels);
        sim.start(QString::fromUtf8(VNA_SIM), simArguments);
        ASSERT_TRUE(sim.waitForStarted(10000));
        // Its ports, the last one VXI11; what follows are the answers to control lines.
        int port = 0;
        bool all = false;
        const QString wanted = QString::fromStdString(setup.link) + QLatin1Char(' ');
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
        store->setString(key, reg::instrument::kInstrumentClsid, setup.clsid);
        store->setString(key, reg::instrument::kInstrumentAddress,
                         SimulatorAddress(setup.link, port));
        store->setString(key, reg::instrument::kCardClsid,
                         "{00000000-0000-0000-0000-000000000000}");
        profile = ProfileWithNrwAnswered(*store);
        // A window that waits for an answer nobody here gives fails the test instead of
        // hanging it: its title and texts are told, and it is closed.
        QObject::connect(&unexpected, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || (operate && operate(*modal)))
                return;
            std::string texts;
            for (const QLabel* label : modal->findChildren<QLabel*>())
                texts += " [" + label->text().toStdString() + "]";
            ADD_FAILURE() << "a window waits: " << modal->windowTitle().toStdString() << texts;
            modal->close();
        });
        unexpected.start(setup.guardMs);
        app = std::make_unique<vudo::VudoApp>(*profile, *store);
        app->Document().SetDocumentsFolder(dir / "Documents");
        app->Show(true);
        Wait(300);
        // The first idle step connects, once per process: a later test's application takes
        // it itself.
        if (app->Document().instrument == nullptr)
            app->Document().RunFirstIdleStep();
        for (int i = 0; i < setup.connectPolls && app->Document().instrument == nullptr; ++i)
            Wait(50);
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

    // One control line to the simulator; its answer.
    std::string Control(const std::string& line) {
        sim.write(QByteArray::fromStdString(line + "\n"));
        sim.waitForBytesWritten(5000);
        for (int i = 0; i < 100 && !sim.canReadLine(); ++i)
            sim.waitForReadyRead(100);
        return QString::fromUtf8(sim.readLine()).trimmed().toStdString();
    }

    CLine& Line() { return *app->Document().channels.GetActiveChannel(); }

    // The active channel's holder (lengths in millimetres, no cutoff), model and sweep.
    struct Channel {
        int holderType;
        int model;
        double lengthMm, distanceMm, thicknessMm;
        double startHz, stopHz;
        int points;
    };
    // A holder whose length is the sample's thickness (the faces are the sample's), with NRW.
    static Channel BetweenFaces(int holderType, double thicknessM, double startHz, double stopHz,
                                int points) {
        return {.holderType = holderType,
                .model = NRW,
                .lengthMm = thicknessM * 1000.0,
                .distanceMm = 0,
                .thicknessMm = thicknessM * 1000.0,
                .startHz = startHz,
                .stopHz = stopHz,
                .points = points};
    }
    // 10 mm of a magnetic, lossy sample (e = 4 - j0.2, u = 1.5 - j0.05) 10 mm from port 1 of a
    // 50 mm coaxial holder: the simulator's arguments and the channel that describes it.
    static QStringList MagneticSampleInCoax() {
        return {QStringLiteral("--fixture"),
                QStringLiteral("line"),
                QStringLiteral("--holder-length"),
                QStringLiteral("0.05"),
                QStringLiteral("--sample-distance"),
                QStringLiteral("0.01"),
                QStringLiteral("--thickness"),
                QStringLiteral("0.01"),
                QStringLiteral("--epsilon"),
                QStringLiteral("4,-0.2"),
                QStringLiteral("--mu"),
                QStringLiteral("1.5,-0.05")};
    }
    static Channel MagneticSampleChannel(double startHz, double stopHz, int points) {
        return {.holderType = COAX,
                .model = NRW,
                .lengthMm = 50,
                .distanceMm = 10,
                .thicknessMm = 10,
                .startHz = startHz,
                .stopHz = stopHz,
                .points = points};
    }
    // The channel defined and sent to the analyzer.
    void DefineChannel(const Channel& c) {
        CLine& line = Line();
        line.holder.holderType = c.holderType;
        line.holder.lengthUnit = MM;
        line.holder.holderLength = c.lengthMm;
        line.holder.distanceToSample = c.distanceMm;
        line.holder.sampleThickness = c.thicknessMm;
        line.holder.cutoffFrequency = 0;
        line.options.model = c.model;
        line.SetStartFrequency(c.startHz);
        line.SetStopFrequency(c.stopHz);
        line.sweep.numPoints = c.points;
        app->Document().SetupActiveInstrument();
    }

    // Every one of the data slot's `points` against the sample's e and u, losses positive.
    void ExpectSlotMaterial(int points, double e1, double e2, double u1, double u2) {
        const CMyTrace& slot = app->Document().legacyTraces[0];
        ASSERT_EQ(slot.eArray.GetSize(), points);
        ASSERT_EQ(slot.uArray.GetSize(), points);
        for (int i = 0; i < points; ++i) {
            EXPECT_NEAR(slot.eArray[i].re, e1, 1e-6) << "point " << i;
            EXPECT_NEAR(slot.eArray[i].im, e2, 1e-6) << "point " << i;
            EXPECT_NEAR(slot.uArray[i].re, u1, 1e-6) << "point " << i;
            EXPECT_NEAR(slot.uArray[i].im, u2, 1e-6) << "point " << i;
        }
    }

    // The operator answers every message box with its default button (or closes it) and keeps
    // its text in shown, in order.
    void AnswerMessageBoxes(std::vector<std::string>& shown) {
        operate = [&shown](QWidget& modal) {
            auto* box = qobject_cast<QMessageBox*>(&modal);
            if (box == nullptr)
                return false;
            shown.push_back(box->text().toStdString());
            if (QAbstractButton* button = box->defaultButton())
                button->click();
            else
                box->close();
            return true;
        };
    }

    std::filesystem::path dir;
    // The operator at a window the test expects: true when it is one of them (worked or left
    // to finish what it does).
    std::function<bool(QWidget&)> operate;
    QTimer unexpected;
    QProcess sim;
    std::unique_ptr<velloran::registry::Store> store;
    std::unique_ptr<velloran::ui::RegistryProfile> profile;
    std::unique_ptr<vudo::VudoApp> app;
};

} // namespace vudotest

// The free-space response calibrations of vudo end to end: the application in this process
// (offscreen Qt) with its Trekmod module, vna-sim as its own process over loopback with the
// free-space fixture. The test is the operator: it runs each calibration from the menu,
// answers its wizard's pages and changes the standard between the faces through the
// simulator's control lines before each measuring page. The measurement that follows gives
// the simulated sample's e and u at every point. Each fixture has only the errors its
// calibration removes, so that the calibration is exact by construction.

#include "app/document/DocumentCommands.h"
#include "app/document/TamrixDoc.h"
#include "engine/line/LineEnums.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QWizard>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

namespace reg = velloran::registry;

constexpr const char* kTrekmodClsid = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";
constexpr double kSpeedOfLight = 299792458.0;
// The simulator's free-space time grid (201 points from 2 to 18 GHz): one step, s; and the
// air of the channel's constants, which the simulator's empty fixture has as well.
constexpr double kStep = 1.0 / (201 * 80e6);
constexpr double kAirVelocity = 0.9996756578651;
// The faces half a grid step of air apart: the simulator's boxes and faces then lie on the
// grid. The lossy sample there keeps its half-wave point (near 10.9 GHz) well conditioned.
const double kFaces = kSpeedOfLight * kAirVelocity * kStep / 2.0; // m

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

QString Number(double v) {
    return QString::number(v, 'g', 17);
}

void Press(QWidget& page, const QString& text) {
    for (QPushButton* b : page.findChildren<QPushButton*>()) {
        if (b->text() == text) {
            b->click();
            return;
        }
    }
    ADD_FAILURE() << "no button " << text.toStdString();
}

// The operator at the wizards of one calibration: each page, by its title, worked once; the
// message box that starts with `confirm` answered with OK. Every page seen is recorded.
class CalibrationOperator {
public:
    using Work = std::function<void(QWizard&, QWizardPage&)>;

    CalibrationOperator(QString caption, std::map<std::string, Work> pages, QString confirm = {})
        : caption_(std::move(caption)), work_(std::move(pages)), confirm_(std::move(confirm)) {}

    bool operator()(QWidget& modal) {
        if (auto* box = qobject_cast<QMessageBox*>(&modal)) {
            if (confirm_.isEmpty() || !box->text().startsWith(confirm_)) {
                return false;
            }
            confirmed = true;
            box->button(QMessageBox::Ok)->click();
            return true;
        }
        auto* wizard = qobject_cast<QWizard*>(&modal);
        if (wizard == nullptr || wizard->windowTitle() != caption_) {
            return false;
        }
        QWizardPage* page = wizard->currentPage();
        if (page == nullptr || page == worked_) {
            return true; // the page's own work is still under way
        }
        worked_ = page;
        const std::string title = page->title().trimmed().toStdString();
        pages.push_back(title);
        const auto work = work_.find(title);
        if (work == work_.end()) {
            ADD_FAILURE() << "an unexpected page: " << title;
            wizard->reject();
            return true;
        }
        work->second(*wizard, *page);
        return true;
    }

    // The time-domain page: search window and gate span in ns, the gate's shape.
    static Work Times(double start, double stop, double span, const QString& shape) {
        return [=](QWizard& wizard, QWizardPage& page) {
            const QList<QLineEdit*> edits = page.findChildren<QLineEdit*>();
            edits.at(0)->setText(Number(start));
            edits.at(1)->setText(Number(stop));
            edits.at(2)->setText(Number(span));
            page.findChild<QComboBox*>()->setCurrentText(shape);
            wizard.next();
        };
    }
    // A page that measures one standard: it is put in, then measured; the last page is
    // finished by the operator, the others move on by themselves.
    static Work Standard(std::function<void()> load, bool last) {
        return [=](QWizard& wizard, QWizardPage& page) {
            load();
            Press(page, QStringLiteral("Measure"));
            if (last) {
                wizard.button(QWizard::FinishButton)->click();
            }
        };
    }
    static Work Describe(const QString& name) {
        return [=](QWizard& wizard, QWizardPage& page) {
            for (QLineEdit* edit : page.findChildren<QLineEdit*>()) {
                edit->setText(name);
            }
            wizard.button(QWizard::FinishButton)->click();
        };
    }

    std::vector<std::string> pages;
    bool confirmed = false;

private:
    QString caption_;
    std::map<std::string, Work> work_;
    QString confirm_;
    QPointer<QWizardPage> worked_; // cleared with its sheet, whose pages may share addresses
};

class VudoCalibrations : public ::testing::Test {
protected:
    void Start(const QStringList& simArguments) {
        velloran::ui::test::QtApp();
        dir = std::filesystem::temp_directory_path() /
              ("velloran-vudo-cal-" + std::to_string(std::random_device{}()));
        const std::filesystem::path config = dir / "config";
        std::filesystem::create_directories(config / "Corvane" / "Velloran");
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        const std::filesystem::path registry = config / "Corvane" / "Velloran" / "registry.txt";
        std::filesystem::copy_file(std::filesystem::path(VELLORAN_TEST_CONFIG_HOME) /
                                       "Corvane/Velloran/registry.txt",
                                   registry, std::filesystem::copy_options::overwrite_existing);

        sim.setProcessChannelMode(QProcess::SeparateChannels);
        sim.start(QString::fromUtf8(VNA_SIM), simArguments);
        ASSERT_TRUE(sim.waitForStarted(10000));
        int port = 0;
        bool all = false;
        while (!all && (sim.canReadLine() || sim.waitForReadyRead(10000))) {
            while (!all && sim.canReadLine()) {
                const QString line = QString::fromUtf8(sim.readLine()).trimmed();
                if (line.startsWith(QStringLiteral("SOCKET "))) {
                    port = line.mid(7).toInt();
                }
                all = line.startsWith(QStringLiteral("VXI11 "));
            }
        }
        ASSERT_GT(port, 0) << sim.readAllStandardError().toStdString();

        store = std::make_unique<reg::Store>(registry);
        const std::string key(reg::kInstrumentKey);
        store->createKey(key);
        store->setString(key, reg::instrument::kInstrumentClsid, kTrekmodClsid);
        store->setString(key, reg::instrument::kInstrumentAddress,
                         "TCPIP0::127.0.0.1::" + std::to_string(port) + "::SOCKET");
        store->setString(key, reg::instrument::kCardClsid,
                         "{00000000-0000-0000-0000-000000000000}");
        const std::string dontAsk =
            "Software\\" + std::string(reg::kSuiteRoot) + "\\" + vudo::VudoApp::kDontAskKey;
        store->createKey(dontAsk);
        store->setString(dontAsk, vudo::VudoApp::kNrwPromptId, "NO");
        profile = std::make_unique<velloran::ui::RegistryProfile>(
            reg::Profile("Corvane\\Velloran", vudo::kAppTitle, *store));
        // A window that waits for an answer nobody here gives fails the test instead of
        // hanging it.
        QObject::connect(&unexpected, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || (operate && operate(*modal))) {
                return;
            }
            std::string texts;
            for (const QLabel* label : modal->findChildren<QLabel*>()) {
                texts += " [" + label->text().toStdString() + "]";
            }
            ADD_FAILURE() << "a window waits: " << modal->windowTitle().toStdString() << texts;
            modal->close();
        });
        unexpected.start(100);
        app = std::make_unique<vudo::VudoApp>(*profile, *store);
        app->Document().SetDocumentsFolder(dir / "Documents");
        app->Show(true);
        Wait(300);
        if (app->Document().instrument == nullptr) {
            app->Document().RunFirstIdleStep();
        }
        for (int i = 0; i < 200 && app->Document().instrument == nullptr; ++i) {
            Wait(50);
        }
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
        for (int i = 0; i < 100 && !sim.canReadLine(); ++i) {
            sim.waitForReadyRead(100);
        }
        return QString::fromUtf8(sim.readLine()).trimmed().toStdString();
    }
    std::function<void()> Load(const std::string& standard) {
        return [this, standard] {
            EXPECT_EQ(Control("freespace load " + standard), "OK") << standard;
        };
    }

    CLine& Line() { return *app->Document().channels.GetActiveChannel(); }

    // The holder (its length the sample's thickness: the faces are the sample's), NRW and the
    // sweep, sent to the analyzer.
    void Define(int holderType, double thicknessM) {
        CLine& line = Line();
        line.holder.holderType = holderType;
        line.holder.lengthUnit = MM;
        line.holder.holderLength = thicknessM * 1000.0;
        line.holder.sampleThickness = thicknessM * 1000.0;
        line.holder.distanceToSample = 0;
        line.holder.cutoffFrequency = 0;
        line.options.model = NRW;
        line.SetStartFrequency(start);
        line.SetStopFrequency(stop);
        line.sweep.numPoints = points;
        app->Document().SetupActiveInstrument();
    }

    void Calibrate(CalibrationOperator& op, vudo_cmd::CommandId command) {
        operate = std::ref(op);
        EXPECT_TRUE(app->Document().ExecuteCommand(command));
        operate = nullptr;
    }

    // Every point of the data slot against the sample's e and u, losses positive.
    void ExpectMaterial(double e1, double e2, double u1, double u2) {
        ASSERT_EQ(Control("freespace load sample"), "OK");
        ASSERT_EQ(app->Document().TriggerMeasurement(), 0);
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

    double start = 2e9, stop = 18e9; // Hz
    int points = 201;

    std::filesystem::path dir;
    std::function<bool(QWidget&)> operate;
    QTimer unexpected;
    QProcess sim;
    std::unique_ptr<reg::Store> store;
    std::unique_ptr<velloran::ui::RegistryProfile> profile;
    std::unique_ptr<vudo::VudoApp> app;
};

// "Perform 2-Port Transmission Response/Isolation Cal..." with the faces at the analyzer's
// ports and its transmissions' isolation and tracking as its only errors: exactly what the
// calibration removes (its reflection terms are ideal). The plate gives the isolation, the
// empty fixture the tracking once its length of air is taken out. Measured with the gated
// correction the calibration leaves on (its gate spans the whole time period, so that it
// passes everything), then with the analyzer's correction alone.
TEST_F(VudoCalibrations, TransmissionResponseIsolationCalGivesTheSamplesMaterial) {
    Start({QStringLiteral("--fixture"), QStringLiteral("freespace"),
           QStringLiteral("--fixture-errors"), QStringLiteral("transmission"),
           QStringLiteral("--thickness"), Number(kFaces), QStringLiteral("--epsilon"),
           QStringLiteral("2,-0.1"), QStringLiteral("--mu"), QStringLiteral("1.1,-0.05")});
    if (HasFatalFailure()) {
        return;
    }
    Define(FREESPACE, kFaces);
    using Op = CalibrationOperator;
    // A 40 ns gate of the narrowest edges is 1 over +-18 ns about 0: the whole period of
    // 12.5 ns of this sweep.
    Op op(QStringLiteral("Isolation/Response Calibration"),
          {{"Description", Op::Describe(QStringLiteral("Transmission fixture"))},
           {"Set time domain parameters", Op::Times(-1, 1, 40, QStringLiteral("Minimum"))},
           {"Measure Plate", Op::Standard(Load("plate"), false)},
           {"Measure Empty Fixture", Op::Standard(Load("empty"), true)}});
    Calibrate(op, vudo_cmd::kTransmissionResponseIsolationCal);
    EXPECT_EQ(op.pages, (std::vector<std::string>{"Description", "Set time domain parameters",
                                                  "Measure Plate", "Measure Empty Fixture"}));
    ASSERT_TRUE(Line().calibration.gatedCalArmed);
    ExpectMaterial(2.0, 0.1, 1.1, 0.05);

    EXPECT_TRUE(app->Document().ExecuteCommand(vudo_cmd::kApplyGatedResponseIsolation));
    ASSERT_FALSE(Line().calibration.gatedCalArmed);
    ExpectMaterial(2.0, 0.1, 1.1, 0.05);
}

// "Perform Gated Response/Isolation Cal..." applied exactly. The normalisation by the gated
// plate and empty fixture removes each box's reflection towards the analyzer and its
// tracking whatever the gate; what it cannot remove, the antennas' own reflections towards
// the sample and their echoes with it, the gate must take out. It does so exactly when
//  - every response lies on the analyzer's transform grid (steps kStep, period N kStep): the
//    gate then multiplies each echo by the window's value at its time, with no spreading;
//  - the sample is lossless (a lossy one spreads over the grid) and its echoes, every
//    2 tau = 4 steps, are inside the gate's flat top until they are too small to matter;
//  - the antennas' reflections, each 40 steps (the round trip of the standoff) after the
//    face, and their echoes are where the window is 0.
// Geometry in steps: each box 20.5 (half a step of antenna, 20 of standoff), faces 1 step of
// air apart (so the empty fixture's thru is at 42), the sample's transit 2 steps
// (n = 2 / air velocity), so that plate echoes sit at 41, the thru at 42, the sample's
// transmission at 43 + 4 k and its reflection at 41 + 4 k.
// Bounds. Reflection echo k of a slab of Gamma = -0.163 is Gamma^(2k-1) (1 - Gamma^2):
// 5.7e-11 at 4 k = 28, 1.5e-12 at 32, 4e-14 at 36 steps after the face; transmission echo k
// is Gamma^(2k) (1 - Gamma^2), 1 + 4 k steps after the thru: 2.5e-13 at 33. A gate of span
// 72 steps and edges of 0.05 of it is flat to 32.4 steps from its centre and 0 from 39.6:
// it keeps every echo above 3e-13 whole, and the first antenna reflection (40 steps on) is
// out by 0.4 steps (25 ps), twenty times what the search grid of 2.5 ps can move the centre
// found at the peak. The sweep has N = 400 points: the antennas' echoes come back into the
// gate after 400 / 40 = 10 round trips, at |inner|^10 = 1.2e-9 of the tracking. The points
// lie half a step off the sample's half-wave points (every 100 points), where NRW is most
// sensitive (|S11| = 5e-3 there): the result is exact to well below 1e-6. A gate passing
// everything leaves errors of some 0.4 in e.
TEST_F(VudoCalibrations, GatedResponseIsolationCalRemovesTheAntennasReflections) {
    points = 400;
    const double df = 1.0 / (points * kStep);
    start = 50.5 * df;
    stop = start + (points - 1) * df;
    const double faces = kSpeedOfLight * kAirVelocity * kStep;           // one step of air
    const double standoff = 20.0 * kSpeedOfLight * kAirVelocity * kStep; // m
    const double mu = 1.44;
    const double epsilon = 4.0 / (kAirVelocity * kAirVelocity) / mu; // n = 2 / air velocity
    Start({QStringLiteral("--fixture"), QStringLiteral("freespace"),
           QStringLiteral("--antenna-standoff"), Number(standoff), QStringLiteral("--thickness"),
           Number(faces), QStringLiteral("--epsilon"), Number(epsilon) + QStringLiteral(",0"),
           QStringLiteral("--mu"), Number(mu) + QStringLiteral(",0")});
    if (HasFatalFailure()) {
        return;
    }
    Define(FREESPACE, faces);
    // The analyzer's own errors corrected at its ports, as the front panel does it.
    ASSERT_EQ(Control("analyzer calibrate"), "OK");
    using Op = CalibrationOperator;
    const double span = 72.0 * kStep * 1e9; // ns
    Op op(QStringLiteral("Gated Calibration"),
          {{"Set time domain parameters", Op::Times(2.0, 3.0, span, QStringLiteral("Minimum"))},
           {"Measure Plate", Op::Standard(Load("plate"), false)},
           {"Measure Empty Fixture", Op::Standard(Load("empty"), true)}},
          QStringLiteral("A gated response isolation cal will be applied"));
    Calibrate(op, vudo_cmd::kGatedResponseIsolationCal);
    EXPECT_EQ(op.pages, (std::vector<std::string>{"Set time domain parameters", "Measure Plate",
                                                  "Measure Empty Fixture"}));
    EXPECT_TRUE(op.confirmed);
    ASSERT_TRUE(Line().calibration.gatedCalArmed);
    // The centres are the plate's echo and the empty fixture's thru.
    EXPECT_NEAR(Line().calibration.peakTimeS11, 41 * kStep, 0.05 * kStep);
    EXPECT_NEAR(Line().calibration.peakTimeS22, 41 * kStep, 0.05 * kStep);
    EXPECT_NEAR(Line().calibration.peakTimeS21, 42 * kStep, 0.05 * kStep);
    EXPECT_NEAR(Line().calibration.peakTimeS12, 42 * kStep, 0.05 * kStep);
    ExpectMaterial(epsilon, 0.0, mu, 0.0);
}

// The corrugated-waveguide kit's "Perform Response Cal..." (its Calibration menu) on a kit
// whose only errors are reflection and transmission tracking, which is all it removes: the
// closed fixture gives the transmission tracking, the plate the reflection tracking, both at
// the faces, where the corrugated holder's calculation takes them.
TEST_F(VudoCalibrations, CorrugatedWaveguideResponseCalGivesTheSamplesMaterial) {
    Start({QStringLiteral("--fixture"), QStringLiteral("freespace"),
           QStringLiteral("--fixture-errors"), QStringLiteral("tracking"),
           QStringLiteral("--thickness"), Number(kFaces), QStringLiteral("--epsilon"),
           QStringLiteral("2,-0.1"), QStringLiteral("--mu"), QStringLiteral("1.1,-0.05")});
    if (HasFatalFailure()) {
        return;
    }
    Define(3, kFaces); // the corrugated circular waveguide
    using Op = CalibrationOperator;
    Op op(QStringLiteral("Response Cal"),
          {{"Measure Standards",
            [this](QWizard& wizard, QWizardPage& page) {
                EXPECT_EQ(Control("freespace load closed"), "OK");
                Press(page, QStringLiteral("Measure Empty "));
                EXPECT_EQ(Control("freespace load plate"), "OK");
                Press(page, QStringLiteral("Measure Plate"));
                wizard.next();
            }},
           {"Description", Op::Describe(QStringLiteral("Corrugated kit"))}});
    Calibrate(op, vudo_cmd::kCorrugatedResponseCal);
    EXPECT_EQ(op.pages, (std::vector<std::string>{"Measure Standards", "Description"}));
    ExpectMaterial(2.0, 0.1, 1.1, 0.05);
}

} // namespace

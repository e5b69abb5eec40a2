// The arch application's window, offscreen, against the simulator's arch over a loopback
// socket: the menus name the application's commands by its own numbers; after the wizard's
// empty and plate steps a measurement triggered from the Measure menu becomes one undoable
// step, and the chart shows TE and TM traces of the result that follow the test's own closed
// form of the metal-backed slab in the middle of the band. The "TE and TM" switch and the menu
// rules of the TM entries follow the channel. "Measurement Report..." makes the word-processor
// report from the arch's template.

#include "app/frame/ui/FramePanes.h"
#include "app/frame/ui/MeasurementsTreeDialog.h"
#include "app/instrument/ui/InstrumentChooserDialog.h"
#include "app/setupfile/FormatRecord.h"
#include "app/setupfile/SettingsRecord.h"
#include "app/tracedata/ui/ShowDataDlg.h"
#include "app/tracedata/ui/ShowDataPane.h"
#include "chart/limit/ui/LimitLineDlg.h"
#include "chart/limit/ui/LimitLinePane.h"
#include "chart/marker/Marker.h"
#include "chart/marker/ui/MarkerDialog.h"
#include "chart/memory/ui/MemoryTraceDialog.h"
#include "chart/plot/PlotModel.h"
#include "chart/report/ui/ReportGenDlg.h"
#include "chart/results/MyTrace.h"
#include "chart/scale/ui/ScaleSheet.h"
#include "chart/trace/ContainerTraces.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewPlot.h"
#include "chart/view/NewView.h"
#include "chart/viewmenu/ChartContextMenu.h"
#include "instruments/core/InstrumentChoice.h"
#include "instruments/core/KnownModules.h"
#include "instruments/core/ModuleClassIds.h"
#include "methods/arch/channel/Reflectivity.h"
#include "methods/arch/document/ArchDataFiles.h"
#include "methods/arch/document/ArchDataSets.h"
#include "methods/arch/document/ArchImport.h"
#include "methods/arch/document/ArchReport.h"
#include "methods/arch/document/DeraCommandIds.h"
#include "methods/arch/sheet/ui/ArchSetupSheetDialog.h"
#include "methods/arch/wizard/ArchCalibrationWizard.h"
#include "methods/arch/wizard/ui/ArchWizardDialog.h"
#include "methods/arch/wizard/ui/ArchWizardPages.h"
#include "model/archive/Archive.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/com/ClassRegistry.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/text/Printf.h"
#include "platform/ui/core/FileDialog.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/dera/DeraApp.h"
#include "programs/dera/DeraChartCommands.h"
#include "setup/line/calwizard/TimeDomainParameters.h"
#include "sim/vna/ArchControl.h"
#include "sim/vna/ArchOptions.h"
#include "tests/app/frame/ui/AboutPicture.h"
#include "tests/app/frame/ui/HandOverInWindow.h"
#include "tests/app/frame/ui/LimitPaneAt1024.h"
#include "tests/app/frame/ui/LimitPaneEdits.h"
#include "tests/app/frame/ui/PrintedPage.h"
#include "tests/app/frame/ui/RecentFilesInWindow.h"
#include "tests/app/frame/ui/ToolBarShot.h"
#include "tests/chart/support/DocxText.h"
#include "tests/chart/view/widget/DrawnText.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/arch/channel/SlabReflection.h"
#include "tests/methods/arch/wizard/ScriptedArchWizard.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStatusBar>
#include <QString>
#include <QTabWidget>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QUrl>
#include <QWizard>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace id = dera::id;
using archtest::cplx;
using archtest::Polarisation;

// The operator at the fixture moves the arch on the simulator before answering.
class FixtureOperator : public velloran::op::ScriptedOperator {
public:
    explicit FixtureOperator(trektest::TrekmodPeer& peer) : peer_(peer) {}
    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override {
        if (text == "Switch the arch to the TE position.")
            Control("arch position te");
        else if (text == "Switch the arch to the TM position.")
            Control("arch position tm");
        return ScriptedOperator::MessageBox(text, caption, style);
    }
    void Control(const std::string& line) {
        EXPECT_EQ(peer_.analyzer([&line](velloran::sim::Analyzer& a) {
            return velloran::sim::archControl(a, line);
        }),
                  "OK")
            << line;
    }

private:
    trektest::TrekmodPeer& peer_;
};

constexpr cplx kEps{4.2, -0.6};
constexpr cplx kMu{1.0, 0.0};
constexpr double kThickness = 0.004;

velloran::sim::AnalyzerConfig ArchAnalyzer() {
    velloran::sim::AnalyzerConfig config;
    velloran::sim::fitArch(config);
    config.arch.incidence = 0.0;
    config.slab.epsilon = kEps;
    config.slab.mu = kMu;
    config.slab.thickness = kThickness;
    return config;
}

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class DeraWindow : public ::testing::Test {
protected:
    void SetUp() override {
        velloran::ui::test::QtApp();
        dir = std::filesystem::temp_directory_path() /
              ("velloran-dera-window-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<velloran::registry::Store>(dir / "registry.txt");
        profile = std::make_unique<velloran::ui::RegistryProfile>(
            velloran::registry::Profile("Corvane\\Velloran", "Dera Reflectivity Method", *store));
        profile->WriteInt("Preferences", "Offline", 1);
        app = std::make_unique<dera::DeraApp>(*profile, *store);
        app->Document().SetDocumentsFolder(dir / "Documents");
        app->Show(false);
        EXPECT_TRUE(velloran::ui::test::WaitForIdleStep(*app)) << "the first idle step";
    }
    void TearDown() override {
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    // The peer's measurement object as the document's instrument and the active channel's.
    CArch& OnPeer(trektest::TrekmodPeer& peer) {
        CArchDoc& doc = app->Document();
        peer.meas->AddRef();
        doc.instrument = peer.meas;
        CArch& arch = *doc.channels.GetActiveChannel();
        arch.SetInstrument(peer.meas);
        return arch;
    }
    // The same, swept at 201 points from 2 to 18 GHz (a 12.5 ns alias-free span) and set up.
    CArch& OnPeerFrom2To18Ghz(trektest::TrekmodPeer& peer) {
        CArch& arch = OnPeer(peer);
        arch.SetStartFrequency(2e9);
        arch.SetStopFrequency(18e9);
        arch.m_numPoints = 201;
        arch.ActivateInstrument();
        return arch;
    }
    QAction* Entry(int popup, velloran::ui::CommandId command) {
        QMenu* menu = app->Frame().menuBar()->actions().at(popup)->menu();
        emit menu->aboutToShow();
        return app->Frame().MenuAction(command);
    }

    std::filesystem::path dir;
    std::unique_ptr<velloran::registry::Store> store;
    std::unique_ptr<velloran::ui::RegistryProfile> profile;
    std::unique_ptr<dera::DeraApp> app;
};

TEST_F(DeraWindow, MenusCarryTheApplicationsOwnCommands) {
    const auto texts = [this](int popup) {
        std::vector<std::string> out;
        for (QAction* a : app->Frame().menuBar()->actions().at(popup)->menu()->actions())
            if (!a->isSeparator())
                out.push_back(a->text().toStdString());
        return out;
    };
    std::vector<std::string> top;
    for (QAction* a : app->Frame().menuBar()->actions())
        top.push_back(a->text().toStdString());
    EXPECT_EQ(top, (std::vector<std::string>{"&File", "&View", "Measure", "Chart", "Display",
                                             "Preferences", "&Help"}));
    EXPECT_EQ(texts(2), (std::vector<std::string>{"Trigger Measurement...", "Import...",
                                                  "Channels...", "Define Measurement...",
                                                  "Dera Calibration...", "TE and TM"}));
    EXPECT_EQ(app->Frame().windowTitle().toStdString(),
              "Corvane Velloran (Dera Reflectivity Method)");
    // A new setup: one chart with one "Data" trace of channel 1 in TE.
    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->GetTraceCount(), 1);
    EXPECT_EQ(chart->GetTrace(0)->GetName(), "Data");
    EXPECT_EQ(chart->GetTrace(0)->GetPlotFormat(), 1);
}

// "Select Instrument..." offers the module in use, not the first one registered: OK without a
// new pick must not move the suite to another analyzer family.
// The first start opens at a size that shows the chart and its panes, not at the frame's
// bare hint.
// At the first start's width of 1024 pixels the whole tool bar shows, in small pictures.
TEST_F(DeraWindow, AFileASecondStartHandsOverAsksTheSaveQuestionAsOpenDoes) {
    handoverwindow::ExpectHandOverAsksAsOpen(*app, QString::fromUtf8(DERA_PROGRAM), dir, ".arc");
}

TEST_F(DeraWindow, RecentFilesStayWithinTheScreenAndLeaveTheListOnlyWhenTheyCannotBeOpened) {
    const std::string existing = (dir / recentwindow::LongFileName(".arc")).string();
    const std::string current = (dir / "current.arc").string();
    ASSERT_TRUE(app->App().DoSave(existing));
    ASSERT_TRUE(app->App().DoSave(current));
    recentwindow::ExpectRecentFileEntries(app->App(), app->Frame(),
                                          *app->Frame().menuBar()->actions().at(0)->menu(),
                                          existing, current, (dir / "missing.arc").string());
}

TEST_F(DeraWindow, TheWholeToolBarShowsAt1024InPictures) {
    frametest::ExpectWholeToolBarAt1024(app->Frame());
}

TEST_F(DeraWindow, TheLimitPaneShowsWholeAt1024) {
    frametest::ExpectLimitPaneWholeAt1024(app->Frame(), app->Panes());
}

// The "Limit Test" pane the View menu shows holds the editor over this window's chart.
TEST_F(DeraWindow, TheLimitTestPaneEditsTheActiveChartsLines) {
    frametest::ExpectLimitPaneEditsTheActiveChart(app->Panes(), app->View(), dir, "LogM");
}

TEST_F(DeraWindow, OpensAtASizeThatShowsTheChart) {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_GE(app->Frame().frameGeometry().width(), std::min(1024, free.width()));
    EXPECT_GE(app->Frame().frameGeometry().height(), std::min(768, free.height()));
    EXPECT_GT(app->View().height(), app->Frame().height() / 2);
    EXPECT_GT(app->View().width(), app->Frame().width() / 2);
}

TEST_F(DeraWindow, SelectInstrumentPreselectsTheModuleInUse) {
    namespace inst = velloran::instruments;
    namespace reg = velloran::registry;
    std::vector<inst::MeasModuleInfo> infos{inst::TrekmodModuleInfo(), inst::DalqmodModuleInfo(),
                                            inst::OsselmodModuleInfo()};
    for (const inst::MeasModuleInfo& info : infos) {
        velloran::com::ClassInfo c;
        c.clsid = info.clsid;
        c.description = info.clsidDescription;
        c.categories = {{inst::kNetworkAnalyzerCategory, inst::kNetworkAnalyzerCategoryName}};
        ASSERT_EQ(velloran::com::registerClass(*store, c, "/nonexistent/Module.so"),
                  velloran::com::S_OK);
    }
    const std::string key(reg::kInstrumentKey);
    for (const inst::MeasModuleInfo& info : infos) {
        SCOPED_TRACE(info.clsidDescription);
        store->createKey(key);
        store->setString(key, reg::instrument::kInstrumentClsid,
                         velloran::com::toString(info.clsid));
        store->setString(key, reg::instrument::kInstrumentAddress,
                         "TCPIP0::10.0.0.7::5025::SOCKET");
        // A new start, which reads the stored choice.
        app.reset();
        app = std::make_unique<dera::DeraApp>(*profile, *store);
        app->Show(false);
        Wait(200);
        QString selected, address;
        int rows = 0;
        velloran::ui::test::WhenModal([&](QWidget* modal) {
            auto* dialog = dynamic_cast<instrumentui::InstrumentChooserDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            rows = dialog->Modules()->count();
            if (dialog->Modules()->currentItem())
                selected = dialog->Modules()->currentItem()->text();
            address = dialog->Address()->text();
            dialog->reject();
        });
        QAction* select = nullptr;
        for (int popup = 0; popup < app->Frame().menuBar()->actions().size() && !select; ++popup)
            select = Entry(popup, id::kSelectInstrument);
        ASSERT_NE(select, nullptr);
        select->trigger();
        EXPECT_EQ(rows, 3);
        EXPECT_EQ(selected.toStdString(), info.clsidDescription);
        EXPECT_EQ(address.toStdString(), "TCPIP0::10.0.0.7::5025::SOCKET");
    }
}

// Started online with no analyzer stored, the window offers "Select Instrument" at its first
// idle step (as vudo's does); cancelled, it stays up without an analyzer. The first idle step
// comes once a process: this test makes its own window.
TEST(DeraFirstStart, WithNoAnalyzerStoredItOffersSelectInstrument) {
    velloran::ui::test::QtApp();
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("velloran-dera-first-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    velloran::registry::Store store(dir / "registry.txt");
    velloran::ui::RegistryProfile profile(
        velloran::registry::Profile("Corvane\\Velloran", "Dera Reflectivity Method", store));
    int offered = 0;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        if (auto* dialog = dynamic_cast<instrumentui::InstrumentChooserDialog*>(modal)) {
            ++offered;
            dialog->reject();
        } else {
            modal->close();
        }
    });
    {
        dera::DeraApp app(profile, store);
        app.Document().SetDocumentsFolder(dir / "Documents");
        app.Show(false);
        velloran::ui::test::WaitUntil([&] { return offered > 0; }); // the first idle step
        EXPECT_EQ(offered, 1);
        EXPECT_TRUE(app.Frame().isVisible());
        EXPECT_EQ(app.Document().instrument, nullptr);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// On a first start nothing is registered yet: the chooser says how to register the modules.
TEST_F(DeraWindow, SelectInstrumentWithoutModulesSaysWhatToDo) {
    QString hint;
    int rows = -1;
    bool ok = true;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        auto* dialog = dynamic_cast<instrumentui::InstrumentChooserDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        rows = dialog->Modules()->count();
        if (dialog->NoModulesHint() && dialog->NoModulesHint()->isVisible())
            hint = dialog->NoModulesHint()->text();
        dialog->Address()->setText(QStringLiteral("TCPIP0::10.0.0.7::5025::SOCKET"));
        ok = dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->isEnabled();
        dialog->reject();
    });
    QAction* select = nullptr;
    for (int popup = 0; popup < app->Frame().menuBar()->actions().size() && !select; ++popup)
        select = Entry(popup, id::kSelectInstrument);
    ASSERT_NE(select, nullptr);
    select->trigger();
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(hint.toStdString(), instrumentui::kNoModulesHint);
    EXPECT_NE(hint.indexOf(QStringLiteral("velloran-regsvr")), -1);
    EXPECT_FALSE(ok);
}

TEST_F(DeraWindow, MeasurementFromTheMenuShowsTeAndTmTraces) {
    trektest::TrekmodPeer peer(ArchAnalyzer());
    ASSERT_EQ(peer.opened, 0);
    FixtureOperator op(peer);
    velloran::op::ScopedOperator use(op);

    CArchDoc& doc = app->Document();
    CArch& arch = OnPeerFrom2To18Ghz(peer);
    ASSERT_EQ(arch.m_frequencies.GetSize(), 201);

    archtest::ScriptedArchWizard wizard;
    wizard.steps.push_back([](auto& s) {
        s.calSet.OnSetActive();
        return s.calSet.OnWizardNext();
    });
    wizard.steps.push_back([](auto& s) {
        s.timeDomain.OnSetActive();
        s.timeDomain.OnKillActive();
        return true;
    });
    wizard.steps.push_back([&op](auto& s) {
        op.Control("arch load empty");
        s.empty.OnSetActive();
        return s.empty.OnMeasure();
    });
    wizard.steps.push_back([&op](auto& s) {
        op.Control("arch load plate");
        s.plate.OnSetActive();
        return s.plate.OnMeasure();
    });
    ASSERT_TRUE(velloran::arch::PerformArchCalibration(arch, wizard));
    doc.StoreCalibration(arch);
    EXPECT_TRUE(GetActiveMeasMgr()->HasData(velloran::arch::kTypeS21,
                                            CMeasDataId(1, velloran::arch::kKindTePlate)));

    op.Control("arch load sample");
    // The chart shows the whole of the sweep the channel had before, 2 to 6 GHz.
    std::vector<double> earlier;
    for (int i = 0; i < 41; ++i)
        earlier.push_back(2e9 + 1e8 * i);
    GetActiveMeasMgr()
        ->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0))
        ->SetFrequencies(earlier);
    doc.Host().RefreshChannelTraces(1);
    ASSERT_EQ(app->View().GetActivePlot()->GetScale()->xMax, 6e9);
    const CScale before = *app->View().GetActivePlot()->GetScale();
    QAction* trigger = Entry(2, id::kTriggerMeasurement);
    ASSERT_NE(trigger, nullptr);
    ASSERT_TRUE(trigger->isEnabled());
    trigger->trigger();
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Trigger Measurement");
    // The chart follows the sweep measured, and the Trace Data pane lists its points.
    const CScale* after = app->View().GetActivePlot()->GetScale();
    EXPECT_DOUBLE_EQ(after->xMin, 2e9) << "before: " << before.xMin;
    EXPECT_DOUBLE_EQ(after->xMax, 18e9) << "before: " << before.xMax;
    const tracedata::TraceDataTable& table = app->Panes().TraceDataPane().Dialog().Table();
    ASSERT_EQ(table.RowCount(), 201);
    EXPECT_EQ(table.CellText(200, 0), "1.8e+10");
    EXPECT_NE(table.CellText(100, 1), "nan");
    EXPECT_NE(table.CellText(100, 1), "");

    QAction* newTm = Entry(3, id::kNewTraceTm);
    ASSERT_TRUE(newTm != nullptr && newTm->isEnabled());
    newTm->trigger();
    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_EQ(chart->GetTraceCount(), 2);
    std::vector<int> formats;
    for (int t = 0; t < chart->GetTraceCount(); ++t) {
        const CNewTrace* trace = chart->GetTrace(t);
        formats.push_back(trace->GetPlotFormat());
        std::vector<double> f, x, y;
        ASSERT_TRUE(trace->GetDataContainer()->GetPlotData(trace->GetPlotFormat(), f, x, y));
        ASSERT_EQ(f.size(), 201u);
        const Polarisation p = trace->GetPlotFormat() == 1 ? Polarisation::TE : Polarisation::TM;
        double worst = 0.0;
        for (std::size_t i = 40; i <= 160; ++i) { // 5.2 GHz to 14.8 GHz
            const double expected =
                archtest::Db(archtest::MetalBackedSlab(p, kEps, kMu, kThickness, 0.0, f[i]));
            worst = std::max(worst, std::abs(y[i] - expected));
        }
        EXPECT_LT(worst, 0.2) << "format " << trace->GetPlotFormat();
    }
    EXPECT_EQ(formats, (std::vector<int>{1, 2}));

    // Undo takes the measurement back, redo brings it again.
    const CDataContainer* result =
        GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0));
    const std::vector<CComplex> measured = *result->GetData(CDataContainer::kPermittivityKey);
    Entry(1, id::kUndo)->trigger(); // the New Trace
    EXPECT_EQ(chart->GetTraceCount(), 1);
    Entry(1, id::kUndo)->trigger(); // the measurement
    EXPECT_FALSE(result->valid);
    EXPECT_EQ(result->GetData(CDataContainer::kPermittivityKey), nullptr);
    Entry(1, id::kRedo)->trigger();
    ASSERT_TRUE(result->valid);
    EXPECT_EQ(result->GetData(CDataContainer::kPermittivityKey)->size(), measured.size());
    EXPECT_EQ((*result->GetData(CDataContainer::kPermittivityKey))[100].re, measured[100].re);
    EXPECT_EQ(peer.analyzerErrors(), std::vector<std::string>{});

    // The report's rows are the analyzer's power and bandwidth, not the channel's "keep the
    // analyzer's own" -100 dBm and -1 Hz.
    arch.m_sourcePower = -100.0;
    arch.m_ifBandwidth = -1.0;
    peer.analyzer([](velloran::sim::Analyzer& a) {
        a.state().power = -10;
        a.state().ifBandwidth = 300;
        return 0;
    });
    std::vector<std::string> names, values;
    archreport::FillEquipmentTable(doc, 1, names, values);
    const auto row = [&](const std::string& name) {
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? std::string("(none)")
                                 : values[static_cast<std::size_t>(it - names.begin())];
    };
    EXPECT_EQ(row("Power"), "-10.00 dBm");
    EXPECT_EQ(row("IFBW"), "300 Hz");
}

// The README's recipe on a fresh channel: the simulator's arch at 30 degrees with 4 mm of
// 4.2 - j0.6 on the plate, "Dera Calibration..." through its wizard (the arch emptied for the
// empty page, the plate laid for the plate page), the sample, "Trigger Measurement...". The
// channel's own sweep, 51 points from 1 to 20 GHz, has a time domain that repeats every
// 2.63 ns, short of the 4-8 ns search: the wizard's time-domain page refuses it, names the
// sweep the search needs and makes no calibration. With the points set to 201 in "Define
// Measurement..." as the README says, the recipe measures the sample: every point is marked as
// no reading or follows the test's own closed form of the metal-backed slab.
TEST_F(DeraWindow, TheReadmesRecipeMeasuresTheSample) {
    velloran::sim::AnalyzerConfig config = ArchAnalyzer();
    config.arch.incidence = 30.0;
    trektest::TrekmodPeer peer(config);
    ASSERT_EQ(peer.opened, 0);
    FixtureOperator op(peer);
    velloran::op::ScopedOperator use(op);

    CArch& arch = OnPeer(peer);
    arch.ActivateInstrument();
    ASSERT_EQ(arch.m_numPoints, 51);
    ASSERT_EQ(arch.m_frequencies.GetSize(), 51);
    ASSERT_EQ(arch.m_frequencies[0], 1e9);
    ASSERT_EQ(arch.m_frequencies[50], 20e9);

    // The default sweep: Next on the time-domain page is refused and the page stays; the
    // operator can only go back or cancel.
    int pageAfterRefusal = -1;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        auto* wizard = dynamic_cast<velloran::arch::ui::ArchWizardDialog*>(modal);
        ASSERT_NE(wizard, nullptr);
        wizard->next();
        wizard->next();
        pageAfterRefusal = wizard->currentId();
        wizard->reject();
    });
    QAction* calibrate = Entry(2, id::kArchCalibration);
    ASSERT_TRUE(calibrate != nullptr && calibrate->isEnabled());
    calibrate->trigger();
    EXPECT_EQ(pageAfterRefusal, 1);
    EXPECT_FALSE(arch.m_archCalibrated);
    std::vector<velloran::op::ScriptedOperator::Message> refusals;
    for (const auto& m : op.Messages())
        if (m.caption == "Set time domain parameters")
            refusals.push_back(m);
    ASSERT_EQ(refusals.size(), 1u);
    const std::string& refusal = refusals[0].text;
    EXPECT_EQ(refusals[0].style & velloran::op::kButtonMask, velloran::op::kOk) << refusal;
    // The 8 ns search needs 19 GHz in steps of at most 125 MHz: 153 points.
    EXPECT_NE(refusal.find("beyond this sweep's alias-free span of 2.63 ns (51 points from 1 to "
                           "20 GHz)"),
              std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("needs at least 153 points from 1 to 20 GHz"), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("The calibration is not made over this sweep"), std::string::npos)
        << refusal;
    EXPECT_NE(refusal.find("\"Define Measurement...\""), std::string::npos) << refusal;
    // Nothing to measure through.
    Entry(2, id::kTriggerMeasurement)->trigger();
    EXPECT_EQ(op.Messages().back().text, "An arch calibration is required before a measurement.");
    const CDataContainer* result =
        GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0));
    EXPECT_TRUE(result == nullptr || !result->valid);

    // The README's remedy: 201 points on the sheet's "Set Frequency" page.
    bool sheetShown = false;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        auto* sheet = dynamic_cast<velloran::arch::ui::ArchSetupSheetDialog*>(modal);
        ASSERT_NE(sheet, nullptr);
        sheetShown = true;
        QTabWidget* tabs = sheet->Tabs();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == "Set Frequency")
                tabs->setCurrentIndex(i);
        EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "Set Frequency");
        sheet->PointsEdit()->setText("201");
        if (!sheet->PressOk()) {
            ADD_FAILURE() << "OK refused";
            sheet->reject();
        }
    });
    Entry(2, id::kDefineMeasurement)->trigger();
    ASSERT_TRUE(sheetShown);
    ASSERT_EQ(arch.m_numPoints, 201);
    ASSERT_EQ(arch.m_frequencies.GetSize(), 201);
    ASSERT_EQ(arch.m_frequencies[0], 1e9);
    ASSERT_EQ(arch.m_frequencies[200], 20e9);

    std::vector<std::string> pages;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        auto* wizard = dynamic_cast<velloran::arch::ui::ArchWizardDialog*>(modal);
        ASSERT_NE(wizard, nullptr);
        pages.push_back(wizard->currentPage()->title().toStdString());
        wizard->next();
        pages.push_back(wizard->currentPage()->title().toStdString());
        wizard->next();
        pages.push_back(wizard->currentPage()->title().toStdString());
        op.Control("arch load empty");
        QTest::mouseClick(
            static_cast<velloran::arch::ui::StandardPageWidget*>(wizard->PageWidget(2))
                ->MeasureButton(),
            Qt::LeftButton);
        pages.push_back(wizard->currentPage()->title().toStdString());
        op.Control("arch load plate");
        QTest::mouseClick(
            static_cast<velloran::arch::ui::StandardPageWidget*>(wizard->PageWidget(3))
                ->MeasureButton(),
            Qt::LeftButton);
        wizard->button(QWizard::FinishButton)->click();
    });
    Entry(2, id::kArchCalibration)->trigger();
    EXPECT_EQ(pages, (std::vector<std::string>{"Cal Set", "Set time domain parameters",
                                               "Measure Empty Fixture", " Measure Plate"}));
    ASSERT_TRUE(arch.m_archCalibrated);
    int asked = 0;
    for (const auto& m : op.Messages())
        asked += m.caption == "Set time domain parameters";
    EXPECT_EQ(asked, 1); // only the refusal of the default sweep

    op.Control("arch load sample");
    Entry(2, id::kTriggerMeasurement)->trigger();
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Trigger Measurement");
    result = GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0));
    ASSERT_NE(result, nullptr);
    const std::vector<CComplex>* db = result->GetData(CDataContainer::kPermittivityKey);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->size(), 201u);
    // The sample, not -200 dB: within the gate's transition width of the band's ends (1.71 GHz)
    // the points are marked as no reading; every other point is marked or within 0.15 dB of the
    // closed form.
    int readings = 0, inBand = 0;
    double worst = 0.0;
    for (int i = 0; i < 201; ++i) {
        const double f = arch.m_frequencies[i];
        const bool nearEnd = f - 1e9 < 1.2 / 0.7e-9 || 20e9 - f < 1.2 / 0.7e-9;
        const double expected[2] = {archtest::Db(archtest::MetalBackedSlab(
                                        Polarisation::TE, kEps, kMu, kThickness, 30.0, f)),
                                    archtest::Db(archtest::MetalBackedSlab(
                                        Polarisation::TM, kEps, kMu, kThickness, 30.0, f))};
        const double got[2] = {(*db)[static_cast<std::size_t>(i)].re,
                               (*db)[static_cast<std::size_t>(i)].im};
        for (int p = 0; p < 2; ++p) {
            if (nearEnd) {
                EXPECT_EQ(got[p], velloran::arch::kMarkedDb) << f;
                continue;
            }
            ++inBand;
            if (got[p] == velloran::arch::kMarkedDb)
                continue;
            EXPECT_NEAR(got[p], expected[p], 0.15) << f << (p == 0 ? " TE" : " TM");
            worst = std::max(worst, std::abs(got[p] - expected[p]));
            ++readings;
        }
    }
    // The sample's reflectivity has no deep null in this band: nearly all of it is read.
    EXPECT_GE(readings, inBand * 9 / 10) << readings << " of " << inBand << ", worst " << worst;
    EXPECT_EQ(peer.analyzerErrors(), std::vector<std::string>{});
}

// Layers on the plate whose readings the gate moves: absorbers, a lossy layer, layers so thick
// that their multiple reflections outlast the channel's 0.7 ns gate, a matched absorber whose
// reflectivity falls smoothly by some 60 dB across the band, and steep incidence. Each through
// the wizard and the Measure menu on the simulator's arch, 201 points from 2 to 18 GHz (TE rows
// in the TE position alone, TM rows in both): every reading is the test's own closed form of
// the layer within 0.15 dB or marked, and the operator is told that the gate is narrower than
// the layer's response. A 2 ns gate typed on the time-domain page shows the thick layer.
struct LayerRow {
    const char* name;
    cplx eps, mu;
    double thickness;          // m
    double incidence;          // degrees
    Polarisation polarisation; // TE: the TE position alone; TM: both positions
    double gateSpanNs;         // typed on the time-domain page; 0 keeps the channel's 0.7 ns
    int shownAtLeast;          // readings of the row's polarisation shown, of 201
};

void PrintTo(const LayerRow& row, std::ostream* os) {
    *os << row.name;
}

class DeraLayerReadings : public DeraWindow, public ::testing::WithParamInterface<LayerRow> {};

TEST_P(DeraLayerReadings, EveryReadingIsTheLayersOrMarked) {
    const LayerRow& row = GetParam();
    velloran::sim::AnalyzerConfig config = ArchAnalyzer();
    config.arch.incidence = row.incidence;
    config.slab.epsilon = row.eps;
    config.slab.mu = row.mu;
    config.slab.thickness = row.thickness;
    trektest::TrekmodPeer peer(config);
    ASSERT_EQ(peer.opened, 0);
    FixtureOperator op(peer);
    velloran::op::ScopedOperator use(op);
    CArch& arch = OnPeerFrom2To18Ghz(peer);
    arch.m_teAndTm = row.polarisation == Polarisation::TM;

    archtest::ScriptedArchWizard wizard;
    wizard.steps.push_back([](auto& s) {
        s.calSet.OnSetActive();
        return s.calSet.OnWizardNext();
    });
    wizard.steps.push_back([&row](auto& s) {
        s.timeDomain.OnSetActive();
        if (row.gateSpanNs > 0.0)
            s.timeDomain.edits.gateSpan =
                velloran::calwizard::CTimeDomainParameters::FormatTime(row.gateSpanNs);
        s.timeDomain.OnKillActive();
        return true;
    });
    wizard.steps.push_back([&op](auto& s) {
        op.Control("arch load empty");
        s.empty.OnSetActive();
        return s.empty.OnMeasure();
    });
    wizard.steps.push_back([&op](auto& s) {
        op.Control("arch load plate");
        s.plate.OnSetActive();
        return s.plate.OnMeasure();
    });
    ASSERT_TRUE(velloran::arch::PerformArchCalibration(arch, wizard));
    const double span = row.gateSpanNs > 0.0 ? row.gateSpanNs : 0.7;
    ASSERT_EQ(arch.m_gateSpanNs, span);

    op.Control("arch load sample");
    Entry(2, id::kTriggerMeasurement)->trigger();
    ASSERT_EQ(GetCommandHistory().GetUndoName(), "Trigger Measurement");
    const CDataContainer* result =
        GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0));
    ASSERT_NE(result, nullptr);
    const std::vector<CComplex>* db = result->GetData(CDataContainer::kPermittivityKey);
    ASSERT_NE(db, nullptr);
    ASSERT_EQ(db->size(), 201u);
    int shown = 0;
    for (int i = 0; i < 201; ++i) {
        const double f = arch.m_frequencies[i];
        for (const Polarisation p : {Polarisation::TE, Polarisation::TM}) {
            if (p == Polarisation::TM && !arch.m_teAndTm)
                continue;
            const CComplex reading = (*db)[static_cast<std::size_t>(i)];
            const double got = p == Polarisation::TE ? reading.re : reading.im;
            if (got == velloran::arch::kMarkedDb)
                continue;
            const double expected = archtest::Db(
                archtest::MetalBackedSlab(p, row.eps, row.mu, row.thickness, row.incidence, f));
            EXPECT_NEAR(got, expected, 0.15)
                << f * 1e-9 << " GHz " << (p == Polarisation::TE ? "TE" : "TM");
            shown += p == row.polarisation;
        }
    }
    EXPECT_GE(shown, row.shownAtLeast);
    std::vector<std::string> notes;
    for (const auto& m : op.Messages())
        if (m.text.find("is narrower than the sample's response") != std::string::npos)
            notes.push_back(m.caption + ": " + m.text);
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_NE(notes[0].find("Dera Measurement: The time-domain gate of " +
                            velloran::text::Sprintf("%.4g", span) + " ns"),
              std::string::npos)
        << notes[0];
    EXPECT_EQ(peer.analyzerErrors(), std::vector<std::string>{});
}

// The absorbers, the lossy layer and the thick layer are the ones the gate was found to move;
// the others are samples of the same kinds found here.
INSTANTIATE_TEST_SUITE_P(
    Layers, DeraLayerReadings,
    ::testing::Values(
        LayerRow{"Absorber0", {7.0, -1.2}, kMu, 0.00925, 0.0, Polarisation::TE, 0.0, 0},
        LayerRow{"Absorber45", {6.0, -1.5}, kMu, 0.00955, 45.0, Polarisation::TE, 0.0, 0},
        LayerRow{"LossyLayer45", {40.0, -20.0}, kMu, 0.002, 45.0, Polarisation::TM, 0.0, 0},
        LayerRow{"Sheet75", kEps, kMu, kThickness, 75.0, Polarisation::TE, 0.0, 0},
        LayerRow{"LowLossLayer65", {9.0, -0.5}, kMu, 0.006, 65.0, Polarisation::TE, 0.0, 0},
        LayerRow{"FoamLayer65", {3.0, -0.3}, kMu, 0.01, 65.0, Polarisation::TE, 0.0, 0},
        LayerRow{"Thick0", {4.0, -0.04}, kMu, 0.02, 0.0, Polarisation::TM, 0.0, 0},
        LayerRow{"Thicker20", {2.5, -0.01}, kMu, 0.03, 20.0, Polarisation::TE, 0.0, 0},
        LayerRow{"ThickThroughTwoNs", {4.0, -0.04}, kMu, 0.02, 0.0, Polarisation::TE, 2.0, 90},
        LayerRow{
            "MatchedAbsorber", {5.0, -5.0}, {5.0, -5.0}, 0.002, 0.0, Polarisation::TE, 0.0, 0}),
    [](const ::testing::TestParamInfo<LayerRow>& info) { return std::string(info.param.name); });

// After a measurement the chart shows the readings, not the default 0 to 100 dB that holds
// none of them; Chart > Autoscale scales to them again after Default Scale, leaving the band
// edges' marks (9999) out.
TEST_F(DeraWindow, TheChartScalesToTheReadingsLeavingTheMarksOut) {
    trektest::TrekmodPeer peer(ArchAnalyzer());
    ASSERT_EQ(peer.opened, 0);
    FixtureOperator op(peer);
    velloran::op::ScopedOperator use(op);
    CArch& arch = OnPeerFrom2To18Ghz(peer);
    archtest::ScriptedArchWizard wizard;
    wizard.StandardWalk();
    wizard.steps.insert(wizard.steps.begin() + 2, [&op](auto&) {
        op.Control("arch load empty");
        return true;
    });
    wizard.steps.insert(wizard.steps.begin() + 4, [&op](auto&) {
        op.Control("arch load plate");
        return true;
    });
    ASSERT_TRUE(velloran::arch::PerformArchCalibration(arch, wizard));
    op.Control("arch load sample");
    CPlotModel* chart = app->View().GetActivePlot();
    chart->SetDefaultScales();
    Entry(2, id::kTriggerMeasurement)->trigger();
    ASSERT_EQ(GetCommandHistory().GetUndoName(), "Trigger Measurement");

    // The TE readings the chart shows, and the marks among them.
    const std::vector<CComplex>& db =
        *GetActiveMeasMgr()
             ->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0))
             ->GetData(CDataContainer::kPermittivityKey);
    double lowest = 1e300, highest = -1e300;
    int marks = 0;
    for (const CComplex& r : db) {
        if (r.re == velloran::arch::kMarkedDb) {
            ++marks;
            continue;
        }
        lowest = std::min(lowest, r.re);
        highest = std::max(highest, r.re);
    }
    ASSERT_GT(marks, 0); // the band's edges
    ASSERT_LT(highest, 0.0);
    const auto holdsTheReadings = [&](const char* when) {
        const CScale* scale = chart->GetScale();
        SCOPED_TRACE(when);
        EXPECT_LE(scale->yMin, lowest);
        EXPECT_GE(scale->yMax, highest);
        // The readings fill a good part of the chart's height, not a line along one edge.
        EXPECT_GT((highest - lowest) / (scale->yMax - scale->yMin), 0.3)
            << scale->yMin << " .. " << scale->yMax << " for " << lowest << " .. " << highest;
    };
    holdsTheReadings("after the measurement");
    Entry(3, id::kDefaultScale)->trigger();
    EXPECT_EQ(chart->GetScale()->yMax, 100.0);
    Entry(3, id::kAutoscale)->trigger();
    holdsTheReadings("after Autoscale");
}

// A calibrated channel whose analyzer was set to another sweep at its own panel: Trigger
// Measurement takes the analyzer's sweep, and with it the calibration away, since the
// references belong to the sweep given up; the next Trigger Measurement asks for a
// calibration instead of normalising 51 points with 201 points' references.
TEST_F(DeraWindow, TakingTheAnalyzersSweepTakesTheCalibrationAway) {
    trektest::TrekmodPeer peer(ArchAnalyzer());
    ASSERT_EQ(peer.opened, 0);
    FixtureOperator op(peer);
    velloran::op::ScopedOperator use(op);
    CArch& arch = OnPeerFrom2To18Ghz(peer);
    archtest::ScriptedArchWizard wizard;
    wizard.StandardWalk();
    wizard.steps.insert(wizard.steps.begin() + 2, [&op](auto&) {
        op.Control("arch load empty");
        return true;
    });
    wizard.steps.insert(wizard.steps.begin() + 4, [&op](auto&) {
        op.Control("arch load plate");
        return true;
    });
    ASSERT_TRUE(velloran::arch::PerformArchCalibration(arch, wizard));
    op.Control("arch load sample");

    peer.analyzer([](velloran::sim::Analyzer& a) {
        a.state().points = 51;
        return 0;
    });
    const std::size_t before = op.Messages().size();
    Entry(2, id::kTriggerMeasurement)->trigger();
    EXPECT_EQ(arch.m_numPoints, 51);
    EXPECT_FALSE(arch.m_archCalibrated);
    Entry(2, id::kTriggerMeasurement)->trigger();
    std::vector<std::string> said;
    for (std::size_t k = before; k < op.Messages().size(); ++k)
        said.push_back(op.Messages()[k].text);
    EXPECT_EQ(said,
              (std::vector<std::string>{"The setup has been changed by the instrument.",
                                        "An arch calibration is required before a measurement."}));
    const CDataContainer* result =
        GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0));
    EXPECT_TRUE(result == nullptr || !result->valid);
    EXPECT_EQ(peer.analyzerErrors(), std::vector<std::string>{});
}

// Import makes a channel whose TE and TM traces the chart shows; Undo takes the channel away
// with its traces (the chart, the pane and what a saved setup keeps of the view hold none of
// them), Redo brings both back.
TEST_F(DeraWindow, UndoingAnImportTakesItsTracesAwayWithTheChannel) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    CArchDoc& doc = app->Document();
    const auto file = [this](const char* name, double scale) {
        std::string text = "! test\n# Hz S RI R 50\n";
        for (int k = 0; k < 5; ++k) {
            char line[256];
            std::snprintf(line, sizeof line, "%.10e 0 0 %.6f %.6f %.6f 0 0 0\n", 8e9 + 1e9 * k,
                          0.5 * scale, 0.1 * k * scale, -0.25 * scale);
            text += line;
        }
        const std::string path = (dir / name).string();
        std::ofstream(path) << text;
        return path;
    };
    const std::string te = file("te.s2p", 1.0), tm = file("tm.s2p", 0.5);
    // The traces of a channel on every chart, as (chart, trace id).
    const auto tracesOf = [this](int channel) {
        std::vector<std::pair<int, int>> found;
        const CNewView& view = app->View();
        for (int c = 0; c < view.GetPlotCount(); ++c)
            for (int t = 0; t < view.GetPlot(c)->GetTraceCount(); ++t) {
                const CNewTrace* trace = view.GetPlot(c)->GetTrace(t);
                if (trace->GetChannel() == channel)
                    found.emplace_back(c, trace->GetId());
            }
        return found;
    };
    const int before = app->View().GetActivePlot()->GetTraceCount();
    const tracedata::TraceDataTable& table = app->Panes().TraceDataPane().Dialog().Table();
    app->Panes().RefreshTraceData(true);
    const int rowsBefore = table.RowCount();
    ASSERT_EQ(archimport::Import(doc, te, tm), 2);
    const auto shown = tracesOf(2);
    ASSERT_EQ(shown.size(), 2u);

    Entry(1, id::kUndo)->trigger();
    EXPECT_EQ(doc.channels.GetChannel(2), nullptr);
    EXPECT_EQ(tracesOf(2), (std::vector<std::pair<int, int>>{}));
    EXPECT_EQ(app->View().GetActivePlot()->GetTraceCount(), before);
    app->Panes().RefreshTraceData(true);
    EXPECT_EQ(table.RowCount(), rowsBefore);

    Entry(1, id::kRedo)->trigger();
    ASSERT_NE(doc.channels.GetChannel(2), nullptr);
    EXPECT_EQ(tracesOf(2), shown);
}

// Open Data File shows the file's readings across the chart: its scale follows them, as after
// a measurement, rather than keeping the empty chart's.
TEST_F(DeraWindow, OpenDataFileScalesTheChartToTheFilesReadings) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    const std::string path = (dir / "foam.prn").string();
    std::ofstream(path, std::ios::binary)
        << "frequency\tTE\tTM\r\n8e9\t-31.5\t-28\r\n9e9\t-30\t-26.5\r\n10e9\t-29\t-25\r\n";
    velloran::ui::test::WhenModal([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept(); // the note on opening a data file
    });
    ASSERT_EQ(archfiles::OpenPrnIntoNewChannel(app->Document(), path), 2);
    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    const CScale* scale = chart->GetScale();
    ASSERT_NE(scale, nullptr);
    EXPECT_LE(scale->yMin, -31.5);
    EXPECT_GE(scale->yMax, -25.0);
    // The readings fill a good part of the chart's height, not a line along one edge.
    EXPECT_GT((-25.0 - -31.5) / (scale->yMax - scale->yMin), 0.3)
        << scale->yMin << " .. " << scale->yMax;
    EXPECT_LE(scale->xMin, 8e9);
    EXPECT_GE(scale->xMax, 10e9);
}

// The limit pane offers Dera's own readings, TE and TM, and the two-port formats its charts
// show; a line on TE or TM tests the reflectivity of that polarisation.
TEST_F(DeraWindow, LimitLinesTestTheTeAndTmReadings) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    const std::string path = (dir / "sheet.prn").string();
    std::ofstream(path, std::ios::binary)
        << "frequency\tTE\tTM\r\n8e9\t-31.5\t-28\r\n9e9\t-30\t-26.5\r\n10e9\t-29\t-25\r\n";
    velloran::ui::test::WhenModal([](QWidget* modal) {
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            dialog->accept(); // the note on opening a data file
    });
    ASSERT_EQ(archfiles::OpenPrnIntoNewChannel(app->Document(), path), 2);
    QAction* newTm = Entry(3, id::kNewTraceTm);
    ASSERT_TRUE(newTm != nullptr && newTm->isEnabled());
    newTm->trigger();
    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    CNewTrace* te = nullptr;
    CNewTrace* tm = nullptr;
    for (int i = 0; i < chart->GetTraceCount(); ++i) {
        CNewTrace* t = chart->GetTrace(i);
        if (t->GetChannel() == 2)
            (t->GetPlotFormat() == 1 ? te : tm) = t;
    }
    ASSERT_NE(te, nullptr);
    ASSERT_NE(tm, nullptr);
    ASSERT_EQ(tm->GetPlotFormat(), 2);

    auto* pane = dynamic_cast<CLimitLinePane*>(app->Panes().LimitTestPane().widget());
    ASSERT_NE(pane, nullptr);
    pane->UpdateFromActiveChart(true, true);
    CLimitLineEditor& editor = pane->Dialog()->Editor();
    EXPECT_EQ(editor.Choices(CLimitLineEditor::kLineList, 2),
              (std::vector<std::string>{"TE", "TM", "LogM", "LinM", "Phase", "PhaseU", "Delay",
                                        "SWR", "Real", "Imag"}));
    // TE at most -29.5 dB (its 10 GHz reading, -29, is above), TM at most -24 dB (all below).
    const struct {
        const char* target;
        const char* limit;
    } lines[] = {{"TE", "-29.5"}, {"TM", "-24"}};
    for (std::size_t k = 0; k < std::size(lines); ++k) {
        editor.AddLine();
        const int row = static_cast<int>(k);
        editor.EndCellEdit(CLimitLineEditor::kLineList, row, 2, lines[k].target);
        EXPECT_EQ(editor.LineRows().at(k).target, lines[k].target);
        editor.EndCellEdit(CLimitLineEditor::kPointList, 0, 1, "8000");
        editor.EndCellEdit(CLimitLineEditor::kPointList, 0, 2, lines[k].limit);
        editor.EndCellEdit(CLimitLineEditor::kPointList, 1, 1, "10000");
        editor.EndCellEdit(CLimitLineEditor::kPointList, 1, 2, lines[k].limit);
    }
    editor.SetTestOn(true);
    editor.Apply();
    EXPECT_EQ(te->GetLimitTestResult(), 1); // Fail
    EXPECT_EQ(tm->GetLimitTestResult(), 0); // Pass
}

TEST_F(DeraWindow, TeAndTmSwitchFollowsTheChannel) {
    CArch& arch = *app->Document().channels.GetActiveChannel();
    arch.m_archCalibrated = true;
    QAction* switchEntry = Entry(2, id::kTeAndTm);
    ASSERT_NE(switchEntry, nullptr);
    EXPECT_TRUE(switchEntry->isChecked());
    EXPECT_EQ(switchEntry->statusTip().toStdString(), "Calibrate for TE and TM when checked");
    switchEntry->trigger();
    EXPECT_FALSE(arch.m_teAndTm);
    EXPECT_TRUE(arch.m_archCalibrated); // TE alone stays calibrated
    Entry(2, id::kTeAndTm);
    EXPECT_FALSE(switchEntry->isChecked());
    EXPECT_FALSE(Entry(3, id::kFormatTm)->isEnabled());
    switchEntry->trigger();
    EXPECT_TRUE(arch.m_teAndTm);
    EXPECT_FALSE(arch.m_archCalibrated); // TM needs a calibration of its own
}

// The "Chart" menu offers the formats of the active trace's kind; "Format All" changes the
// traces of that kind on the active chart only; the trace menu's TM entries follow the switch.
TEST_F(DeraWindow, FormatMenusFollowTheActiveTracesKind) {
    CNewView& view = app->View();
    CPlotModel* chart = view.GetActivePlot();
    ASSERT_NE(chart, nullptr);
    const auto add = [&](int type, int kind, int format) {
        CDataContainer* data = GetActiveMeasMgr()->GetContainer(type, CMeasDataId(1, kind));
        data->SetFrequencies({1e9, 2e9, 3e9});
        data->SetData(CDataContainer::kPermittivityKey,
                      std::vector<CComplex>(3, CComplex(0.5, -0.25)));
        data->valid = true;
        std::unique_ptr<CNewTrace> trace(
            CreateTrace(*GetActiveMeasMgr(), type, CMeasDataId(1, kind)));
        ASSERT_NE(trace, nullptr);
        trace->SetName("T" + std::to_string(type) + "." + std::to_string(kind));
        trace->SetPlotFormat(format);
        view.InsertTrace(view.GetActivePlotIndex(), -1, trace, true);
    };
    // The "Chart" menu's visible entries above its first separator.
    const auto formatEntries = [this] {
        QMenu* menu = app->Frame().menuBar()->actions().at(3)->menu();
        emit menu->aboutToShow();
        std::vector<std::string> texts;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator())
                break;
            if (a->isVisible())
                texts.push_back(a->text().remove('&').toStdString());
        }
        return texts;
    };
    const std::vector<std::string> teTm{"TE", "TM"};
    EXPECT_EQ(formatEntries(), teTm);

    add(velloran::arch::kTypeS21, velloran::arch::kKindTeEmpty, 9); // two-port data, Log Mag
    EXPECT_EQ(formatEntries(),
              (std::vector<std::string>{"Log Mag", "Linear Mag", "Phase", "Phase Unwrapped",
                                        "Group Delay", "Smith Chart", "Polar", "Real", "Imaginary",
                                        "SWR"}));
    EXPECT_TRUE(app->Frame().MenuAction(id::kFormatLogMag)->isChecked());
    add(velloran::arch::kResultType, 0, 1); // a second TE result, now active
    EXPECT_EQ(formatEntries(), teTm);

    // "Format All" TM: both results of the chart show TM, the data keep Log Mag.
    dera::DeraChartCommands& commands = app->ChartCommands();
    ASSERT_TRUE(commands.ExecuteCommand(32930));
    std::vector<int> formats;
    for (int t = 0; t < chart->GetTraceCount(); ++t)
        formats.push_back(chart->GetTrace(t)->GetPlotFormat());
    EXPECT_EQ(formats, (std::vector<int>{2, 9, 2}));

    // With TE only, both TM entries of the trace menu are disabled; TE stays offered.
    app->Document().channels.GetActiveChannel()->m_teAndTm = false;
    QMenu menu;
    FillContextMenu(menu, commands.ContextMenu(true), commands);
    std::map<int, std::pair<bool, bool>> states; // id: enabled, checked
    for (QAction* popup : menu.actions())
        if (popup->menu() != nullptr)
            for (QAction* a : popup->menu()->actions())
                states[a->data().toInt()] = {a->isEnabled(), a->isChecked()};
    EXPECT_EQ(states[32926], std::make_pair(true, false));
    EXPECT_EQ(states[32927], std::make_pair(false, true)); // TM disabled, marked as the format
    EXPECT_EQ(states[32929].first, true);
    EXPECT_EQ(states[32930].first, false);
}

// The trace's context menu ends in "Marker...", "Rename", "Delete": Rename asks for the new
// name and Delete takes the trace off its chart, each one undoable step.
TEST_F(DeraWindow, TheTraceMenuRenamesAndDeletesTheTrace) {
    CNewView& view = app->View();
    CDataContainer* data =
        GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0));
    data->SetFrequencies({1e9, 2e9, 3e9});
    data->SetData(CDataContainer::kPermittivityKey, std::vector<CComplex>(3, CComplex(-3.0, -4.0)));
    data->valid = true;
    std::unique_ptr<CNewTrace> made(
        CreateTrace(*GetActiveMeasMgr(), velloran::arch::kResultType, CMeasDataId(1, 0)));
    ASSERT_NE(made, nullptr);
    made->SetName("Panel 7");
    made->SetPlotFormat(1);
    CPlotModel* chart = view.GetActivePlot();
    const int before = chart->GetTraceCount();
    view.InsertTrace(view.GetActivePlotIndex(), -1, made, true);
    ASSERT_EQ(chart->GetTraceCount(), before + 1);

    dera::DeraChartCommands& commands = app->ChartCommands();
    QMenu menu;
    FillContextMenu(menu, commands.ContextMenu(true), commands);
    std::vector<std::string> tail;
    for (QAction* a : menu.actions())
        if (!a->isSeparator() && a->menu() == nullptr)
            tail.push_back(a->text().toStdString() + (a->isEnabled() ? "" : " (disabled)"));
    ASSERT_GE(tail.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(tail.end() - 3, tail.end()),
              (std::vector<std::string>{"Marker...", "Rename", "Delete"}));
    int rename = 0, remove = 0;
    for (QAction* a : menu.actions()) {
        if (a->text() == QStringLiteral("Rename"))
            rename = a->data().toInt();
        if (a->text() == QStringLiteral("Delete"))
            remove = a->data().toInt();
    }
    ASSERT_NE(rename, 0);
    ASSERT_NE(remove, 0);

    velloran::ui::test::WhenModal([](QWidget* modal) {
        auto* dialog = qobject_cast<QDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->findChild<QLineEdit*>()->text(), QStringLiteral("Panel 7"));
        dialog->findChild<QLineEdit*>()->setText(QStringLiteral("Panel 7, 30 degrees"));
        dialog->accept();
    });
    commands.RunContextCommand(rename);
    const CNewTrace* active = chart->GetTrace(chart->GetTraceCount() - 1);
    EXPECT_EQ(active->GetName(), "Panel 7, 30 degrees");

    commands.RunContextCommand(remove);
    EXPECT_EQ(chart->GetTraceCount(), before);
    Entry(1, id::kUndo)->trigger();
    ASSERT_EQ(chart->GetTraceCount(), before + 1);
    EXPECT_EQ(chart->GetTrace(chart->GetTraceCount() - 1)->GetName(), "Panel 7, 30 degrees");
    Entry(1, id::kUndo)->trigger();
    EXPECT_EQ(chart->GetTrace(chart->GetTraceCount() - 1)->GetName(), "Panel 7");
}

// After a calibration of the TE position only, the "Measurements" window offers its eight
// references and greys the TM branch; a ticked TE Empty S21 becomes an undoable Log Mag trace.
TEST_F(DeraWindow, MeasurementsTreeOffersTheChannelsReferences) {
    for (int kind : {velloran::arch::kKindTePlate, velloran::arch::kKindTeEmpty})
        for (int type = 21; type <= 24; ++type) {
            CDataContainer* set = GetActiveMeasMgr()->GetContainer(type, CMeasDataId(1, kind));
            set->SetFrequencies({2e9, 3e9});
            set->SetData(CDataContainer::kPermittivityKey,
                         std::vector<CComplex>(2, CComplex(0.1 * type, 0.0)));
            set->valid = true;
        }
    QAction* entry = Entry(3, id::kNewTraceMeasurements);
    ASSERT_NE(entry, nullptr);
    entry->trigger();
    frame::MeasurementsTreeDialog* tree = app->MeasurementsTree();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->isVisible());
    EXPECT_EQ(tree->Channels()->currentText(), QStringLiteral("Ch 1"));
    const auto text = [tree](std::vector<int> path) {
        return tree->Item(path)->text(0).toStdString();
    };
    ASSERT_EQ(tree->Tree()->topLevelItemCount(), 2);
    EXPECT_EQ(text({0}), "TE position");
    EXPECT_EQ(text({1}), "TM position");
    EXPECT_EQ(text({0, 0}), "Plate");
    EXPECT_EQ(text({0, 1}), "Empty");
    EXPECT_EQ(text({1, 1, 3}), "S22");
    const QColor grey(160, 160, 160);
    EXPECT_NE(tree->Item({0, 1, 1})->foreground(0).color(), grey);
    EXPECT_EQ(tree->Item({1})->foreground(0).color(), grey);
    EXPECT_EQ(tree->Item({1, 0, 2})->foreground(0).color(), grey);

    CPlotModel* chart = app->View().GetActivePlot();
    const int before = chart->GetTraceCount();
    tree->Item({0, 1, 1})->setCheckState(0, Qt::Checked); // TE position > Empty > S21
    tree->ApplyTicks();
    ASSERT_EQ(chart->GetTraceCount(), before + 1);
    EXPECT_EQ(chart->GetActiveTrace()->GetName(), "TE Empty S21");
    EXPECT_EQ(chart->GetActiveTrace()->GetPlotFormat(), 9);
    EXPECT_EQ(chart->GetActiveTrace()->GetDataContainer()->type, velloran::arch::kTypeS21);
    EXPECT_EQ(chart->GetActiveTrace()->GetDataContainer()->id.kind, velloran::arch::kKindTeEmpty);
    GetCommandHistory().Undo();
    EXPECT_EQ(chart->GetTraceCount(), before);
}

// A setup file of 7.0103 opened from the window: its result slots become the chart's "Data"
// and memory traces, which the window keeps until it closes after the document.
TEST_F(DeraWindow, AnOlderSetupFileOpensWithItsSlotsAsTraces) {
    const std::string path = (dir / "old.arc").string();
    {
        std::vector<std::uint8_t> bytes;
        CArchive ar(bytes);
        ar.WriteTextBlock("QRVARCHE7.0103", 200);
        ar.WriteTextBlock("", 200);
        SettingsRecord settings;
        settings.chartTitle = "Old arch";
        settings.Serialize(ar);
        for (int i = 0; i < 4; ++i) {
            CMyTrace slot(CMyTrace::kDataCaptionId + i);
            slot.label = i == 0 ? "< Plate run" : "";
            if (i <= 1) {
                for (int k = 0; k < 3; ++k) {
                    slot.frequencies.Add(8e9 + k * 2e9);
                    slot.eArray.Add(CComplex{-1.0 - i, -2.0 - i});
                    slot.uArray.Add(CComplex{});
                }
                slot.hasData = slot.shown = true;
            }
            slot.Serialize(ar);
        }
        for (int i = 1; i <= 13; ++i)
            FormatRecord().Serialize(ar);
        CArch arch;
        arch.SetStartFrequency(8e9);
        arch.SetStopFrequency(12e9);
        arch.m_numPoints = 3;
        arch.BuildFrequencyList();
        arch.SerializeV6_02(ar);
        ar.Flush();
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    ASSERT_TRUE(app->Document().OnOpenDocument(path));
    const CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetTitle(), "Old arch");
    ASSERT_EQ(chart->GetTraceCount(), 2);
    EXPECT_EQ(chart->GetTrace(0)->GetName(), "Plate run");
    EXPECT_EQ(chart->GetTrace(1)->GetName(), "MEM1(Tr1)");
    app.reset(); // the window closes after the document without touching freed data
}

// The "Trace Data" table of a result trace: the frequency and TE (the real parts) or TM (the
// imaginary parts) by the trace's format, no column choices; of two-port data Re and Im.
TEST_F(DeraWindow, TraceDataTableShowsTeOrTmOfAResult) {
    CNewView& view = app->View();
    CDataContainer* result =
        GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0));
    result->SetFrequencies({2e9, 3e9, 4e9});
    result->SetData(CDataContainer::kPermittivityKey,
                    {CComplex(-1.5, -7.25), CComplex(-2.5, -8.25), CComplex(-3.5, -9.25)});
    result->valid = true;
    CDataContainer* s21 = GetActiveMeasMgr()->GetContainer(
        velloran::arch::kTypeS21, CMeasDataId(1, velloran::arch::kKindTePlate));
    s21->SetFrequencies({2e9, 3e9});
    s21->SetData(static_cast<std::uint16_t>(velloran::arch::kTypeS21), // under its own type
                 {CComplex(0.5, -0.125), CComplex(0.25, 0.0)});
    s21->valid = true;
    const auto show = [&](int type, int kind, int format) {
        std::unique_ptr<CNewTrace> trace(
            CreateTrace(*GetActiveMeasMgr(), type, CMeasDataId(1, kind)));
        trace->SetPlotFormat(format);
        view.InsertTrace(view.GetActivePlotIndex(), -1, trace, true);
        app->Panes().RefreshTraceData(true);
        return &app->Panes().TraceDataPane().Dialog().Table();
    };
    struct Column {
        std::string title;
        int width;
        std::vector<std::string> cells;
        bool operator==(const Column&) const = default;
    };
    const auto columns = [](const tracedata::TraceDataTable& t) {
        std::vector<Column> out;
        for (int c = 0; c < static_cast<int>(t.Columns().size()); ++c) {
            Column col{t.Columns()[static_cast<std::size_t>(c)].title,
                       t.Columns()[static_cast<std::size_t>(c)].width,
                       {}};
            for (int r = 0; r < t.RowCount(); ++r)
                col.cells.push_back(t.CellText(r, c));
            out.push_back(col);
        }
        return out;
    };
    const std::vector<std::string> f3{"2e+09", "3e+09", "4e+09"};
    const auto* te = show(velloran::arch::kResultType, 0, 1);
    EXPECT_FALSE(te->ChoicesShown());
    EXPECT_EQ(columns(*te), (std::vector<Column>{{"Frequency(Hz)", 110, f3},
                                                 {"TE", 130, {"-1.5", "-2.5", "-3.5"}}}));
    const auto* tm = show(velloran::arch::kResultType, 0, 2);
    EXPECT_EQ(columns(*tm), (std::vector<Column>{{"Frequency(Hz)", 110, f3},
                                                 {"TM", 130, {"-7.25", "-8.25", "-9.25"}}}));
    const auto* data = show(velloran::arch::kTypeS21, velloran::arch::kKindTePlate, 9);
    EXPECT_EQ(columns(*data), (std::vector<Column>{{"Frequency(Hz)", 110, {"2e+09", "3e+09"}},
                                                   {"Re", 130, {"0.5", "0.25"}},
                                                   {"Im", 130, {"-0.125", "0"}}}));
}

// Right-clicks the view at a point and clicks the context menu's entry of that text.
void ChooseFromContextMenu(QWidget& view, QPoint at, const QString& text) {
    bool chosen = false;
    QTimer::singleShot(50, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions()) {
            if (a->text() == text) {
                ASSERT_TRUE(a->isEnabled()) << text.toStdString();
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(a).center());
                chosen = true;
                return;
            }
        }
        menu->close();
    });
    QTest::mouseClick(&view, Qt::RightButton, {}, at);
    EXPECT_TRUE(chosen) << text.toStdString();
}

// The framework's chart commands in the arch application's menus: the scale sheet, Default,
// scale coupling, the marker and memory dialogs and a new chart, from the main menu and from
// the trace menu, the dialogs' steps undone from the View menu.
TEST_F(DeraWindow, ChartAndDisplayMenusServeScalesMarkersAndMemories) {
    // A window of the first start's size, whose chart has room for its trace names beside the
    // panes (the virtual screen is smaller).
    app->Frame().showNormal();
    app->Frame().resize(1024, 768);
    Wait(50);
    CNewView& view = app->View();
    CDataContainer* result =
        GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0));
    result->SetFrequencies({2e9, 3e9, 4e9, 5e9});
    result->SetData(CDataContainer::kPermittivityKey, {CComplex(-11, -21), CComplex(-12, -22),
                                                       CComplex(-13, -23), CComplex(-14, -24)});
    result->valid = true;
    std::unique_ptr<CNewTrace> made(
        CreateTrace(*GetActiveMeasMgr(), velloran::arch::kResultType, CMeasDataId(1, 0)));
    made->SetName("Data");
    made->SetPlotFormat(1);
    CNewTrace* te = made.get();
    view.InsertTrace(view.GetActivePlotIndex(), -1, made, true);
    CPlotModel* chart = view.GetActivePlot();
    ASSERT_EQ(chart->GetActiveTrace(), te);
    chart->SetDefaultScales();
    const CScale defaults = *chart->GetScale();

    const auto enabled = [this](int popup, velloran::ui::CommandId command) {
        QAction* action = Entry(popup, command);
        return action != nullptr && action->isEnabled();
    };
    for (const velloran::ui::CommandId command :
         {id::kSetScale, id::kDefaultScale, id::kCouplingOff, id::kCouplingChart, id::kCouplingAll,
          id::kNewChart, id::kDeleteChart, id::kTitle, id::kSubtitle})
        EXPECT_TRUE(enabled(3, command)) << command;
    EXPECT_TRUE(enabled(4, id::kDataToMemory));
    EXPECT_TRUE(enabled(4, id::kMarker));
    EXPECT_TRUE(enabled(5, id::kTraceAttributes));
    EXPECT_TRUE(enabled(5, id::kFont));

    std::string title;
    const auto when = [&title](std::function<void(QWidget*)> act) {
        velloran::ui::test::WhenModal([&title, act](QWidget* modal) {
            title = modal->windowTitle().toStdString();
            act(modal);
        });
    };
    const auto ok = [](QWidget* modal) {
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };

    // Set Scale...: the vertical page's limits, then Default brings the default scale back.
    when([&](QWidget* modal) {
        auto* sheet = dynamic_cast<CScaleSheet*>(modal);
        ASSERT_NE(sheet, nullptr);
        sheet->Pages()->setCurrentIndex(1);
        sheet->Vertical()->MinimumEdit()->setText(QStringLiteral("-30"));
        sheet->Vertical()->MaximumEdit()->setText(QStringLiteral("5"));
        ok(modal);
    });
    Entry(3, id::kSetScale)->trigger();
    EXPECT_EQ(title, "Scale");
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMin, -30);
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMax, 5);
    Entry(3, id::kDefaultScale)->trigger();
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMin, defaults.yMin);
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMax, defaults.yMax);

    // Scale coupling: the mode and its radio mark.
    Entry(3, id::kCouplingAll)->trigger();
    EXPECT_EQ(chart->GetScaleCoupling(), 2);
    app->Frame().UpdateAll(); // the "Scale Coupling" pop-up's entries
    EXPECT_TRUE(app->Frame().MenuAction(id::kCouplingAll)->isChecked());
    EXPECT_FALSE(app->Frame().MenuAction(id::kCouplingOff)->isChecked());
    Entry(3, id::kCouplingOff)->trigger();
    EXPECT_EQ(chart->GetScaleCoupling(), 0);

    // The trace menu on the TE trace's name: "Reset Scale" gives the trace its default scale
    // back, "Scale..." opens the sheet, "Marker..." the marker dialog.
    view.Compose();
    CNewPlot* drawn = view.GetActivePlotView();
    QPoint onName;
    for (int i = 0; i < drawn->GetTraceNameLabels().GetCount(); ++i) {
        CLabel* label = drawn->GetTraceNameLabels().GetAt(i);
        if (label->IsPlaced() && label->GetText().find("Data") != std::string::npos)
            onName = QPoint(label->GetRect().left + 8, label->GetRect().top + 4);
    }
    CScale* scale = chart->GetScale();
    scale->yMin = -40;
    scale->yMax = 10;
    ChooseFromContextMenu(view, onName, QStringLiteral("Reset Scale"));
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMin, defaults.yMin);
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMax, defaults.yMax);
    title.clear();
    when([](QWidget* modal) { modal->close(); });
    ChooseFromContextMenu(view, onName, QStringLiteral("Scale..."));
    Wait(50);
    EXPECT_EQ(title, "Scale");
    title.clear();
    when([&](QWidget* modal) {
        auto* dialog = dynamic_cast<CMarkerDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->OnBox()->click();
        ok(modal);
    });
    ChooseFromContextMenu(view, onName, QStringLiteral("Marker..."));
    Wait(50);
    EXPECT_EQ(title, "Marker");
    CNewTrace* active = chart->GetActiveTrace();
    ASSERT_NE(active, nullptr);
    ASSERT_NE(active->PeekMarker(1), nullptr);
    EXPECT_TRUE(active->PeekMarker(1)->IsOn());
    Entry(1, id::kUndo)->trigger();
    EXPECT_FALSE(active->PeekMarker(1)->IsOn());

    // Data->Memory...: a memory of the TE trace shown on the chart; undone from the menu.
    const int traces = chart->GetTraceCount();
    when([&](QWidget* modal) {
        auto* dialog = dynamic_cast<CMemoryTraceDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        for (int row = 0; row < dialog->DataList()->count(); ++row)
            if (dialog->DataList()->item(row)->text().startsWith(
                    QStringLiteral("Tr%1 ").arg(te->GetNumber())))
                dialog->DataList()->setCurrentRow(row);
        dialog->NewButton()->click();
        dialog->DisplayButton()->click();
        ok(modal);
    });
    Entry(4, id::kDataToMemory)->trigger();
    EXPECT_EQ(title, "Data To Memory");
    ASSERT_EQ(chart->GetTraceCount(), traces + 1);
    const CNewTrace* memory = chart->GetTrace(traces);
    EXPECT_EQ(memory->GetType(), CNewTrace::kTypeMemory);
    EXPECT_EQ(memory->GetYValues(), (std::vector<double>{-11, -12, -13, -14}));
    Entry(1, id::kUndo)->trigger();
    EXPECT_EQ(chart->GetTraceCount(), traces);

    // New Chart, and Undo takes it away again.
    Entry(3, id::kNewChart)->trigger();
    EXPECT_EQ(view.GetPlotCount(), 2);
    Entry(1, id::kUndo)->trigger();
    EXPECT_EQ(view.GetPlotCount(), 1);
}

// The chart writes the application's names above its grid: TE and TM for a result, not the
// framework's e' and e''.
TEST_F(DeraWindow, TheChartWritesTeAndTmAboveItsGrid) {
    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->GetActiveTrace(), nullptr);
    const auto header = [this](const char* name) {
        const std::string text =
            velloran::chart::test::DrawnText(*app->View().GetActivePlotView(), dir / "chart.pdf");
        const std::size_t at = text.find(name);
        EXPECT_NE(at, std::string::npos) << text;
        EXPECT_EQ(text.find("\u03b5"), std::string::npos) << text;
        EXPECT_EQ(text.find("e'"), std::string::npos) << text;
        return at == std::string::npos ? std::string() : text.substr(at, text.find('\n', at) - at);
    };
    EXPECT_NE(header("TE").find("/ DIV"), std::string::npos);
    Entry(3, id::kFormatTm)->trigger();
    ASSERT_EQ(chart->GetActiveTrace()->GetPlotFormat(), 2);
    EXPECT_NE(header("TM").find("/ DIV"), std::string::npos);
    EXPECT_EQ(app->ChartCommands().ExecuteCommand(id::kFormatTe), true);
    CChartDocument& charts = app->View().GetDocument();
    EXPECT_EQ(charts.GetHost().GetFormatShortName(1), "TE");
    EXPECT_EQ(charts.GetHost().GetFormatShortName(9), "LogM");
    EXPECT_EQ(charts.GetHost().GetFormatLongName(14), L"Smith Chart");
    EXPECT_EQ(charts.GetHost().GetFormatLongName(3), L"Loss Tangent \u03b5");
}

// "Measurement Report..." from the File menu as a word-processor report: the frame's options
// dialog, then the page made from the arch's template. The converter is the real office
// program; a wrapper in front of it on PATH keeps the page document it is given, which
// python3-docx reads back: the fields, the equipment table, the TE and TM labels and pictures,
// and rows whose numbers are the channel's result.
TEST_F(DeraWindow, MeasurementReportFromTheMenuFillsTheArchTemplate) {
    namespace fs = std::filesystem;
    CArchDoc& doc = app->Document();
    CArch& arch = *doc.channels.GetActiveChannel();
    const std::vector<double> f{8e9, 9e9, 10.5e9};
    const std::vector<CComplex> values{{-1.25, -3.5}, {-2.25, -4.5}, {-16.75, -7.125}};
    doc.channels.SetChannelFrequencies(arch, f);
    arch.m_startFrequency = 8;
    arch.m_startUnit = "GHz";
    arch.m_stopFrequency = 10.5;
    arch.m_stopUnit = "GHz";
    arch.m_sourcePower = -5;
    arch.m_ifBandwidth = 1000.7;
    const std::string analyzer = "Trekla,T5080,0042";
    std::copy(analyzer.begin(), analyzer.end(), arch.m_instrumentId.begin());
    CMyTrace record(CMyTrace::kDataCaptionId);
    for (const CComplex& v : values)
        record.eArray.Add(v);
    record.shown = record.hasData = true;
    velloran::arch::StoreArchResults(arch, record, 1700000000);

    const fs::path bin = dir / "bin";
    const fs::path kept = dir / "page.docx";
    fs::create_directories(bin);
    {
        std::ofstream wrapper(bin / "soffice");
        wrapper << "#!/bin/sh\nfor last; do :; done\ncp \"$last\" '" << kept.string()
                << "'\nexec /usr/bin/soffice \"$@\"\n";
    }
    fs::permissions(bin / "soffice", fs::perms::owner_all);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    ASSERT_EQ(setenv("PATH", (bin.string() + ":" + path).c_str(), 1), 0);
    // The report's work folder under the test's own documents folder.
    fs::create_directories(dir / "config");
    fs::create_directories(dir / "Documents");
    std::ofstream(dir / "config" / "user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"" << (dir / "Documents").string() << "\"\n";
    const char* config = std::getenv("XDG_CONFIG_HOME");
    const std::string oldConfig = config ? config : "";
    ASSERT_EQ(setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1), 0);

    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    files.Answer((dir / "report").string(), 1); // the HTML file type
    QString title;
    velloran::ui::test::WhenModal([&title](QWidget* modal) {
        auto* dialog = qobject_cast<CReportGenDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        title = dialog->TitleEdit()->text();
        dialog->BrowseReport()->click();
        dialog->UnitList()->setCurrentText(QStringLiteral("MHz"));
        dialog->GenerateButton()->click();
    });
    QAction* report = Entry(0, id::kMeasurementReport);
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(report->isEnabled());
    report->trigger();
    setenv("PATH", path.c_str(), 1);
    if (oldConfig.empty())
        unsetenv("XDG_CONFIG_HOME");
    else
        setenv("XDG_CONFIG_HOME", oldConfig.c_str(), 1);

    EXPECT_EQ(title, QStringLiteral("Q7360R Dera Report"));
    ASSERT_TRUE(fs::exists(dir / "report.html"));
    ASSERT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(dir / "Documents" / "Corvane Velloran" / "ReportTempCache"));

    const std::string text = charttest::DocxText(kept);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    const auto has = [&lines](const std::string& line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    };
    for (const std::string expected :
         {"P:Q7360R Dera Report", "P:Channel 1", "R:Instrument|Trekla,T5080,0042",
          "R:Frequency|8.00 GHz ~ 10.50 GHz", "R:Number of Points|3", "R:Power|-5.00 dBm",
          "R:IFBW|1000 Hz", "R:Corvane Q7360R Software|Dera Reflectivity Method 7.0109", "P:TE",
          "P:TM", "R:Frequency (MHz)|TE|TM", "PICTURES:2"})
        EXPECT_TRUE(has(expected)) << expected << "\n" << text;
    EXPECT_EQ(text.find("{{"), std::string::npos) << text;
    EXPECT_EQ(text.find("e'"), std::string::npos) << text;

    // The rows after the heading: frequency in MHz, TE and TM of each point.
    const auto heading = std::find(lines.begin(), lines.end(), "R:Frequency (MHz)|TE|TM");
    ASSERT_NE(heading, lines.end());
    std::vector<std::vector<double>> rows;
    for (auto it = heading + 1; it != lines.end() && it->rfind("R:", 0) == 0; ++it) {
        std::vector<double> cells;
        std::istringstream row(it->substr(2));
        for (std::string cell; std::getline(row, cell, '|');)
            cells.push_back(std::stod(cell));
        rows.push_back(cells);
    }
    ASSERT_EQ(rows.size(), f.size()) << text;
    for (std::size_t i = 0; i < f.size(); ++i) {
        ASSERT_EQ(rows[i].size(), 3u) << i;
        EXPECT_NEAR(rows[i][0], f[i] / 1e6, 1e-6) << i << "\n" << text;
        EXPECT_NEAR(rows[i][1], values[i].re, 1e-6) << i;
        EXPECT_NEAR(rows[i][2], values[i].im, 1e-6) << i;
    }

    // The report itself carries both pictures and the rows.
    std::ifstream html(dir / "report.html");
    const std::string page((std::istreambuf_iterator<char>(html)),
                           std::istreambuf_iterator<char>());
    int pictures = 0;
    for (auto at = page.find("data:image"); at != std::string::npos;
         at = page.find("data:image", at + 1))
        ++pictures;
    EXPECT_EQ(pictures, 2);
    EXPECT_NE(page.find("10500.000000"), std::string::npos);
    // The record stays with the view for the next report, its tables the arch's.
    ASSERT_EQ(app->View().GetReportRecords().count(1), 1u);
    EXPECT_TRUE(app->View().GetReportRecords().at(1)->sampleLabels.empty());
}

// "Channels..." opens the channels dialog: a copy of the calibrated channel, both ticked under
// "All Selected Channels", and one Trigger Measurement measures both on the simulator, each its
// own undoable step, with the channel active before it active again afterwards.
TEST_F(DeraWindow, ChannelsDialogChoosesTheChannelsOneTriggerMeasures) {
    trektest::TrekmodPeer peer(ArchAnalyzer());
    FixtureOperator op(peer);
    velloran::op::ScopedOperator use(op);
    CArchDoc& doc = app->Document();
    CArch& arch = OnPeerFrom2To18Ghz(peer);
    archtest::ScriptedArchWizard wizard;
    wizard.steps.push_back([](auto& s) {
        s.calSet.OnSetActive();
        return s.calSet.OnWizardNext();
    });
    wizard.steps.push_back([](auto& s) {
        s.timeDomain.OnSetActive();
        s.timeDomain.OnKillActive();
        return true;
    });
    wizard.steps.push_back([&op](auto& s) {
        op.Control("arch load empty");
        s.empty.OnSetActive();
        return s.empty.OnMeasure();
    });
    wizard.steps.push_back([&op](auto& s) {
        op.Control("arch load plate");
        s.plate.OnSetActive();
        return s.plate.OnMeasure();
    });
    ASSERT_TRUE(velloran::arch::PerformArchCalibration(arch, wizard));
    op.Control("arch load sample");

    int rowsSeen = 0;
    bool opened = false;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        opened = modal->windowTitle().startsWith(QStringLiteral("Channels"));
        auto* list = modal->findChild<QTreeWidget*>(QStringLiteral("channelList"));
        auto* copy = modal->findChild<QPushButton*>(QStringLiteral("copyButton"));
        auto* scope = modal->findChild<QRadioButton*>(QStringLiteral("selectedScope"));
        auto* close = modal->findChild<QPushButton*>(QStringLiteral("closeButton"));
        if (list == nullptr || copy == nullptr || scope == nullptr || close == nullptr) {
            ADD_FAILURE() << "not the Channels dialog: " << modal->windowTitle().toStdString();
            modal->close();
            return;
        }
        copy->click();
        scope->click();
        rowsSeen = list->topLevelItemCount();
        for (int r = 0; r < rowsSeen; ++r)
            list->topLevelItem(r)->setCheckState(0, Qt::Checked);
        close->click();
    });
    QAction* channels = Entry(2, id::kChannels);
    ASSERT_TRUE(channels != nullptr && channels->isEnabled());
    channels->trigger();
    EXPECT_TRUE(opened);
    EXPECT_EQ(rowsSeen, 2);
    ASSERT_EQ(doc.channels.GetChannelCount(), 2);
    EXPECT_EQ(doc.channels.GetTriggerScope(), 1);
    const int active = doc.channels.GetActiveChannelNumber();

    GetCommandHistory().Clear();
    Entry(2, id::kTriggerMeasurement)->trigger();
    EXPECT_EQ(doc.channels.GetActiveChannelNumber(), active);
    // Each channel its own step: undoing the last leaves the first.
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Trigger Measurement");
    // Each channel measured through its calibration, though making a channel active presets
    // the analyzer ("Always Preset Instrument" is on): the TE and TM results follow the
    // test's own closed form of the metal-backed slab in the middle of the band.
    for (int channel : {1, 2}) {
        SCOPED_TRACE(channel);
        const CDataContainer* result =
            GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(channel, 0));
        ASSERT_TRUE(result->valid);
        EXPECT_GT(result->timeStamp, 0);
        for (const auto& [format, p] : {std::pair{1, Polarisation::TE}, {2, Polarisation::TM}}) {
            std::vector<double> f, x, y;
            ASSERT_TRUE(result->GetPlotData(format, f, x, y));
            ASSERT_EQ(f.size(), 201u);
            EXPECT_EQ(f.front(), 2e9);
            EXPECT_EQ(f.back(), 18e9);
            double worst = 0.0;
            std::size_t at = 0;
            for (std::size_t i = 40; i <= 160; ++i) { // 5.2 GHz to 14.8 GHz
                const double expected =
                    archtest::Db(archtest::MetalBackedSlab(p, kEps, kMu, kThickness, 0.0, f[i]));
                if (std::abs(y[i] - expected) > worst) {
                    worst = std::abs(y[i] - expected);
                    at = i;
                }
            }
            EXPECT_LT(worst, 0.2) << "format " << format << ", worst at " << f[at]
                                  << " Hz: " << y[at] << " dB";
        }
    }
    EXPECT_TRUE(peer.analyzer([](velloran::sim::Analyzer& a) { return a.correctionActive(); }));
    GetCommandHistory().Undo();
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Trigger Measurement");
    EXPECT_FALSE(
        GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(2, 0))->valid);
    EXPECT_TRUE(
        GetActiveMeasMgr()->GetContainer(velloran::arch::kResultType, CMeasDataId(1, 0))->valid);
    EXPECT_EQ(peer.analyzerErrors(), std::vector<std::string>{});
}

// "Help Topics" and F1 ask the desktop to show the suite's manual, the README the package
// installs (a copy of it in the build folder here).
TEST_F(DeraWindow, HelpTopicsOpensTheSuitesManual) {
    QTextBrowser catcher; // its setSource slot takes the URL the desktop was asked to open
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "setSource");
    QAction* help = Entry(6, id::kHelpTopics);
    ASSERT_TRUE(help != nullptr && help->isEnabled());
    help->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    const QUrl url = catcher.source();
    ASSERT_TRUE(url.isLocalFile()) << url.toString().toStdString();
    const std::filesystem::path manual = url.toLocalFile().toStdString();
    EXPECT_EQ(manual.filename(), "README.md");
    EXPECT_EQ(manual.parent_path().filename(), "velloran");
    std::ifstream in(manual);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "# Velloran");
}

// "Copy" puts the active chart on the clipboard at the printed size and tells nothing; what the
// view has to tell (a clipboard that refused the chart) reaches the operator.
TEST_F(DeraWindow, CopyToClipboardAndTheViewsMessages) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    QGuiApplication::clipboard()->clear();
    app->View().CopyToClipboard();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.width(), 1366);
    EXPECT_EQ(copied.height(), 768);
    EXPECT_TRUE(op.Messages().empty());
    dera::DeraChartHost host(*app);
    host.ShowMessage("Copy to clipboard", "Unable to set Clipboard data");
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].caption, "Copy to clipboard");
    EXPECT_EQ(op.Messages()[0].text, "Unable to set Clipboard data");
}

} // namespace

TEST_F(DeraWindow, PrintChartPrintsTheActiveChartThroughThePrintDialog) {
    const QColor colour = frametest::InsertRisingLine(app->View());
    const std::filesystem::path pdf = dir / "chart.pdf";
    ASSERT_TRUE(frametest::PrintToPdfFile(app->Frame(), pdf));
    frametest::ExpectRisingLineOnPage(pdf, colour);
    EXPECT_TRUE(frametest::PrintsOnCtrlP(app->Frame()));
}

TEST_F(DeraWindow, PrinterSetupKeepsItsChoicesForPrintChart) {
    frametest::ExpectPrinterSetupServesPrintChart(*app, dir);
}

TEST_F(DeraWindow, AboutShowsTheArchsPicture) {
    frametest::ExpectAboutShowsAPicture(app->Frame());
}

TEST_F(DeraWindow, TheBarsOfTheViewMenuHideAndShow) {
    velloran::ui::MainFrame& frame = app->Frame();
    for (velloran::ui::CommandId id : {id::kToolbar, id::kStatusBar}) {
        QWidget* bar = id == id::kToolbar ? static_cast<QWidget*>(frame.ToolBar())
                                          : static_cast<QWidget*>(frame.statusBar());
        QAction* entry = Entry(1, id);
        ASSERT_TRUE(entry != nullptr && entry->isEnabled()) << id;
        EXPECT_TRUE(entry->isChecked()) << id;
        entry->trigger();
        EXPECT_TRUE(bar->isHidden()) << id;
        EXPECT_FALSE(Entry(1, id)->isChecked()) << id;
        entry->trigger();
        EXPECT_FALSE(bar->isHidden()) << id;
    }
}

// A call from another process has nobody to answer "Connect now?": a function that needs the
// analyzer while none is connected connects the stored one by itself, as a Yes would.
TEST_F(DeraWindow, ACallFromAnotherProcessConnectsTheStoredAnalyzerWithoutAsking) {
    trektest::TrekmodPeer peer(ArchAnalyzer(), false, velloran::testing::Link::Vxi11);
    CArchDoc& doc = app->Document();
    doc.SetInstrumentFactory([&peer](const std::string&) {
        peer.meas->AddRef();
        return static_cast<IMeas*>(peer.meas);
    });
    doc.DisconnectInstrument();
    ASSERT_EQ(doc.instrument, nullptr);
    doc.instrumentClsid = std::string(velloran::instruments::kTrekmodClsid);
    doc.cardClsid = kVisaCardClsid;
    doc.instrumentAddress = peer.address;
    {
        velloran::op::CallOperator call;
        EXPECT_TRUE(doc.EnsureInstrumentConnected());
        EXPECT_EQ(call.Notes(), std::vector<std::string>{});
    }
    ASSERT_NE(doc.instrument, nullptr);
    EXPECT_EQ(doc.channels.GetActiveChannel()->GetInstrument(), doc.instrument);
}

// Work Offline lets the analyzer go and keeps the choice; chosen again it asks to connect and
// connects. "Always Preset Instrument" flips the shared key's value; "Go To Local" hands the
// analyzer back to its front panel.
TEST_F(DeraWindow, TheInstrumentPreferencesWorkTheAnalyzerAndKeepTheChoices) {
    trektest::TrekmodPeer peer(ArchAnalyzer(), false, velloran::testing::Link::Vxi11);
    CArchDoc& doc = app->Document();
    doc.SetInstrumentFactory([&peer](const std::string&) {
        peer.meas->AddRef();
        return static_cast<IMeas*>(peer.meas);
    });
    doc.instrumentClsid = std::string(velloran::instruments::kTrekmodClsid);
    doc.cardClsid = kVisaCardClsid;
    doc.instrumentAddress = peer.address;
    ASSERT_TRUE(doc.ConnectInstrument());
    ASSERT_NE(doc.channels.GetActiveChannel()->GetInstrument(), nullptr);
    constexpr int kPreferences = 5;
    EXPECT_FALSE(Entry(kPreferences, id::kWorkOffline)->isChecked());
    ASSERT_TRUE(Entry(kPreferences, id::kWorkOffline)->isEnabled());

    peer.sim.server.log().clear();
    Entry(kPreferences, id::kGoToLocal)->trigger();
    int locals = 0;
    for (const auto& e : peer.sim.server.log().entries())
        locals += e.kind == velloran::sim::LogEntry::Kind::RemoteLocal && e.text == "6";
    EXPECT_EQ(locals, 1);

    profile->WriteInt("Preferences", "Offline", 0);
    Entry(kPreferences, id::kWorkOffline)->trigger();
    EXPECT_EQ(doc.instrument, nullptr);
    EXPECT_EQ(doc.channels.GetActiveChannel()->GetInstrument(), nullptr);
    EXPECT_EQ(profile->GetInt("Preferences", "Offline", 0), 1);
    EXPECT_TRUE(Entry(kPreferences, id::kWorkOffline)->isChecked());

    std::string text;
    velloran::ui::test::WhenModal([&text](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text().toStdString();
        box->button(QMessageBox::Yes)->click();
    });
    Entry(kPreferences, id::kWorkOffline)->trigger();
    EXPECT_EQ(text, "This function requires an instrument. Connect now?");
    EXPECT_NE(doc.instrument, nullptr);
    EXPECT_EQ(profile->GetInt("Preferences", "Offline", 1), 0);
    EXPECT_FALSE(Entry(kPreferences, id::kWorkOffline)->isChecked());

    namespace reg = velloran::registry;
    const std::string_view name = reg::instrument::kAlwaysPresetInstrument;
    EXPECT_TRUE(Entry(kPreferences, id::kAlwaysPresetInstrument)->isChecked());
    Entry(kPreferences, id::kAlwaysPresetInstrument)->trigger();
    EXPECT_EQ(reg::dwordOr(*store, reg::kInstrumentKey, name, 7), 0u);
    EXPECT_FALSE(Entry(kPreferences, id::kAlwaysPresetInstrument)->isChecked());
    Entry(kPreferences, id::kAlwaysPresetInstrument)->trigger();
    EXPECT_EQ(reg::dwordOr(*store, reg::kInstrumentKey, name, 7), 1u);
}

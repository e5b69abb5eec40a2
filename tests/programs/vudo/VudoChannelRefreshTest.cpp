// The main window on the analyzer simulator's free-space fixture, in process: what the chart
// and the "Measurements" window show after a set-up, a calibration and measurements. The
// analyzer is the handheld module's class over a loopback socket on the simulator's clock.

#include "app/datafiles/DataFiles.h"
#include "app/document/DocumentAutomation.h"
#include "app/document/DocumentCommands.h"
#include "app/document/TamrixDoc.h"
#include "app/frame/ui/FramePanes.h"
#include "app/frame/ui/MeasurementsTreeDialog.h"
#include "app/tracedata/ui/ShowDataDlg.h"
#include "app/tracedata/ui/ShowDataPane.h"
#include "chart/memory/ui/MemoryTraceDialog.h"
#include "chart/memory/ui/TraceMathDialog.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "engine/line/LineEnums.h"
#include "instruments/core/KnownModules.h"
#include "instruments/core/Meas.h"
#include "instruments/trekmod/Q36x.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataMemoryMgr.h"
#include "model/format/Scale.h"
#include "platform/operator/ScriptedOperator.h"
#include "platform/registry/InstrumentKey.h"
#include "platform/ui/core/FileDialog.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "setup/line/sheet/ui/LineSetupDialog.h"
#include "setup/line/sheet/ui/SampleLengthDialog.h"
#include "tests/app/document/InstrumentRegistry.h"
#include "tests/engine/line_calibration/FixtureAnalyzer.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/programs/vudo/VudoTestProfile.h"
#include "tests/setup/line/calibration/ScriptedRunner.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QEventLoop>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <type_traits>
#include <variant>

namespace {

namespace reg = velloran::registry;
namespace op = velloran::op;
namespace wiz = velloran::calwizard;
namespace au = velloran::automation;
using namespace grltest;
using Standard = velloran::sim::Fixture::Standard;

constexpr const char* kTrekmod = "{F6C91E5E-EFF4-11D2-9508-E759F1224F5D}";

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class VudoChannelRefresh : public ::testing::Test {
protected:
    VudoChannelRefresh() : sim(FixtureAnalyzer()) {}

    void SetUp() override {
        velloran::ui::test::QtApp();
        dir = std::filesystem::temp_directory_path() /
              ("velloran-vudo-refresh-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<reg::Store>(dir / "registry.txt");
        doctest::StoreInstrument(*store, kTrekmod, sim.server.socketResource());
        profile = vudotest::ProfileWithNrwAnswered(*store);
        profile->WriteInt("Preferences", "Offline", 0);
        app = std::make_unique<vudo::VudoApp>(*profile, *store);
        // The window installs its own operator: the test's answers go in over it.
        use.emplace(ops);
        CTamrixDoc& doc = app->Document();
        doc.SetDocumentsFolder(dir / "Documents");
        doc.SetInstrumentFactory([this](const std::string& clsid) -> IMeas* {
            if (clsid != kTrekmod) {
                return nullptr;
            }
            auto driver = std::make_unique<CQ36x>(
                sim.clock,
                velloran::trekmod::TrekmodSettings(
                    *store, reg::Profile("Brisdel", "Brisdel Technologies Lumex", *store)));
            return new CMeas(velloran::instruments::TrekmodModuleInfo(), std::move(driver));
        });
        app->RunCalibrationsOn(runner);
        // A window left waiting for the operator fails the test instead of hanging it.
        guard = new QTimer(&app->Frame());
        QObject::connect(guard, &QTimer::timeout, [this] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || expectModal)
                return;
            std::string text = modal->windowTitle().toStdString();
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                text += ": " + box->text().toStdString();
            ADD_FAILURE() << "a window waits for the operator: " << text;
            modal->close();
        });
        guard->start(2000);
        app->Show(true);
        Wait(200);
        // The first idle step connects; it runs once per process, so a later window takes it
        // by hand.
        if (doc.instrument == nullptr)
            doc.RunFirstIdleStep();
        std::string told;
        for (const auto& m : ops.Messages())
            told += m.text + " | ";
        ASSERT_NE(doc.instrument, nullptr) << "the window did not connect: " << told;
    }
    void TearDown() override {
        GetCommandHistory().Clear();
        use.reset();
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    CTamrixDoc& Doc() { return app->Document(); }
    CLine& Line() { return *Doc().channels.GetActiveChannel(); }
    CPlotModel& Chart() { return *app->View().GetActivePlot(); }

    // The bus's SetMeasurement, through the object the bus serves.
    long SetMeasurement(double start, double stop, int points) {
        DocumentAutomation automation(Doc());
        std::vector<au::Value> args = {au::Value::Double(start), au::Value::Double(stop),
                                       au::Value::Long(points), au::Value::Long(0)};
        std::int32_t result = -1;
        EXPECT_EQ(automation.Invoke(3, args, result), au::kOk);
        return result;
    }

    // The free-space fixture's channel on the fixture's sweep, NRW.
    void FitFixture() {
        ASSERT_EQ(SetMeasurement(kStart, kStop, kPoints), 0);
        CLine& line = Line();
        line.holder.holderType = FREESPACE;
        line.holder.lengthUnit = MM;
        line.holder.holderLength = HolderLength() * 1000.0;
        line.holder.sampleThickness = HolderLength() * 1000.0;
        line.holder.distanceToSample = 0;
        line.holder.cutoffFrequency = 0;
        line.options.model = NRW;
        Doc().SetupActiveInstrument();
    }
    void Put(Standard s) {
        sim.server.waitUntilIdle();
        sim.server.withAnalyzer([s](velloran::sim::Analyzer& a) {
            a.config().fixture.standard = s;
            return 0;
        });
    }
    // The GRL calibration from the menu, the operator on its wizard as the document tests
    // work it; measured ungated.
    void Calibrate() {
        runner.Then([this](wiz::CalibrationSheet& sheet) { return Operate(sheet); });
        ops.AnswerMessage(op::kAnswerNo);
        ASSERT_TRUE(Doc().ExecuteCommand(vudo_cmd::kGrlFromCalSet));
        ASSERT_TRUE(Line().calibration.grlCalDone);
    }
    int Operate(wiz::CalibrationSheet& sheet) {
        for (size_t i = static_cast<size_t>(sheet.startPage); i < sheet.pages.size(); ++i) {
            const bool ok = std::visit(
                [&](auto* page) {
                    using Page = std::remove_pointer_t<decltype(page)>;
                    page->OnSetActive();
                    if constexpr (std::is_same_v<Page, wiz::CCalToModify>) {
                        page->selectedIndex = 0;
                        return page->OnWizardNext();
                    } else if constexpr (std::is_same_v<Page, wiz::CTimeDomainParameters>) {
                        page->edits.searchStart = "0.05";
                        page->edits.searchStop = "0.5";
                        page->edits.gateSpan = "0.2";
                        page->edits.shapeIndex = 2;
                        page->OnKillActive();
                        return true;
                    } else if constexpr (std::is_same_v<Page, wiz::CMeasurePlate>) {
                        Put(Standard::Plate);
                        page->OnMeasure();
                        return page->measured;
                    } else if constexpr (std::is_same_v<Page, wiz::CMeasureEmpty>) {
                        Put(Standard::Empty);
                        page->OnMeasure();
                        return page->measured;
                    } else if constexpr (std::is_same_v<Page, wiz::CSaveCalibration>) {
                        page->editText = "Horn fixture";
                        if (page->lastPage) {
                            page->OnWizardFinish();
                            return true;
                        }
                        return page->OnKillActive();
                    } else {
                        return false;
                    }
                },
                sheet.pages[i]);
            if (!ok) {
                return wiz::kSheetCancel;
            }
        }
        return wiz::kSheetOk;
    }
    void Measure(Standard s) {
        Put(s);
        ASSERT_EQ(Doc().ExecuteCommand(vudo_cmd::kTriggerMeasurement), true);
        ASSERT_TRUE(Doc().IsTraceSlotFilled(0));
    }

    // Opens a Chart menu dialog from its menu item and lets act work it.
    void RunChartDialog(int command, const std::function<void(QDialog&)>& act) {
        QMenu* chart = app->Frame().menuBar()->actions().at(5)->menu();
        emit chart->aboutToShow();
        QAction* entry = app->Frame().MenuAction(static_cast<velloran::ui::CommandId>(command));
        ASSERT_TRUE(entry != nullptr && entry->isEnabled()) << command;
        expectModal = true;
        velloran::ui::test::WhenModal([&](QWidget* modal) {
            expectModal = false;
            if (auto* dialog = qobject_cast<QDialog*>(modal)) {
                act(*dialog);
                dialog->reject();
            }
        });
        entry->trigger();
    }
    // A Chart menu item without a dialog.
    void TriggerChartItem(int command) {
        QMenu* chart = app->Frame().menuBar()->actions().at(5)->menu();
        emit chart->aboutToShow();
        QAction* entry = app->Frame().MenuAction(static_cast<velloran::ui::CommandId>(command));
        ASSERT_TRUE(entry != nullptr && entry->isEnabled()) << command;
        entry->trigger();
    }

    // The leaves of the "Measurements" window that can be ticked, by (kind, type).
    using Leaf = std::pair<int, int>;
    std::set<Leaf> AvailableLeaves() {
        app->ShowMeasurements();
        std::set<Leaf> leaves;
        std::function<void(const std::vector<frame::tree::Node>&)> walk =
            [&](const std::vector<frame::tree::Node>& nodes) {
                for (const auto& n : nodes) {
                    if (n.IsLeaf() && n.available)
                        leaves.emplace(n.kind, n.type);
                    walk(n.children);
                }
            };
        walk(app->MeasurementsTree()->Nodes());
        return leaves;
    }
    // Ticks every leaf the window offers of the kinds and applies: each becomes a trace of
    // the active chart, which must hold one value per sweep point, none of them unknown.
    void ShowEveryLeaf(const std::set<int>& kinds) {
        frame::MeasurementsTreeDialog* tree = app->MeasurementsTree();
        std::vector<std::vector<int>> ticked;
        std::function<void(const std::vector<frame::tree::Node>&, std::vector<int>&)> walk =
            [&](const std::vector<frame::tree::Node>& nodes, std::vector<int>& path) {
                for (std::size_t i = 0; i < nodes.size(); ++i) {
                    path.push_back(static_cast<int>(i));
                    if (nodes[i].IsLeaf() && nodes[i].available && kinds.count(nodes[i].kind))
                        ticked.push_back(path);
                    walk(nodes[i].children, path);
                    path.pop_back();
                }
            };
        std::vector<int> path;
        walk(tree->Nodes(), path);
        for (const auto& p : ticked)
            tree->Item(p)->setCheckState(0, Qt::Checked);
        const int before = Chart().GetTraceCount();
        tree->ApplyTicks();
        ASSERT_EQ(Chart().GetTraceCount(), before + static_cast<int>(ticked.size()));
        for (int t = before; t < Chart().GetTraceCount(); ++t) {
            const CNewTrace& trace = *Chart().GetTrace(t);
            SCOPED_TRACE(trace.GetName());
            ASSERT_EQ(trace.GetYValues().size(), static_cast<std::size_t>(kPoints));
            for (double y : trace.GetYValues())
                ASSERT_TRUE(std::isfinite(y) && y > -1e5) << y;
        }
    }

    std::filesystem::path dir;
    velloran::testing::SimulatorPeer sim;
    op::ScriptedOperator ops;
    std::optional<op::ScopedOperator> use;
    wiz::testing::ScriptedRunner runner;
    std::unique_ptr<reg::Store> store;
    std::unique_ptr<velloran::ui::RegistryProfile> profile;
    std::unique_ptr<vudo::VudoApp> app;
    QTimer* guard = nullptr;  // owned by the main window
    bool expectModal = false; // a test works the window itself
};

// After the bus's SetMeasurement the chart's x scale spans the new sweep, the result sets
// hold its frequencies, and the open Define Measurement sheet shows it.
TEST_F(VudoChannelRefresh, ASetUpRefitsTheChartAndTheOpenSheet) {
    ShowLineSetupSheet(&app->Frame(), Line(), -1, false);
    ASSERT_NE(LineSetupWindow(), nullptr);
    ASSERT_EQ(SetMeasurement(2e9, 8e9, 11), 0);
    double high = 0, low = 0;
    Chart().GetXRange(high, low);
    EXPECT_DOUBLE_EQ(low, 2e9);
    EXPECT_DOUBLE_EQ(high, 8e9);
    // A chart that showed the whole of the old sweep follows the new one.
    const CScale& scale = *Chart().GetScale();
    EXPECT_DOUBLE_EQ(scale.xMin, 2e9);
    EXPECT_DOUBLE_EQ(scale.xMax, 8e9);
    const CDataContainer* results = Chart().GetTrace(0)->GetDataContainer();
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->GetFrequencies().size(), 11u);
    EXPECT_DOUBLE_EQ(results->GetFrequencies().front(), 2e9);
    EXPECT_DOUBLE_EQ(results->GetFrequencies()[5], 5e9);
    EXPECT_DOUBLE_EQ(results->GetFrequencies().back(), 8e9);
    const CLineSetup& sheet = LineSetupWindow()->Sheet();
    EXPECT_EQ(sheet.sweepPage.numPoints, 11);
    EXPECT_DOUBLE_EQ(sheet.sweepPage.startValue, Line().sweep.startFrequency);
    EXPECT_DOUBLE_EQ(sheet.sweepPage.stopValue, Line().sweep.stopFrequency);
    LineSetupWindow()->close();
}

// The calibration fills the error terms, the GRL terms and the GRL plate and empty sets; the
// measurement then the measured, rotated and modeled sets: each leaf can be ticked and shows
// one finite value per point.
TEST_F(VudoChannelRefresh, EveryLeafACalibrationOrAMeasurementFillsShowsItsData) {
    FitFixture();
    const std::set<Leaf> before = AvailableLeaves();
    EXPECT_EQ(before, (std::set<Leaf>{{0, 8}})) << "a fresh channel offers e and u only";
    Calibrate();
    std::set<Leaf> calibrated;
    for (int type = 9; type <= 20; ++type)
        calibrated.emplace(3, type);
    for (int type : {9, 10, 11, 12, 15, 16, 19, 20})
        calibrated.emplace(4, type);
    for (int kind : {8, 9})
        for (int type = 21; type <= 24; ++type)
            calibrated.emplace(kind, type);
    std::set<Leaf> offered = AvailableLeaves();
    for (const Leaf& leaf : calibrated)
        EXPECT_TRUE(offered.count(leaf)) << leaf.first << " " << leaf.second;
    ShowEveryLeaf({3, 4, 8, 9});

    Measure(Standard::Sample);
    std::set<Leaf> measured = calibrated;
    for (int kind : {5, 6, 33})
        for (int type = 21; type <= 24; ++type)
            measured.emplace(kind, type);
    offered = AvailableLeaves();
    for (const Leaf& leaf : measured)
        EXPECT_TRUE(offered.count(leaf)) << leaf.first << " " << leaf.second;
    ShowEveryLeaf({5, 6, 33});
}

// The steps of the backed and two-thickness models' step window, as the operator takes
// them: each step button once, then Calculate. True once Calculate is pressed.
bool WorkStepWindow(QWidget& frame, std::set<QPushButton*>& pressed) {
    for (QDialog* window : frame.findChildren<QDialog*>()) {
        if (!window->isVisible())
            continue;
        QPushButton* calculate = nullptr;
        std::vector<QPushButton*> steps;
        for (QPushButton* b : window->findChildren<QPushButton*>()) {
            if (b->text() == QStringLiteral("Calculate"))
                calculate = b;
            else if (b->text() != QStringLiteral("Cancel") && b->isEnabled())
                steps.push_back(b);
        }
        if (calculate == nullptr)
            continue;
        if (calculate->isEnabled()) {
            calculate->click();
            return true;
        }
        for (QPushButton* b : steps) {
            if (pressed.insert(b).second) {
                b->click();
                return false;
            }
        }
    }
    return false;
}

// The intermediate sets of the other two-port cases and of the one-port models: forward,
// reverse and de-embedded S-parameters, and each one-port model's raw measurements.
TEST_F(VudoChannelRefresh, EveryLeafOfTheOtherModelsShowsItsData) {
    FitFixture();
    Calibrate();
    // Forward, reverse and average, de-embedded.
    ASSERT_TRUE(Doc().ExecuteCommand(vudo_cmd::kCalculateFwdRevAvg));
    ASSERT_FALSE(Line().options.averageOnly);
    Line().corrections.deembed = 1;
    Measure(Standard::Sample);
    std::set<Leaf> offered = AvailableLeaves();
    for (int kind : {7, 34, 35})
        for (int type = 21; type <= 24; ++type)
            EXPECT_TRUE(offered.count({kind, type})) << kind << " " << type;
    ShowEveryLeaf({7, 34, 35});

    // The measurement pumps messages while its step window waits: one click per pump.
    std::set<QPushButton*> pressed;
    std::function<void()> operate = [&] {
        if (!WorkStepWindow(app->Frame(), pressed))
            ops.OnPump(operate);
    };
    const struct {
        int model;
        std::vector<Leaf> leaves;
    } models[] = {{SHORT_BACKED, {{10, 21}}},
                  {ARB_BACKED, {{11, 21}, {12, 24}}},
                  {TWO_THICKNESS, {{13, 21}, {14, 24}}}};
    for (const auto& m : models) {
        SCOPED_TRACE(m.model);
        Line().options.model = m.model;
        pressed.clear();
        ops.OnPump(operate);
        Put(Standard::Sample);
        ASSERT_TRUE(Doc().ExecuteCommand(vudo_cmd::kTriggerMeasurement));
        ASSERT_EQ(Line().options.measuredModel, m.model);
        offered = AvailableLeaves();
        std::set<int> kinds;
        for (const Leaf& leaf : m.leaves) {
            EXPECT_TRUE(offered.count(leaf)) << leaf.first << " " << leaf.second;
            kinds.insert(leaf.first);
        }
        ShowEveryLeaf(kinds);
    }
}

// Tr1 + MEM1(Tr1) and the mean of the chart follow the second measurement; the error band of
// the first is gone.
TEST_F(VudoChannelRefresh, MathTracesAndErrorBandsFollowANewMeasurement) {
    FitFixture();
    Calibrate();
    Measure(Standard::Sample);
    CNewTrace* data = Chart().GetTrace(0);
    ASSERT_EQ(data->GetYValues().size(), static_cast<std::size_t>(kPoints));
    ASSERT_TRUE(data->IsActive());
    TriggerChartItem(32879); // "Show Errors"
    ASSERT_TRUE(data->AreErrorsShown());
    RunChartDialog(32787, [](QDialog& d) {
        auto& memory = dynamic_cast<CMemoryTraceDialog&>(d);
        memory.NewButton()->click();
        memory.DisplayButton()->click();
    });
    ASSERT_EQ(Chart().GetTraceCount(), 2);
    const std::vector<double> first = data->GetYValues();
    RunChartDialog(32791, [](QDialog& d) {
        auto& math = dynamic_cast<CTraceMathDialog&>(d);
        math.LeftList()->setCurrentRow(0);     // Tr1
        math.OperatorList()->setCurrentRow(0); // +
        math.RightList()->setCurrentRow(0);    // MEM1(Tr1)
        math.EquationButton()->click();
        math.StatisticBox(0)->setChecked(true); // "Mean"
        math.StatisticsButton()->click();
    });
    ASSERT_EQ(Chart().GetTraceCount(), 4);
    CNewTrace* sum = Chart().GetTrace(2);
    CNewTrace* mean = Chart().GetTrace(3);
    ASSERT_EQ(sum->GetType(), CNewTrace::kTypeMath);
    ASSERT_EQ(mean->GetName(), "MEAN");
    for (std::size_t i = 0; i < first.size(); ++i)
        ASSERT_NEAR(sum->GetYValues()[i], 2 * first[i], 1e-9);
    ASSERT_TRUE(data->AreErrorsShown());

    Measure(Standard::Empty); // e' of air
    const std::vector<double> second = data->GetYValues();
    ASSERT_EQ(second.size(), first.size());
    EXPECT_NEAR(second[kPoints / 2], 1.0, 2e-3);
    EXPECT_FALSE(data->AreErrorsShown());
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_NEAR(sum->GetYValues()[i], second[i] + first[i], 1e-9);
        // The mean of Tr1, its memory and their sum.
        ASSERT_NEAR(mean->GetYValues()[i], (second[i] + first[i] + second[i] + first[i]) / 3, 1e-9);
    }
}

// Measure > "Retrieve Measurement..." > "Import..." reads a Touchstone file into a new
// channel, its S-parameters those of the file.
TEST_F(VudoChannelRefresh, ImportFromTheMeasureMenuMakesAChannelOfTheFile) {
    FitFixture();
    QAction* import = nullptr;
    for (QAction* top : app->Frame().menuBar()->actions()) {
        if (top->text() != QStringLiteral("Measure"))
            continue;
        for (QAction* a : top->menu()->actions()) {
            if (a->text() != QStringLiteral("Retrieve Measurement...") || a->menu() == nullptr)
                continue;
            emit a->menu()->aboutToShow();
            for (QAction* item : a->menu()->actions())
                if (item->text() == QStringLiteral("Import..."))
                    import = item;
        }
    }
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isEnabled());
    const std::filesystem::path file = dir / "slab.s2p";
    {
        std::ofstream out(file);
        out << "# GHz S RI R 50\n";
        for (int k = 0; k < 3; ++k)
            out << 3 + k << " 0.1 " << 0.01 * k << " 0.8 -0.3 0.8 -0.3 0.1 " << 0.01 * k << "\n";
    }
    profile->WriteInt("DontShowAgain", datafiles::kImportMessageId, 1);
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    files.Answer(file.string());
    std::set<int> channels;
    Doc().channels.ResetIterator();
    while (Doc().channels.MoveNext())
        channels.insert(Doc().channels.GetCurrentNumber());
    import->trigger();
    ASSERT_EQ(files.Requests().size(), 1u);
    EXPECT_EQ(files.Requests()[0].title, "Open Touchstone File");
    std::vector<int> added;
    Doc().channels.ResetIterator();
    while (Doc().channels.MoveNext())
        if (!channels.count(Doc().channels.GetCurrentNumber()))
            added.push_back(Doc().channels.GetCurrentNumber());
    ASSERT_EQ(added.size(), 1u);
    const CLine& imported = *Doc().channels.GetChannel(added[0]);
    ASSERT_EQ(imported.measured.s21.GetSize(), 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(imported.measured.s21[k].re, 0.8, 1e-12);
        EXPECT_NEAR(imported.measured.s21[k].im, -0.3, 1e-12);
        EXPECT_NEAR(imported.measured.s11[k].im, 0.01 * k, 1e-12);
        EXPECT_DOUBLE_EQ(imported.sweep.frequencyList[k], (3 + k) * 1e9);
    }
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Import SNP");
    // The Trace Data pane shows the imported points at once, without a click on the trace.
    frame::FramePanes* panes = frame::FramePanes::Of(app->Frame());
    ASSERT_NE(panes, nullptr);
    const tracedata::TraceDataTable& table = panes->TraceDataPane().Dialog().Table();
    ASSERT_EQ(table.RowCount(), 3);
}

// Measure > "Sample Thickness..." opens the calculator on the channel's sweep, its chart the
// suite's "Thickness" chart with the three curves.
TEST_F(VudoChannelRefresh, TheSampleThicknessCalculatorDrawsOnTheSuitesChart) {
    ASSERT_EQ(SetMeasurement(2e9, 8e9, 11), 0);
    QAction* entry = app->Frame().MenuAction(vudo_cmd::kSampleThickness);
    ASSERT_NE(entry, nullptr);
    int traces = -1;
    std::string title, start;
    expectModal = true;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        expectModal = false;
        auto* dialog = dynamic_cast<SampleLengthDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        start = dialog->start->text().toStdString() + " " +
                dialog->startUnit->currentText().toStdString();
        dialog->calculate->click();
        title = dialog->chart->Model().GetTitle();
        traces = dialog->chart->Model().GetTraceCount();
        dialog->accept();
    });
    entry->trigger();
    EXPECT_EQ(start, "2.000000 GHz");
    EXPECT_EQ(title, "Thickness");
    EXPECT_EQ(traces, 3);
}

// The reset document's trace is "Data", as the bus's GetTraceName says; "Show Errors" says
// what it does on the status bar.
TEST_F(VudoChannelRefresh, TheResetTraceIsDataAndShowErrorsHasItsPrompt) {
    DocumentAutomation automation(Doc());
    std::vector<au::Value> args = {au::Value::Long(1), au::Value::String("")};
    std::int32_t result = -1;
    ASSERT_EQ(automation.Invoke(23, args, result), au::kOk);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(args[1].s, "Tr 1  Data");
    QAction* showErrors = app->Frame().MenuAction(32879);
    ASSERT_NE(showErrors, nullptr);
    EXPECT_EQ(showErrors->statusTip(), QStringLiteral("Shows error band"));
}

} // namespace

// The probe window for real (offscreen): its menus, a measurement triggered from the Measure
// menu against the analyzer simulator's probe fixture over loopback that ends as the "Data"
// trace on the chart, the port pane, the report of that measurement read by pdftotext, and
// the calibration-module checks of the Help menu with the fixture's module.

#include "app/frame/FrameAutomation.h"
#include "app/frame/ui/FramePanes.h"
#include "app/tracedata/ui/ShowDataDlg.h"
#include "app/tracedata/ui/ShowDataPane.h"
#include "chart/marker/Marker.h"
#include "chart/marker/ui/MarkerDialog.h"
#include "chart/memory/ui/MemoryTraceDialog.h"
#include "chart/memory/ui/TraceMathDialog.h"
#include "chart/scale/ui/ScaleSheet.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewPlot.h"
#include "chart/view/NewView.h"
#include "chart/viewmenu/ChartCommandIds.h"
#include "instruments/core/ModuleClassIds.h"
#include "methods/probe/document/VovurChartFormats.h"
#include "methods/probe/document/VovurCommandIds.h"
#include "model/command/CommandHistory.h"
#include "model/containers/DataContainer.h"
#include "platform/operator/CallOperator.h"
#include "platform/ui/core/FileDialog.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vovur/MultipleMeasurementsDialog.h"
#include "programs/vovur/VovurApp.h"
#include "programs/vovur/VovurChartCommands.h"
#include "programs/vovur/VovurReport.h"
#include "programs/vovur/VovurResources.h"
#include "sim/vna/ProbeAperture.h"
#include "tests/app/frame/ui/AboutPicture.h"
#include "tests/app/frame/ui/ChooserOverWindow.h"
#include "tests/app/frame/ui/HandOverInWindow.h"
#include "tests/app/frame/ui/LimitPaneAt1024.h"
#include "tests/app/frame/ui/LimitPaneEdits.h"
#include "tests/app/frame/ui/PrintedPage.h"
#include "tests/app/frame/ui/RecentFilesInWindow.h"
#include "tests/app/frame/ui/ToolBarShot.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"
#include "tests/methods/probe/support/OlderSetupFile.h"
#include "tests/methods/probe/support/SimulatedModules.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDockWidget>
#include <QEventLoop>
#include <QScreen>
#include <QGuiApplication>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>
#include <QFileInfo>
#include <QTimer>
#include <QToolBar>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <sstream>

namespace {

velloran::sim::AnalyzerConfig ProbeAnalyzer() {
    velloran::sim::AnalyzerConfig c;
    c.identification = "Trekla,T4451A,SIM0001,1.0";
    c.probe.fitted = true;
    c.probe.probeType = 1;
    return c;
}

void Wait(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Right-clicks the view at a point and clicks the context menu's entry named by the path of
// texts (a submenu's text first), as the operator does.
void ChooseFromContextMenu(QWidget& view, QPoint at, std::vector<QString> path) {
    bool chosen = false;
    std::function<void(QMenu*, std::size_t)> click = [&](QMenu* menu, std::size_t depth) {
        ASSERT_NE(menu, nullptr);
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == path[depth])
                entry = a;
        ASSERT_NE(entry, nullptr) << path[depth].toStdString();
        ASSERT_TRUE(entry->isEnabled()) << path[depth].toStdString();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
        if (depth + 1 == path.size()) {
            chosen = true;
            return;
        }
        QMenu* sub = entry->menu();
        QTimer::singleShot(50, [&click, sub, depth] { click(sub, depth + 1); });
    };
    QTimer::singleShot(50, [&] {
        click(qobject_cast<QMenu*>(QApplication::activePopupWidget()), 0);
    });
    QTest::mouseClick(&view, Qt::RightButton, {}, at);
    EXPECT_TRUE(chosen) << path.back().toStdString();
}

class VovurWindow : public ::testing::Test {
protected:
    void SetUp() override {
        velloran::ui::test::QtApp();
        dir = std::filesystem::temp_directory_path() /
              ("vovur-window-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        store = std::make_unique<velloran::registry::Store>(dir / "registry.txt");
        profile = std::make_unique<velloran::ui::RegistryProfile>(
            velloran::registry::Profile("Corvane\\Velloran", vovur::kAppTitle, *store));
        profile->WriteInt("Preferences", "Offline", 1);
        app = std::make_unique<vovur::VovurApp>(*profile, *store);
        app->Document().SetDocumentsFolder(dir / "Documents");
        app->Show();
        EXPECT_TRUE(velloran::ui::test::WaitForIdleStep(*app)) << "the first idle step";
    }
    void TearDown() override {
        app.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Under(const std::string& line) {
        EXPECT_EQ(peer.analyzer([&](velloran::sim::Analyzer& a) {
            return velloran::sim::probeControl(a.config().probe, line);
        }),
                  "OK");
    }
    // The document on the simulator, calibrated with air, short and water at 25 C.
    void ConnectAndCalibrate() {
        Connect();
        Calibrate();
    }
    // The active channel calibrated with air, short and water at 25 C.
    void Calibrate() {
        CProbe& probe = *app->Document().Active();
        probe.m_nCalType = 1;
        probe.m_dWaterTemp = 25.0;
        Under("probe air");
        ASSERT_TRUE(probe.CalibrateStandard1());
        Under("probe short");
        ASSERT_TRUE(probe.CalibrateStandard2());
        Under("probe water 25");
        ASSERT_TRUE(probe.CalibrateStandard3());
    }
    void Connect() {
        CVovurDoc& doc = app->Document();
        doc.SetInstrumentFactory([this](const std::string&) {
            peer.meas->AddRef();
            return static_cast<IMeas*>(peer.meas);
        });
        doc.instrumentClsid = std::string(velloran::instruments::kTrekmodClsid);
        doc.cardClsid = kVisaCardClsid;
        doc.instrumentAddress = peer.address;
        ASSERT_TRUE(doc.ConnectInstrument());
        CProbe& probe = *doc.Active();
        probe.SetStartFrequency(300e6);
        probe.SetStopFrequency(3e9);
        probe.SetNumPoints(11);
        probe.BuildFrequencyList();
        doc.SetupInstrumentAfterConnect(doc.GetInstrumentId());
    }

    trektest::TrekmodPeer peer{ProbeAnalyzer(), false};
    std::filesystem::path dir;
    std::unique_ptr<velloran::registry::Store> store;
    std::unique_ptr<velloran::ui::RegistryProfile> profile;
    std::unique_ptr<vovur::VovurApp> app;
};

// At the first start's width of 1024 pixels the whole tool bar shows, in small pictures.
TEST_F(VovurWindow, AFileASecondStartHandsOverAsksTheSaveQuestionAsOpenDoes) {
    handoverwindow::ExpectHandOverAsksAsOpen(*app, QString::fromUtf8(VOVUR_PROGRAM), dir, ".prb");
}

TEST_F(VovurWindow, RecentFilesStayWithinTheScreenAndLeaveTheListOnlyWhenTheyCannotBeOpened) {
    const std::string existing = (dir / recentwindow::LongFileName(".prb")).string();
    const std::string current = (dir / "current.prb").string();
    ASSERT_TRUE(app->App().DoSave(existing));
    ASSERT_TRUE(app->App().DoSave(current));
    recentwindow::ExpectRecentFileEntries(app->App(), app->Frame(),
                                          *app->Frame().menuBar()->actions().at(0)->menu(),
                                          existing, current, (dir / "missing.prb").string());
}

TEST_F(VovurWindow, TheWholeToolBarShowsAt1024InPictures) {
    frametest::ExpectWholeToolBarAt1024(app->Frame());
}

TEST_F(VovurWindow, TheLimitPaneShowsWholeAt1024) {
    frametest::ExpectLimitPaneWholeAt1024(app->Frame(), app->Panes());
}

// The "Limit Test" pane the View menu shows holds the editor over this window's chart.
TEST_F(VovurWindow, TheLimitTestPaneEditsTheActiveChartsLines) {
    frametest::ExpectLimitPaneEditsTheActiveChart(app->Panes(), app->View(), dir, "e'");
}

// "Select Instrument..." asks over the main window, the module last connected and the
// document's address preselected; Cancel leaves the document without an analyzer.
TEST_F(VovurWindow, SelectInstrumentAsksOverTheMainWindow) {
    const std::string address = "TCPIP0::10.0.0.7::5025::SOCKET";
    const std::string module = frametest::StoreTwoModules(*store, address);
    app->Document().instrumentAddress = address;
    QAction* select = app->Frame().MenuAction(vovur::id::kSelectInstrument);
    ASSERT_NE(select, nullptr);
    frametest::ExpectChooserOverWindow(*select, app->Frame(), module, address);
    EXPECT_EQ(app->Document().instrument, nullptr);
}

TEST_F(VovurWindow, TheMenusOfTheProbeApplication) {
    EXPECT_EQ(app->Frame().windowTitle().toStdString(), "Corvane Velloran (Coaxial Vovur Method)");
    struct Entry {
        velloran::ui::CommandId id;
        const char* text;
    };
    for (const Entry& e : {Entry{vovur::id::kTriggerMeasurement, "Trigger Measurement..."},
                           Entry{vovur::id::kMultipleMeasurements, "Multiple Measurements..."},
                           Entry{vovur::id::kPerformCal, "Perform Cal..."},
                           Entry{vovur::id::kSetFrequency, "Set Frequency..."},
                           Entry{vovur::id::kSelectPort, "Select Port..."},
                           Entry{vovur::id::kIncludeSensitivity, "Include Sensitivity Data"},
                           Entry{vovur::id::kUploadDirectivity, "Directivity..."}}) {
        QAction* action = app->Frame().MenuAction(e.id);
        ASSERT_NE(action, nullptr) << e.text;
        EXPECT_EQ(action->text().section(QChar('\t'), 0, 0).toStdString(), e.text);
    }
}

TEST_F(VovurWindow, TheProbeDialogsOpenFromTheirMenuEntries) {
    struct Entry {
        velloran::ui::CommandId id;
        const char* title;
    };
    for (const Entry& e : {Entry{vovur::id::kConfigureCal, "Calibration - Channel 1"},
                           Entry{vovur::id::kSetFrequency, "Calibration - Channel 1"},
                           Entry{vovur::id::kMultipleMeasurements, "Multiple Measurements"}}) {
        std::string title;
        velloran::ui::test::WhenModal([&](QWidget* modal) {
            title = modal->windowTitle().toStdString();
            modal->close();
        });
        app->Frame().RunCommand(e.id);
        EXPECT_EQ(title, e.title) << e.id;
    }
}

TEST_F(VovurWindow, AMeasurementFromTheMenuEndsOnTheChart) {
    ConnectAndCalibrate();
    Under("probe epsilon 20,-2");
    QAction* trigger = app->Frame().MenuAction(vovur::id::kTriggerMeasurement);
    ASSERT_NE(trigger, nullptr);
    trigger->trigger();
    Wait(100);
    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    CNewTrace* data = nullptr;
    for (int t = 0; t < chart->GetTraceCount(); ++t)
        if (chart->GetTrace(t)->GetName() == "Data")
            data = chart->GetTrace(t);
    ASSERT_NE(data, nullptr);
    const CDataContainer* c = data->GetDataContainer();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->valid);
    std::vector<double> f, x, y;
    ASSERT_TRUE(c->GetPlotData(1, f, x, y));
    ASSERT_EQ(y.size(), 11u);
    for (double e : y)
        EXPECT_NEAR(e, 20.0, 20.0 * 1e-3);
    EXPECT_EQ(f.front(), 300e6);
    // Nothing of the reset document's 101-point placeholder stays beside the 11 points.
    EXPECT_EQ(c->GetData(CDataContainer::kPermeabilityKey), nullptr);
    // The port pane.
    app->UpdateStatusPanes();
    bool portShown = false;
    for (QLabel* label : app->Frame().statusBar()->findChildren<QLabel*>())
        portShown = portShown || label->text() == " Port 1 ";
    EXPECT_TRUE(portShown);

    // The report of it, as pdftotext reads it. The channel keeps "the analyzer's own" power
    // and bandwidth while the analyzer runs at -10 dBm and 300 Hz: the report prints those.
    CProbe& probe = *app->Document().Active();
    probe.m_dPower = -100.0;
    probe.m_dIfBandwidth = -1.0;
    peer.analyzer([](velloran::sim::Analyzer& a) {
        a.state().power = -10;
        a.state().ifBandwidth = 300;
        return 0;
    });
    const std::string pdf = (dir / "report.pdf").string();
    std::string why;
    ASSERT_TRUE(vovur::WriteProbeReport(app->Document(), pdf, why)) << why;
    const std::string command = "pdftotext -layout '" + pdf + "' -";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe))
        text += buffer;
    EXPECT_EQ(pclose(pipe), 0);
    for (const char* row :
         {"Vovur Option", "High temperature", "Calibration Standard 3", "25.0C water",
          "Number of Points", "Trekla,T4451A,SIM0001,1.0", "300.00 MHz ~ 3.00 GHz",
          "-10.00 dBm", "300 Hz"})
        EXPECT_NE(text.find(row), std::string::npos) << row << "\n" << text;
    EXPECT_EQ(text.find("-100.00 dBm"), std::string::npos) << text;
    EXPECT_EQ(text.find("-1 Hz"), std::string::npos) << text;
}

// The "Chart" menu before and after a measurement, its format and "New Trace" entries run
// from the menu, "Format All" from the trace menu, and the trace-data table's columns.
TEST_F(VovurWindow, TheChartMenusOfferThePermittivityFormatsOfTheActiveTrace) {
    velloran::ui::MainFrame& frame = app->Frame();
    auto state = [&](velloran::ui::CommandId id) {
        frame.UpdateAll();
        QAction* action = frame.MenuAction(id);
        EXPECT_NE(action, nullptr) << id;
        return action == nullptr ? std::string("missing")
                                 : std::string(action->isVisible() ? "shown" : "hidden") +
                                       (action->isEnabled() ? " enabled" : " disabled") +
                                       (action->isChecked() ? " checked" : "");
    };
    vovur::VovurChartCommands& commands = *app->ChartHost().ProbeCommands(app->View(), frame);
    // The reset chart's "Data" trace shows the placeholder of the results: the e' entry is
    // checked. Without a trace (deleted through the trace menu) the four e entries are there,
    // all disabled; no S-parameter or permeability entry.
    EXPECT_EQ(state(32942), "shown enabled checked");
    ASSERT_TRUE(commands.RunContextCommand(chartmenu::kTraceDelete, 0));
    ASSERT_EQ(app->View().GetActivePlot()->GetTraceCount(), 0);
    EXPECT_EQ(state(32942), "shown disabled");
    EXPECT_EQ(state(32945), "shown disabled");
    EXPECT_EQ(state(33002), "hidden disabled");
    EXPECT_EQ(frame.MenuAction(32956), nullptr); // the transmission line's u'
    // The trace menu's Undo brings the trace back.
    ASSERT_TRUE(commands.RunContextCommand(33066, 0));
    ASSERT_EQ(app->View().GetActivePlot()->GetTraceCount(), 1);
    // The chart menu's "New Trace" is greyed before the first measurement.
    app->View().Compose();
    const PixelRect grid = app->View().GetActivePlotView()->GetGridRect();
    std::vector<std::string> newTrace;
    QTimer::singleShot(50, [&newTrace] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions())
            if (action->text() == QStringLiteral("New Trace") && action->menu() != nullptr)
                for (QAction* entry : action->menu()->actions())
                    if (!entry->isSeparator())
                        newTrace.push_back(entry->text().toStdString() +
                                           (entry->isEnabled() ? " enabled" : " greyed"));
        menu->close();
    });
    QTest::mouseClick(&app->View(), Qt::RightButton, {},
                      QPoint((grid.left + grid.right) / 2, grid.top + 20));
    EXPECT_EQ(newTrace, (std::vector<std::string>{
                            "&\u03b5' greyed", "&\u03b5'' greyed", "&Loss Tangent \u03b5 greyed",
                            "&Cole - Cole \u03b5 greyed", "Measurements... enabled"}));

    ConnectAndCalibrate();
    Under("probe epsilon 20,-2");
    frame.RunCommand(vovur::id::kTriggerMeasurement);
    Wait(100);
    EXPECT_EQ(state(32942), "shown enabled checked");
    EXPECT_EQ(state(32943), "shown enabled");
    EXPECT_EQ(state(33010), "hidden disabled");
    // e'' from the menu, then a loss-tangent trace through "New Trace".
    ASSERT_TRUE(frame.RunCommand(32943));
    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetActiveTrace()->GetPlotFormat(), 2);
    EXPECT_EQ(state(32943), "shown enabled checked");
    const int before = chart->GetTraceCount();
    ASSERT_TRUE(frame.RunCommand(32936));
    ASSERT_EQ(chart->GetTraceCount(), before + 1);
    EXPECT_EQ(chart->GetActiveTrace()->GetPlotFormat(), 3);
    // "Format All" e'' of the trace menu sets every permittivity trace of the chart.
    ASSERT_TRUE(commands.RunContextCommand(32992, 0));
    for (int t = 0; t < chart->GetTraceCount(); ++t)
        EXPECT_EQ(chart->GetTrace(t)->GetPlotFormat(), 2) << t;

    // Every box of the trace-data table is ticked; the u boxes add no column.
    frame::FramePanes* panes = frame::FramePanes::Of(frame);
    ASSERT_NE(panes, nullptr);
    panes->RefreshTraceData(true);
    const tracedata::TraceDataTable& table = panes->TraceDataPane().Dialog().Table();
    std::vector<std::string> titles;
    for (const tracedata::ColumnSpec& c : table.Columns())
        titles.push_back(c.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"Frequency(Hz)", "\u03b5'", "\u03b5''",
                                                "Loss Tan \u03b5"}));
    EXPECT_EQ(table.RowCount(), 11);
}

// The "Chart" menu's document commands open their dialogs over the main window and act on the
// active chart; what the memory, trace-math and marker dialogs do is undone from the menu.
// The chart menu's "Scale..." and scale coupling are the framework's, not the probe's formats.
TEST_F(VovurWindow, TheChartMenusDialogsWorkOnTheActiveChart) {
    ConnectAndCalibrate();
    Under("probe epsilon 20,-2");
    velloran::ui::MainFrame& frame = app->Frame();
    frame.RunCommand(vovur::id::kTriggerMeasurement);
    Wait(100);
    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    CNewTrace* data = chart->GetActiveTrace();
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->GetPlotFormat(), 1);
    const std::vector<double> measured = data->GetYValues();
    ASSERT_EQ(measured.size(), 11u);
    auto entry = [&](velloran::ui::CommandId id) {
        frame.UpdateAll();
        QAction* action = frame.MenuAction(id);
        EXPECT_NE(action, nullptr) << id;
        EXPECT_TRUE(action != nullptr && action->isEnabled()) << id;
        return action;
    };
    struct Seen {
        std::string title;
        QWidget* parent = nullptr;
    };
    auto when = [](Seen& seen, std::function<void(QWidget*)> act) {
        velloran::ui::test::WhenModal([&seen, act](QWidget* modal) {
            seen = {modal->windowTitle().toStdString(), modal->parentWidget()};
            act(modal);
        });
    };
    auto ok = [](QWidget* modal) {
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    };

    // Set Scale...: the limits typed on the vertical page become the trace's scale.
    Seen scale;
    when(scale, [&](QWidget* modal) {
        auto* sheet = dynamic_cast<CScaleSheet*>(modal);
        ASSERT_NE(sheet, nullptr);
        sheet->Pages()->setCurrentIndex(1);
        sheet->Vertical()->MinimumEdit()->setText(QStringLiteral("12.5"));
        sheet->Vertical()->MaximumEdit()->setText(QStringLiteral("27.5"));
        ok(modal);
    });
    entry(chartmenu::kSetScaleMenu)->trigger();
    EXPECT_EQ(scale.title, "Scale");
    EXPECT_EQ(scale.parent, &frame);
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMin, 12.5);
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMax, 27.5);
    // "Autoscale " fits the scale around the measured 20 again.
    entry(chartmenu::kAutoscaleMenu)->trigger();
    EXPECT_LT(chart->GetScale()->yMin, 20.0 * (1 - 1e-3));
    EXPECT_GT(chart->GetScale()->yMax, 20.0 * (1 + 1e-3));
    EXPECT_NE(chart->GetScale()->yMin, 12.5);

    // Data->Memory...: "New" keeps the data as a memory and "Display" shows it on the chart,
    // each an undoable step.
    const int traces = chart->GetTraceCount();
    Seen memory;
    when(memory, [&](QWidget* modal) {
        auto* dialog = dynamic_cast<CMemoryTraceDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->NewButton()->click();
        dialog->DisplayButton()->click();
        ok(modal);
    });
    entry(chartmenu::kDataToMemoryMenu)->trigger();
    EXPECT_EQ(memory.title, "Data To Memory");
    EXPECT_EQ(memory.parent, &frame);
    ASSERT_EQ(chart->GetTraceCount(), traces + 1);
    const CNewTrace* copy = chart->GetTrace(traces);
    EXPECT_EQ(copy->GetType(), CNewTrace::kTypeMemory);
    EXPECT_EQ(copy->GetName(), "MEM1(Tr1)");
    EXPECT_EQ(copy->GetYValues(), measured);

    // Trace Math...: the mean of the data and its memory is the data itself.
    Seen math;
    when(math, [&](QWidget* modal) {
        auto* dialog = dynamic_cast<CTraceMathDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->StatisticBox(0)->setChecked(true);
        dialog->StatisticsButton()->click();
        ok(modal);
    });
    entry(chartmenu::kTraceMathMenu)->trigger();
    EXPECT_EQ(math.title, "Trace Math");
    ASSERT_EQ(chart->GetTraceCount(), traces + 2);
    const CNewTrace* mean = chart->GetTrace(traces + 1);
    EXPECT_EQ(mean->GetType(), CNewTrace::kTypeMath);
    ASSERT_EQ(mean->GetYValues().size(), measured.size());
    for (std::size_t i = 0; i < measured.size(); ++i)
        EXPECT_NEAR(mean->GetYValues()[i], measured[i], 1e-12 * std::abs(measured[i])) << i;

    // Marker...: "On" turns the first marker of the active trace on.
    CNewTrace* target = chart->GetActiveTrace();
    ASSERT_NE(target, nullptr);
    Seen marker;
    when(marker, [&](QWidget* modal) {
        auto* dialog = dynamic_cast<CMarkerDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->OnBox()->click();
        ok(modal);
    });
    entry(chartmenu::kMarkerMenu)->trigger();
    EXPECT_EQ(marker.title, "Marker");
    const CMarker* on = target->PeekMarker(1);
    ASSERT_NE(on, nullptr);
    EXPECT_TRUE(on->IsOn());
    EXPECT_EQ(GetCommandHistory().GetUndoName(), "Marker On");

    // The Chart menu's Undo takes them back, newest first.
    entry(chartmenu::kUndo)->trigger();
    EXPECT_FALSE(target->PeekMarker(1)->IsOn());
    entry(chartmenu::kUndo)->trigger();
    EXPECT_EQ(chart->GetTraceCount(), traces + 1);
    entry(chartmenu::kUndo)->trigger();
    EXPECT_EQ(chart->GetTraceCount(), traces);

    // The chart menu: "Scale..." opens the sheet, "Scale Coupling" "All" couples the chart;
    // neither touches the e' trace's format.
    app->View().Compose();
    const PixelRect grid = app->View().GetActivePlotView()->GetGridRect();
    const QPoint inGrid((grid.left + grid.right) / 2, grid.top + 20);
    Seen contextScale;
    when(contextScale, [](QWidget* modal) { modal->close(); });
    ChooseFromContextMenu(app->View(), inGrid, {QStringLiteral("Scale...")});
    Wait(50);
    EXPECT_EQ(contextScale.title, "Scale");
    ChooseFromContextMenu(app->View(), inGrid,
                          {QStringLiteral("Scale Coupling"), QStringLiteral("All")});
    EXPECT_EQ(chart->GetScaleCoupling(), 2);
    EXPECT_EQ(data->GetPlotFormat(), 1);
    Seen contextMath;
    when(contextMath, [](QWidget* modal) { modal->close(); });
    ChooseFromContextMenu(app->View(), inGrid, {QStringLiteral("Trace Math...")});
    Wait(50);
    EXPECT_EQ(contextMath.title, "Trace Math");
    EXPECT_EQ(contextMath.parent, &frame);
}

// "Save Data File..." to a .csv opens the save options: the results scope is "e" and takes no
// displayed format; the chosen format and unit shape the file, and are kept for next time.
TEST_F(VovurWindow, TheCsvSaveOptionsShapeTheFile) {
    ConnectAndCalibrate();
    Under("probe epsilon 20,-2");
    app->Frame().RunCommand(vovur::id::kTriggerMeasurement);
    Wait(100);
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    const std::filesystem::path path = dir / "results.csv";
    files.Answer(path.string());
    std::string scopeText;
    bool displayedEnabled = true;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        scopeText = modal->findChild<QRadioButton*>(QStringLiteral("scope0"))->text().toStdString();
        displayedEnabled = modal->findChild<QRadioButton*>(QStringLiteral("format2"))->isEnabled();
        modal->findChild<QRadioButton*>(QStringLiteral("format1"))->click();
        modal->findChild<QComboBox*>(QStringLiteral("unit"))->setCurrentText(QStringLiteral("GHz"));
        modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    });
    app->Frame().RunCommand(vovur::id::kSaveDataFile);
    EXPECT_EQ(scopeText, "e");
    EXPECT_FALSE(displayedEnabled);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // The column line of the loss-tangent form, and 0.3 GHz as the first row's frequency.
    EXPECT_NE(text.str().find("frequency(GHz),e',e''/e'\r\n"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("         0.3000,"), std::string::npos) << text.str();
    EXPECT_EQ(profile->GetInt("Preferences", "DataFormat", -1), 1);
    EXPECT_EQ(profile->GetInt("Preferences", "DataScope", -1), 0);
}

// A measurement of a slim-form probe, written by the test as a one-port Touchstone file and
// imported from the Measure menu, is solved in a copy of the active channel: its probe type and
// model give the Debye liquid's closed form again, and the chart spans the file's frequencies.
TEST_F(VovurWindow, AnImportIsSolvedAsTheActiveChannelSolvesItsMeasurement) {
    peer.analyzer([](velloran::sim::Analyzer& a) {
        a.config().probe.probeType = 2;
        return 0;
    });
    Connect();
    CProbe& probe = *app->Document().Active();
    probe.SetProbeType(2);
    ASSERT_NO_FATAL_FAILURE(Calibrate());
    Under("probe debye 40,5,2e-11");
    app->Frame().RunCommand(vovur::id::kTriggerMeasurement);
    velloran::ui::test::WaitUntil([&] { return probe.m_sampleMeas.GetSize() == 11; });
    ASSERT_EQ(probe.m_sampleMeas.GetSize(), 11);
    const std::filesystem::path file = dir / "liquid.s1p";
    {
        std::ofstream out(file);
        out << "# Hz S RI R 50\n";
        char line[200];
        for (int i = 0; i < 11; ++i) {
            std::snprintf(line, sizeof line, "%.17g %.17g %.17g\n", probe.m_freqs[i],
                          probe.m_sampleMeas[i].re, probe.m_sampleMeas[i].im);
            out << line;
        }
    }
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    files.Answer(file.string());
    velloran::ui::test::WhenModal([](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Ok)->click();
    });
    app->Frame().RunCommand(vovur::id::kImport);
    velloran::ui::test::WaitUntil([&] { return app->Document().channels.GetChannelCount() == 2; });
    ASSERT_EQ(app->Document().channels.GetChannelCount(), 2);
    const CProbe& imported = *app->Document().channels.GetChannel(2);
    EXPECT_EQ(imported.m_nProbeType, 2);
    ASSERT_EQ(imported.m_result.GetSize(), 11);
    for (int i = 0; i < 11; ++i) {
        const double f = imported.m_freqs[i];
        const std::complex<double> debye =
            5.0 + 35.0 / std::complex<double>(1.0, 2.0 * M_PI * f * 2e-11);
        const std::complex<double> got(imported.m_result[i].re, -imported.m_result[i].im);
        EXPECT_LT(std::abs(got - debye) / std::abs(debye), 1e-4) << f;
    }
    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    double top = 0, bottom = 0;
    chart->GetXRange(top, bottom);
    EXPECT_LE(top, 3e9 * 1.01);
    EXPECT_GE(bottom, 300e6 * 0.99);
}

// "Open Data File..." tells that the data trace goes into a new channel, with a check box that
// keeps the note away from then on.
TEST_F(VovurWindow, TheOpenDataFileNoteCanBeTurnedOff) {
    const std::filesystem::path file = dir / "oil.prn";
    {
        std::ofstream out(file);
        out << "frequency\te'\te''\r\n1000000000\t3.5\t0.1\r\n2000000000\t3.4\t0.1\r\n";
    }
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    std::string shown;
    const auto open = [&] {
        files.Answer(file.string());
        shown.clear();
        velloran::ui::test::WhenModal(
            [&](QWidget* modal) {
                if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                    shown = box->text().toStdString();
                    if (QCheckBox* off = box->checkBox())
                        off->setChecked(true);
                    box->button(QMessageBox::Ok)->click();
                }
            },
            50);
        const int before = app->Document().channels.GetChannelCount();
        app->Frame().RunCommand(vovur::id::kOpenDataFile);
        velloran::ui::test::WaitUntil(
            [&] { return app->Document().channels.GetChannelCount() > before; });
    };
    open();
    EXPECT_EQ(shown, "The data trace will be created in a new channel.");
    EXPECT_EQ(app->Document().channels.GetChannelCount(), 2);
    open();
    EXPECT_EQ(shown, "");
    EXPECT_EQ(app->Document().channels.GetChannelCount(), 3);
}

// The Multiple Measurements boxes take what is typed within their ranges and are emptied by
// a value outside them (a count of 0 or 10000, an interval of 10000), not clamped to the range.
TEST_F(VovurWindow, TheMultipleMeasurementsBoxesRefuseValuesOutsideTheirRanges) {
    vovur::MultipleMeasurementsDialog dialog(app->Document(), &app->Frame());
    dialog.show();
    const struct {
        QSpinBox* box;
        const char* typed;
        const char* shown;
    } cases[] = {
        {dialog.Count(), "250", "250"},  {dialog.Count(), "0", ""},
        {dialog.Count(), "10000", ""},   {dialog.Count(), "9999", "9999"},
        {dialog.Interval(), "0", "0"},   {dialog.Interval(), "10000", ""},
        {dialog.Interval(), "30", "30"},
    };
    for (const auto& c : cases) {
        c.box->selectAll();
        QTest::keyClick(c.box, Qt::Key_Delete);
        QTest::keyClicks(c.box, QString::fromLatin1(c.typed));
        EXPECT_EQ(c.box->text().toStdString(), c.shown) << c.typed;
    }
    dialog.Interval()->selectAll();
    QTest::keyClicks(dialog.Interval(), QStringLiteral("10000"));
    // Nothing starts without a number in each box.
    dialog.StartButton()->click();
    EXPECT_FALSE(dialog.StopButton()->isEnabled());
    dialog.reject();
}

// Python's csv module reads the file; each row comes back as its fields, stripped.
std::vector<std::vector<std::string>> CsvRows(const std::filesystem::path& file) {
    const std::string command = "python3 -c \"import csv,sys\n"
                                "with open(sys.argv[1], newline='') as f:\n"
                                "    for row in csv.reader(f):\n"
                                "        print('|'.join(x.strip() for x in row))\" '" +
                                file.string() + "'";
    std::vector<std::vector<std::string>> rows;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return rows;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe)) {
        std::string text = line;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        std::vector<std::string> cells;
        std::stringstream in(text);
        std::string cell;
        while (std::getline(in, cell, '|'))
            cells.push_back(cell);
        rows.push_back(cells);
    }
    EXPECT_EQ(pclose(pipe), 0);
    return rows;
}

// The rows after the column line that begins with "frequency(".
std::vector<std::vector<std::string>> TableOf(const std::vector<std::vector<std::string>>& rows,
                                              std::vector<std::string>& columns) {
    std::vector<std::vector<std::string>> table;
    bool inside = false;
    for (const auto& row : rows) {
        if (!inside && !row.empty() && row[0].rfind("frequency(", 0) == 0) {
            columns = row;
            inside = true;
        } else if (inside) {
            if (row.empty() || row[0].empty())
                break;
            table.push_back(row);
        }
    }
    return table;
}

// "Save Data File..." to a .csv with the trace scopes chosen in the save options: the
// selected trace alone as displayed, then every displayed trace in real and imaginary form,
// each under the probe's channel header, with the simulator's e = 20 - 2j in the cells.
TEST_F(VovurWindow, TheCsvTraceScopesWriteTheChartsTraces) {
    ConnectAndCalibrate();
    Under("probe epsilon 20,-2");
    velloran::ui::MainFrame& frame = app->Frame();
    frame.RunCommand(vovur::id::kTriggerMeasurement);
    Wait(100);
    ASSERT_TRUE(frame.RunCommand(32936)); // a loss-tangent trace, now the active one
    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(chart->GetTraceCount(), 2);
    const CNewTrace* data = chart->GetTrace(0);
    const CNewTrace* loss = chart->GetActiveTrace();
    ASSERT_EQ(loss->GetPlotFormat(), 3);
    auto label = [](const CNewTrace* t) {
        return "Tr" + std::to_string(t->GetNumber()) + "  " + t->GetName();
    };

    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    struct Case {
        int scope;
        int format;
        const char* unit;
    };
    for (const Case& c : {Case{1, 2, "MHz"}, Case{2, 0, "GHz"}}) {
        SCOPED_TRACE(c.scope);
        const std::filesystem::path path = dir / ("scope" + std::to_string(c.scope) + ".csv");
        files.Answer(path.string());
        bool displayedEnabled = false;
        velloran::ui::test::WhenModal([&](QWidget* modal) {
            modal->findChild<QRadioButton*>(QStringLiteral("scope%1").arg(c.scope))->click();
            auto* format =
                modal->findChild<QRadioButton*>(QStringLiteral("format%1").arg(c.format));
            displayedEnabled =
                modal->findChild<QRadioButton*>(QStringLiteral("format2"))->isEnabled();
            format->click();
            modal->findChild<QComboBox*>(QStringLiteral("unit"))
                ->setCurrentText(QString::fromLatin1(c.unit));
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
        frame.RunCommand(vovur::id::kSaveDataFile);
        EXPECT_TRUE(displayedEnabled); // the trace scopes take the displayed format
        EXPECT_EQ(profile->GetInt("Preferences", "DataScope", -1), c.scope);
        EXPECT_EQ(profile->GetInt("Preferences", "DataFormat", -1), c.format);
        const auto rows = CsvRows(path);
        ASSERT_GT(rows.size(), 12u);
        EXPECT_EQ(rows[3], (std::vector<std::string>{"Ch 1"}));
        EXPECT_EQ(rows[5], (std::vector<std::string>{"Vovur:", "High temperature"}));
        EXPECT_EQ(rows[8], (std::vector<std::string>{"Std3:", "25.0C water"}));
        std::vector<std::string> columns;
        const auto table = TableOf(rows, columns);
        ASSERT_EQ(table.size(), 11u);
        EXPECT_DOUBLE_EQ(std::stod(table[0][0]), c.scope == 1 ? 300.0 : 0.3);
        EXPECT_DOUBLE_EQ(std::stod(table[10][0]), c.scope == 1 ? 3000.0 : 3.0);
        if (c.scope == 1) {
            // The loss tangent as the chart shows it: 2 / 20.
            EXPECT_EQ(columns,
                      (std::vector<std::string>{"frequency(MHz)", label(loss) + "(e''/e')"}));
            for (const auto& row : table) {
                ASSERT_EQ(row.size(), 2u);
                EXPECT_NEAR(std::stod(row[1]), 0.1, 0.1 * 2e-3);
            }
        } else {
            EXPECT_EQ(columns, (std::vector<std::string>{"frequency(GHz)", label(data) + "(e')",
                                                         "(e'')", label(loss) + "(e')", "(e'')"}));
            for (const auto& row : table) {
                ASSERT_EQ(row.size(), 5u);
                for (std::size_t k : {1u, 3u})
                    EXPECT_NEAR(std::stod(row[k]), 20.0, 20.0 * 1e-3);
                for (std::size_t k : {2u, 4u})
                    EXPECT_NEAR(std::stod(row[k]), 2.0, 20.0 * 1e-3);
            }
        }
    }
}

// An older probe file (".tst") opened from "&Open Setup File..." shows its result slots on the
// chart: the "Data" trace named after slot 0's label and the shown memory slots, each drawing
// its slot's values.
TEST_F(VovurWindow, AnOlderSetupFileOpensWithItsResultSlotsOnTheChart) {
    CProbe& written = *app->Document().Active();
    written.SetStartFrequency(1e9);
    written.SetStopFrequency(3e9);
    written.SetNumPoints(3);
    written.BuildFrequencyList();
    const std::vector<std::uint8_t> bytes = probetest::OlderFile("QRVPravoE3", written, false,
                                                                 {{{"< Water", true, true, 10},
                                                                   {"", false, false, 0},
                                                                   {"", true, true, 30},
                                                                   {"< Oil", true, false, 40}}});
    const std::filesystem::path path = dir / "older.tst";
    {
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    files.Answer(path.string());
    ASSERT_TRUE(app->Frame().RunCommand(velloran::ui::kFileOpen));
    Wait(50);
    CNewView& view = app->View();
    ASSERT_EQ(view.GetPlotCount(), 1);
    CPlotModel* chart = view.GetActivePlot();
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->GetTitle(), "Old title");
    ASSERT_EQ(chart->GetTraceCount(), 2);
    const CNewTrace* data = chart->GetTrace(0);
    EXPECT_EQ(data->GetName(), "Water");
    EXPECT_EQ(chart->GetTrace(1)->GetName(), "MEM2(Tr" + std::to_string(data->GetNumber()) + ")");
    const double tags[] = {10, 30};
    for (int t = 0; t < 2; ++t) {
        const CNewTrace* trace = chart->GetTrace(t);
        EXPECT_EQ(trace->GetPlotFormat(), 1) << t;
        ASSERT_EQ(trace->GetYValues().size(), 3u) << t;
        for (int i = 0; i < 3; ++i)
            EXPECT_DOUBLE_EQ(trace->GetYValues()[static_cast<std::size_t>(i)],
                             probetest::Tagged(tags[t], i).re)
                << t;
    }
}

// "Channels..." of the Calibration menu opens the Channels dialog on the probe channels: a
// copy of the calibrated channel becomes the active second channel with its "Data" trace, and
// Delete takes it out again, each through the command history.
TEST_F(VovurWindow, TheChannelsDialogWorksOnTheProbeChannels) {
    ConnectAndCalibrate();
    CVovurDoc& doc = app->Document();
    doc.Active()->SetDescription("Probe A");
    std::vector<std::string> captions;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        captions.push_back(modal->windowTitle().toStdString());
        modal->findChild<QPushButton*>(QStringLiteral("copyButton"))->click();
        captions.push_back(modal->windowTitle().toStdString());
        modal->close();
    });
    app->Frame().RunCommand(vovur::id::kChannels);
    EXPECT_EQ(captions, (std::vector<std::string>{"Channels - Active Channel 1",
                                                  "Channels - Active Channel 2"}));
    ASSERT_EQ(doc.channels.GetChannelCount(), 2);
    const CProbe* copy = doc.channels.GetChannel(2);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDescription(), "Copy of Ch1");
    EXPECT_EQ(copy->m_nCalType, 1); // the settings came along
    EXPECT_EQ(copy->m_dWaterTemp, 25.0);
    EXPECT_EQ(doc.channels.GetActiveChannelNumber(), 2);
    bool dataTraceOfCopy = false;
    CPlotModel* chart = app->View().GetActivePlot();
    for (int t = 0; t < chart->GetTraceCount(); ++t) {
        const CDataContainer* c = chart->GetTrace(t)->GetDataContainer();
        dataTraceOfCopy = dataTraceOfCopy || (c != nullptr && c->id.setupId == 2);
    }
    EXPECT_TRUE(dataTraceOfCopy);

    velloran::ui::test::WhenModal([&](QWidget* modal) {
        // The warning before the delete, answered OK.
        velloran::ui::test::WhenModal([](QWidget* question) {
            auto* box = qobject_cast<QMessageBox*>(question);
            ASSERT_NE(box, nullptr);
            box->button(QMessageBox::Ok)->click();
        });
        modal->findChild<QPushButton*>(QStringLiteral("deleteButton"))->click();
        modal->close();
    });
    app->Frame().RunCommand(vovur::id::kChannels);
    EXPECT_EQ(doc.channels.GetChannelCount(), 1);
    EXPECT_EQ(doc.channels.GetActiveChannelNumber(), 1);
    EXPECT_EQ(doc.Active()->GetDescription(), "Probe A");
}

// With "All Selected Channels" and no channel ticked the dialog closes at its Close button:
// a trigger then measures nothing and fails, saying that no channel is selected, the active
// channel kept.
TEST_F(VovurWindow, TheChannelsDialogClosesWithNoChannelTicked) {
    ConnectAndCalibrate();
    CVovurDoc& doc = app->Document();
    std::string refusal;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        modal->findChild<QRadioButton*>(QStringLiteral("selectedScope"))->click();
        // A refusal would keep the dialog open behind its message box.
        velloran::ui::test::WhenModal(
            [&, modal](QWidget* next) {
                if (auto* box = qobject_cast<QMessageBox*>(next)) {
                    refusal = box->text().toStdString();
                    box->button(QMessageBox::Ok)->click();
                    modal->close();
                }
            },
            20);
        for (QPushButton* button : modal->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Close"))
                button->click();
    });
    app->Frame().RunCommand(vovur::id::kChannels);
    Wait(300);
    EXPECT_EQ(refusal, "");
    EXPECT_FALSE(doc.Active()->IsChannelSelected());
    {
        velloran::op::CallOperator call;
        EXPECT_EQ(doc.TriggerProbe(), 1);
        EXPECT_EQ(call.Text(), frame::automation::kNoChannelSelected);
    }
    EXPECT_EQ(doc.channels.GetActiveChannelNumber(), 1);
}

struct Box {
    std::string caption, text;
};

// Answers the next `count` message boxes with OK, noting each; `seen` runs on each first.
void AnswerBoxes(std::vector<Box>& boxes, int count, std::function<void(const Box&)> seen = {}) {
    if (count <= 0)
        return;
    velloran::ui::test::WhenModal([&boxes, count, seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (box == nullptr) {
            modal->close();
            return;
        }
        boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
        if (seen)
            seen(boxes.back());
        AnswerBoxes(boxes, count - 1, seen);
        box->button(QMessageBox::Ok)->click();
    });
}

TEST_F(VovurWindow, TheModuleChecksRunFromTheHelpMenu) {
    Under("module attach");
    probetest::FixtureModuleLibrary library(peer.sim.server);
    probetest::UseLibrary use(library);
    Connect();
    struct Entry {
        velloran::ui::CommandId id;
        const char* text;
    };
    for (const Entry& e : {Entry{vovur::id::kCheckForModule, "Check for Module"},
                           Entry{vovur::id::kSetVexaThruState, "Set to Thru State"},
                           Entry{vovur::id::kSetVexaLoadState, "Set to Load State"},
                           Entry{vovur::id::kSetVexaOpenState, "Set to Open State"},
                           Entry{vovur::id::kSetVexaShortState, "Set to Short State"},
                           Entry{vovur::id::kCheckCalibrationShort, "Check Calibration Short"}}) {
        QAction* action = app->Frame().MenuAction(e.id);
        ASSERT_NE(action, nullptr) << e.text;
        EXPECT_EQ(action->text().toStdString(), e.text);
    }

    std::vector<Box> boxes;
    AnswerBoxes(boxes, 1);
    app->Frame().MenuAction(vovur::id::kCheckForModule)->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Vexa Check");
    EXPECT_EQ(boxes[0].text, "An Vexa module was found.");
    EXPECT_EQ(app->Document().Active()->m_module.m_strModule, "Model: VX4420, S/N SN000001");

    // The fixture's module repeats its states exactly: the two readings are the same.
    boxes.clear();
    AnswerBoxes(boxes, 1);
    app->Frame().MenuAction(vovur::id::kSetVexaLoadState)->trigger();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Vexa Load Check");
    EXPECT_EQ(boxes[0].text, "The Vexa module is set to the load position. The repeatability of "
                             "the load is -300 dB.");
    EXPECT_EQ(library.calls.back(), "one-port 0 load 0");

    // The operator connects, removes and reconnects the short as the boxes ask.
    boxes.clear();
    AnswerBoxes(boxes, 4, [this](const Box& b) {
        if (b.text.find("onnect the calibration short") != std::string::npos)
            Under("probe short");
        else if (b.text.rfind("Remove the calibration short", 0) == 0)
            Under("probe air");
    });
    app->Frame().MenuAction(vovur::id::kCheckCalibrationShort)->trigger();
    ASSERT_EQ(boxes.size(), 4u);
    EXPECT_EQ(boxes[0].text, "Connect the calibration short");
    EXPECT_EQ(boxes[1].text, "Remove the calibration short and leave the probe tip in air");
    EXPECT_EQ(boxes[2].text, "Reconnect the calibration short");
    EXPECT_EQ(boxes[3].caption, "Calibration Short Check");
    const std::string prefix = "The Vexa module is set to the thru position. The repeatability "
                               "of the calibration short is -300 dB.  The minimum difference "
                               "between the short and air is ";
    ASSERT_EQ(boxes[3].text.rfind(prefix, 0), 0u) << boxes[3].text;
    // Short and air are close to 2 apart in reflection, a few dB seen through the error box.
    const int m = std::stoi(boxes[3].text.substr(prefix.size()));
    EXPECT_GT(m, -10);
    EXPECT_LE(m, 6);
}

// A first start opens at a size that shows the chart (not the frame's bare hint of a few
// hundred pixels), the Trace Data pane lists no rows of "nan" before anything is measured,
// and the next start opens the window where and as large as the operator left it.
TEST_F(VovurWindow, OpensAtASizeThatShowsTheChartAndTheNextStartWhereItWasLeft) {
    const QRect free = QGuiApplication::primaryScreen()->availableGeometry();
    velloran::ui::MainFrame& frame = app->Frame();
    EXPECT_GE(frame.frameGeometry().width(), std::min(1024, free.width()));
    EXPECT_GE(frame.frameGeometry().height(), std::min(768, free.height()));
    EXPECT_GT(app->View().height(), frame.height() / 2);
    EXPECT_GT(app->View().width(), frame.width() / 2);
    app->Panes().RefreshTraceData(true);
    const tracedata::TraceDataTable& table = app->Panes().TraceDataPane().Dialog().Table();
    EXPECT_FALSE(table.Columns().empty());
    EXPECT_EQ(table.RowCount(), 0);

    frame.showNormal();
    const QRect left(free.x() + 30, free.y() + 20, 700, 520);
    frame.setGeometry(left);
    Wait(50);
    app.reset();
    app = std::make_unique<vovur::VovurApp>(*profile, *store);
    app->Show();
    Wait(200);
    EXPECT_FALSE(app->Frame().isMaximized());
    EXPECT_EQ(app->Frame().geometry(), left);
}

// The panes beside the chart open as wide as the operator left them: a quarter of the window
// the first time (or the limit editor's width, where that is wider), then the width they had
// when the program ended, the Limit Test pane behind its tab with them.
TEST_F(VovurWindow, ThePanesKeepTheirWidthToTheNextStart) {
    auto paneWidths = [this] {
        std::vector<int> widths;
        for (QDockWidget* pane : app->Frame().findChildren<QDockWidget*>())
            if (pane->objectName() == QStringLiteral("TraceDataPane") ||
                pane->objectName() == QStringLiteral("LimitTestPane"))
                widths.push_back(pane->width());
        return widths;
    };
    velloran::ui::MainFrame& frame = app->Frame();
    ASSERT_EQ(paneWidths().size(), 2u);
    const int editor = app->Panes().LimitTestPane().minimumSizeHint().width();
    EXPECT_NEAR(paneWidths()[0], std::max(frame.width() / 4, editor), 8);
    frame.showNormal();
    frame.resize(1250, 950);
    Wait(50);
    QDockWidget& traceData = app->Panes().TraceDataPane();
    frame.resizeDocks({&traceData}, {430}, Qt::Horizontal);
    Wait(50);
    const int chosen = traceData.width();
    ASSERT_NEAR(chosen, 430, 8);
    const int viewWidth = app->View().width();
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        app.reset();
        EXPECT_EQ(profile->GetInt("Window", "TraceDataPaneWidth", 0), chosen);
        app = std::make_unique<vovur::VovurApp>(*profile, *store);
        app->Show();
        Wait(200);
        EXPECT_EQ(app->Frame().size(), QSize(1250, 950));
        app->Panes().LimitTestPane().raise(); // the other tab, as wide
        Wait(50);
        EXPECT_EQ(paneWidths(), (std::vector<int>{chosen, chosen}));
        app->Panes().TraceDataPane().raise();
        Wait(50);
        EXPECT_EQ(app->View().width(), viewWidth);
    }
}

// QFileDialog::selectFile leaves the name box alone while that box has the focus, which a loaded
// machine gives it before this runs: the dialog then keeps the window's "Untitled.prb". The name
// goes into the box itself, again until the dialog holds it (about 5 s at most), then accept.
void AcceptOnceSelected(QFileDialog* dialog, const QString& file, int triesLeft = 500) {
    dialog->selectFile(file);
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(QFileInfo(file).fileName());
    if (dialog->selectedFiles() == QStringList{file} || triesLeft == 0) {
        QMetaObject::invokeMethod(dialog, "accept");
        return;
    }
    QTimer::singleShot(10, dialog, [dialog, file, triesLeft] {
        AcceptOnceSelected(dialog, file, triesLeft - 1);
    });
}

// After Save Setup File As the title carries the file's name, and the next file dialog (Open
// Setup File) opens in the folder the file went to, also after a restart.
TEST_F(VovurWindow, TheTitleNamesTheSavedFileAndTheNextChooserOpensInItsFolder) {
    const std::filesystem::path folder = dir / "setups";
    std::filesystem::create_directories(folder);
    const QString path = QString::fromStdString((folder / "sample.prb").string());
    QString openedIn;
    const auto answer = [&openedIn](const QString& file) {
        velloran::ui::test::WhenModal([file, &openedIn](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            openedIn = dialog->directory().absolutePath();
            AcceptOnceSelected(dialog, file);
        });
    };
    answer(path);
    app->Frame().RunCommand(velloran::ui::kFileSaveAs);
    ASSERT_TRUE(std::filesystem::exists(folder / "sample.prb"));
    const QString titled = QStringLiteral("Corvane Velloran (Coaxial Vovur Method) - sample.prb");
    // The title follows at an idle step; the loop runs until then (a guard, not a measure).
    for (int tries = 0; tries < 100 && app->Frame().windowTitle() != titled; ++tries)
        Wait(50);
    EXPECT_EQ(app->Frame().windowTitle().toStdString(), titled.toStdString());
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        if (start == 1) {
            app.reset();
            app = std::make_unique<vovur::VovurApp>(*profile, *store);
            app->Show();
            Wait(200);
        }
        openedIn.clear();
        velloran::ui::test::WhenModal([&openedIn](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            ASSERT_NE(dialog, nullptr);
            openedIn = dialog->directory().absolutePath();
            dialog->reject();
        });
        app->Frame().RunCommand(velloran::ui::kFileOpen);
        Wait(50);
        EXPECT_EQ(openedIn.toStdString(), folder.string());
    }
}

// At 1250 x 950 the chart takes the view, and its grid, read back from the window's picture
// pixel by pixel, spans the chart's frame as the chart's layout rules place it: from the
// trace-name and tick columns to the marker-readout column (each its sample text in its font,
// within its share of the inner width), from the subtitle's tick strip to the x labels, its
// ten divisions across the whole of it.
TEST_F(VovurWindow, TheGridSpansTheChartFrameInTheWindowsPicture) {
    velloran::ui::MainFrame& frame = app->Frame();
    frame.showNormal();
    frame.resize(1250, 950);
    Wait(100);
    CNewView& view = app->View();
    const QImage shot = view.grab().toImage();
    ASSERT_EQ(shot.width(), view.width());
    const PixelRect chart = view.GetActivePlotView()->GetChartRect();
    EXPECT_EQ(chart.left, 0);
    EXPECT_EQ(chart.right, view.width());
    EXPECT_EQ(chart.bottom, view.height());
    EXPECT_GT(view.width(), 1250 / 2);

    // The frame's edges, walked out from the middle of the grid over white and grid lines.
    const QRgb frameColour = qRgb(208, 208, 208);
    const QRgb white = qRgb(255, 255, 255), line = qRgb(192, 192, 192);
    const int cx = shot.width() / 2 - 7, cy = shot.height() / 2 - 7;
    auto walk = [&](int x, int y, int dx, int dy) {
        while (x > 0 && y > 0 && x < shot.width() - 1 && y < shot.height() - 1) {
            const QRgb p = shot.pixel(x, y) | 0xff000000u;
            if (p == frameColour)
                return dx != 0 ? x : y;
            if (p != white && p != line)
                return -1;
            x += dx;
            y += dy;
        }
        return -1;
    };
    const int left = walk(cx, cy, -1, 0), right = walk(cx, cy, 1, 0);
    const int top = walk(cx, cy, 0, -1), bottom = walk(cx, cy, 0, 1);
    ASSERT_TRUE(left > 0 && right > 0 && top > 0 && bottom > 0)
        << left << " " << right << " " << top << " " << bottom;

    // The layout from the fonts' own measures: Arial at 96 dpi, trace names 12 points, grid
    // labels and readouts 11.
    auto arial = [](int points) {
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(static_cast<int>(std::lround(points * 96.0 / 72.0)));
        return QFontMetrics(f);
    };
    const QFontMetrics names = arial(12), grid = arial(11);
    const int w = chart.right - chart.left - 40;
    int nameColumn = std::min(names.horizontalAdvance(QStringLiteral("DDDDDDDD")) + 10, w * 12 / 100);
    if (nameColumn < names.horizontalAdvance(QStringLiteral("DDDD")) + 10)
        nameColumn = 10;
    const int tickColumn = std::min(grid.horizontalAdvance(QStringLiteral("DDDD.DD")), w * 15 / 100);
    const int readoutColumn =
        std::min(grid.horizontalAdvance(QStringLiteral("DDD:")) +
                     2 * grid.horizontalAdvance(QStringLiteral("DDD.DD DDD")),
                 w * 25 / 100);
    EXPECT_NEAR(left, chart.left + 20 + nameColumn + tickColumn, 2);
    EXPECT_NEAR(right, chart.right - 20 - readoutColumn, 2);
    EXPECT_NEAR(bottom, chart.bottom - 20 - grid.height(), 2);
    EXPECT_GT(right - left, (chart.right - chart.left) / 2);
    EXPECT_GT(bottom - top, (chart.bottom - chart.top) * 3 / 4);

    // Nine grid lines inside the frame, at tenths of its width and height.
    for (int k = 1; k < 10; ++k) {
        SCOPED_TRACE(k);
        const int x = left + k * (right - left) / 10, y = top + k * (bottom - top) / 10;
        EXPECT_EQ(shot.pixel(x, top + (bottom - top) / 20) | 0xff000000u, line) << x;
        EXPECT_EQ(shot.pixel(left + (right - left) / 20, y) | 0xff000000u, line) << y;
    }
}

} // namespace

namespace {

// The next message box: its text and caption, answered with button.
void AnswerBox(std::string& text, std::string& caption,
               QMessageBox::StandardButton button = QMessageBox::Ok) {
    velloran::ui::test::WhenModal([&text, &caption, button](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        text = box->text().toStdString();
        caption = box->windowTitle().toStdString();
        box->button(button)->click();
    });
}

} // namespace

TEST_F(VovurWindow, PrintChartPrintsTheActiveChartThroughThePrintDialog) {
    const QColor colour = frametest::InsertRisingLine(app->View());
    const std::filesystem::path pdf = dir / "chart.pdf";
    ASSERT_TRUE(frametest::PrintToPdfFile(app->Frame(), pdf));
    EXPECT_TRUE(frametest::PrintsOnCtrlP(app->Frame()));

    // The preview and the printer's set-up open over the same printer.
    for (velloran::ui::CommandId id :
         {vovur::id::kFilePrintPreview, velloran::ui::CommandId{velloran::ui::kFilePrintSetup}}) {
        bool preview = false, setup = false;
        velloran::ui::test::WhenModal([&](QWidget* modal) {
            preview = qobject_cast<QPrintPreviewDialog*>(modal) != nullptr;
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            setup = dialog != nullptr && dialog->printer() == &app->Printing().Printer();
            modal->close();
        });
        app->Frame().UpdateAll();
        ASSERT_TRUE(app->Frame().MenuAction(id)->isEnabled()) << id;
        app->Frame().MenuAction(id)->trigger();
        EXPECT_EQ(preview, id == vovur::id::kFilePrintPreview) << id;
        EXPECT_EQ(setup, id != vovur::id::kFilePrintPreview) << id;
    }
    // Read back last: after Qt's vfork-style start of the reader, ThreadSanitizer takes the
    // process for a forked child and ends it at its next new thread (the print dialog's).
    frametest::ExpectRisingLineOnPage(pdf, colour);
}

TEST_F(VovurWindow, PrinterSetupKeepsItsChoicesForPrintChart) {
    frametest::ExpectPrinterSetupServesPrintChart(*app, dir);
}

TEST_F(VovurWindow, AboutShowsTheProbesPicture) {
    frametest::ExpectAboutShowsAPicture(app->Frame());
}

TEST_F(VovurWindow, TheViewMenusUndoAndRedoStepTheCommandHistory) {
    velloran::ui::MainFrame& frame = app->Frame();
    const int charts = app->View().GetPlotCount();
    frame.RunCommand(chartmenu::kNewChart);
    ASSERT_EQ(app->View().GetPlotCount(), charts + 1);
    auto entry = [&](velloran::ui::CommandId id) {
        frame.UpdateAll();
        return frame.MenuAction(id);
    };
    ASSERT_TRUE(entry(vovur::id::kEditUndo)->isEnabled());
    EXPECT_FALSE(entry(vovur::id::kEditRedo)->isEnabled());
    entry(vovur::id::kEditUndo)->trigger();
    EXPECT_EQ(app->View().GetPlotCount(), charts);
    EXPECT_FALSE(entry(vovur::id::kEditUndo)->isEnabled());
    ASSERT_TRUE(entry(vovur::id::kEditRedo)->isEnabled());
    entry(vovur::id::kEditRedo)->trigger();
    EXPECT_EQ(app->View().GetPlotCount(), charts + 1);
}

TEST_F(VovurWindow, TheMenuTableHasTheDocumentsItemsWhereThePartPutsThem) {
    velloran::ui::MainFrame& frame = app->Frame();
    struct Entry {
        velloran::ui::CommandId id;
        const char* menu;
        const char* text;
    };
    for (const Entry& e :
         {Entry{vovur::id::kFilePrintPreview, "&File", "Print Chart Preview"},
          Entry{vovur::id::kSaveSParameters, "&File", "Save S-Parameters..."},
          Entry{vovur::id::kToolbar, "&View", "&Toolbar"},
          Entry{vovur::id::kStatusBar, "&View", "&Status Bar"},
          Entry{chartmenu::kTraceAttributes, "Preferences", "Trace Attributes..."},
          Entry{chartmenu::kFont, "Preferences", "Font..."},
          Entry{vovur::id::kSingleSweep, "Preferences", "Single Sweep"},
          Entry{vovur::id::kAlwaysPresetInstrument, "Preferences", "Always Preset Instrument"},
          Entry{vovur::id::kWorkOffline, "Preferences", "Work Offline"},
          Entry{vovur::id::kGoToLocal, "Preferences", "Go To Local"},
          Entry{vovur::id::kResetFactoryDefault, "Preferences", "Reset Factory Default"},
          Entry{vovur::id::kHelpTopics, "&Help", "&Help Topics"},
          Entry{vovur::id::kTurnCalibrationOn, "Upload to Analyzer", "Turn Calibration On..."},
          Entry{vovur::id::kTurnCalibrationOff, "Upload to Analyzer", "Turn Calibration Off..."},
          Entry{vovur::id::kUploadDataToMemory, "Upload to Analyzer", "Data to Memory..."},
          Entry{vovur::id::kUploadDataDivMemory, "Upload to Analyzer", "Data Divided by Memory..."},
          Entry{vovur::id::kUploadDataTrace, "Upload to Analyzer", "Data Trace..."}}) {
        QAction* action = frame.MenuAction(e.id);
        ASSERT_NE(action, nullptr) << e.text;
        EXPECT_EQ(action->text().toStdString(), e.text);
        auto* menu = qobject_cast<QMenu*>(action->parent());
        ASSERT_NE(menu, nullptr) << e.text;
        EXPECT_EQ(menu->title().toStdString(), e.menu) << e.text;
    }
    // One place each: the Chart menu holds neither.
    int places = 0;
    for (QAction* top : frame.menuBar()->actions())
        for (QAction* a : top->menu()->actions())
            places += a->text() == QStringLiteral("Trace Attributes...") ||
                      a->text() == QStringLiteral("Font...");
    EXPECT_EQ(places, 2);
}

TEST_F(VovurWindow, TheBarsOfTheViewMenuHideAndShow) {
    velloran::ui::MainFrame& frame = app->Frame();
    for (velloran::ui::CommandId id : {vovur::id::kToolbar, vovur::id::kStatusBar}) {
        QWidget* bar = id == vovur::id::kToolbar ? static_cast<QWidget*>(frame.ToolBar())
                                                 : static_cast<QWidget*>(frame.statusBar());
        frame.UpdateAll();
        QAction* entry = frame.MenuAction(id);
        ASSERT_TRUE(entry->isEnabled()) << id;
        EXPECT_TRUE(entry->isChecked()) << id;
        entry->trigger();
        EXPECT_TRUE(bar->isHidden()) << id;
        frame.UpdateAll();
        EXPECT_FALSE(entry->isChecked()) << id;
        entry->trigger();
        EXPECT_FALSE(bar->isHidden()) << id;
    }
}

// Work Offline lets the analyzer go and keeps the choice; chosen again it asks to connect and
// connects. The two toggles of the shared key flip their values.
TEST_F(VovurWindow, TheInstrumentPreferencesWorkTheAnalyzerAndKeepTheChoices) {
    Connect();
    velloran::ui::MainFrame& frame = app->Frame();
    CVovurDoc& doc = app->Document();
    auto entry = [&](velloran::ui::CommandId id) {
        frame.UpdateAll();
        QAction* action = frame.MenuAction(id);
        EXPECT_TRUE(action != nullptr && action->isEnabled()) << id;
        return action;
    };
    profile->WriteInt("Preferences", "Offline", 0);
    EXPECT_FALSE(entry(vovur::id::kWorkOffline)->isChecked());
    entry(vovur::id::kWorkOffline)->trigger();
    EXPECT_EQ(doc.instrument, nullptr);
    EXPECT_EQ(doc.Active()->GetInstrument(), nullptr);
    EXPECT_EQ(profile->GetInt("Preferences", "Offline", 0), 1);
    EXPECT_TRUE(entry(vovur::id::kWorkOffline)->isChecked());
    EXPECT_EQ(app->Frame().StatusPane(vovur::id::kStringInstrumentPane)->text().trimmed(),
              QStringLiteral("Offline"));

    std::string text, caption;
    AnswerBox(text, caption, QMessageBox::Yes);
    entry(vovur::id::kWorkOffline)->trigger();
    EXPECT_EQ(text, "This function requires an instrument. Connect now?");
    EXPECT_EQ(caption, "Connect Instrument?");
    EXPECT_NE(doc.instrument, nullptr);
    EXPECT_EQ(doc.Active()->GetInstrument(), doc.instrument);
    EXPECT_EQ(profile->GetInt("Preferences", "Offline", 1), 0);
    EXPECT_FALSE(entry(vovur::id::kWorkOffline)->isChecked());

    namespace reg = velloran::registry;
    for (std::string_view name :
         {reg::instrument::kAlwaysPresetInstrument, reg::instrument::kSingleSweep}) {
        SCOPED_TRACE(std::string(name));
        const velloran::ui::CommandId id = name == reg::instrument::kSingleSweep
                                               ? vovur::id::kSingleSweep
                                               : vovur::id::kAlwaysPresetInstrument;
        EXPECT_TRUE(entry(id)->isChecked()); // missing: 1
        entry(id)->trigger();
        EXPECT_EQ(reg::dwordOr(*store, reg::kInstrumentKey, name, 7), 0u);
        EXPECT_FALSE(entry(id)->isChecked());
        entry(id)->trigger();
        EXPECT_EQ(reg::dwordOr(*store, reg::kInstrumentKey, name, 7), 1u);
    }
    entry(vovur::id::kGoToLocal)->trigger(); // over a raw socket nothing goes out
    EXPECT_NE(doc.instrument, nullptr);
}

// Reset Factory Default while working offline: a new setup, and no connection is tried.
TEST_F(VovurWindow, ResetFactoryDefaultOfflineGivesANewSetupWithoutConnecting) {
    velloran::ui::MainFrame& frame = app->Frame();
    frame.RunCommand(chartmenu::kNewChart);
    ASSERT_EQ(app->View().GetPlotCount(), 2);
    frame.UpdateAll();
    ASSERT_TRUE(frame.MenuAction(vovur::id::kResetFactoryDefault)->isEnabled());
    frame.MenuAction(vovur::id::kResetFactoryDefault)->trigger();
    EXPECT_EQ(app->View().GetPlotCount(), 1);
    EXPECT_EQ(app->Document().instrument, nullptr);
    EXPECT_FALSE(GetCommandHistory().CanUndo());
}

// A probe channel holds no measured two-port set: Save S-Parameters says so, with the
// channel's number, and asks for no file.
TEST_F(VovurWindow, SaveSParametersSaysAProbeChannelHasNone) {
    std::string text, caption;
    AnswerBox(text, caption);
    app->Frame().UpdateAll();
    ASSERT_TRUE(app->Frame().MenuAction(vovur::id::kSaveSParameters)->isEnabled());
    app->Frame().MenuAction(vovur::id::kSaveSParameters)->trigger();
    EXPECT_EQ(text, "There is no S-parameters to be saved.");
    EXPECT_EQ(caption, "Save S-Parameters - Channel 1");
}

// The analyzer's own calibration and display without an analyzer: the message of each.
TEST_F(VovurWindow, TheAnalyzersOwnUploadsNeedAnInstrument) {
    for (velloran::ui::CommandId id :
         {vovur::id::kTurnCalibrationOn, vovur::id::kTurnCalibrationOff,
          vovur::id::kUploadDataToMemory, vovur::id::kUploadDataDivMemory,
          vovur::id::kUploadDataTrace}) {
        std::string text, caption;
        AnswerBox(text, caption);
        app->Frame().UpdateAll();
        ASSERT_TRUE(app->Frame().MenuAction(id)->isEnabled()) << id;
        app->Frame().MenuAction(id)->trigger();
        EXPECT_EQ(text, "An instrument is required for this function.") << id;
        EXPECT_FALSE(caption.empty()) << id;
    }
}

// The handheld analyzer's module refuses them as it refuses the probe's uploads.
TEST_F(VovurWindow, TheAnalyzersOwnUploadsAreRefusedByTheHandheldModule) {
    Connect();
    peer.sim.server.log().clear();
    for (velloran::ui::CommandId id :
         {vovur::id::kTurnCalibrationOn, vovur::id::kUploadDataTrace}) {
        std::string text, caption;
        AnswerBox(text, caption);
        app->Frame().RunCommand(id);
        EXPECT_EQ(text, "The instrument selected does not support this function.") << id;
        EXPECT_EQ(caption, "Upload to analyzer") << id;
    }
    EXPECT_TRUE(peer.sim.server.log().messages().empty());
}

// A module that takes uploads (the simulator speaks the handheld analyzer's commands for it):
// the correction goes on and off and the data trace shows memory, data / memory, data.
TEST_F(VovurWindow, TheAnalyzersOwnUploadsReachTheAnalyzer) {
    Connect();
    app->Document().instrumentClsid = std::string(velloran::instruments::kOsselmodClsid);
    peer.sim.server.log().clear();
    for (velloran::ui::CommandId id :
         {vovur::id::kTurnCalibrationOff, vovur::id::kTurnCalibrationOn,
          vovur::id::kUploadDataToMemory, vovur::id::kUploadDataDivMemory,
          vovur::id::kUploadDataTrace})
        app->Frame().RunCommand(id);
    const std::vector<std::string> expected = {":SENS:CORR OFF",     ":SENS:CORR:USER ON",
                                               "CALC:PAR1:SEL",      "CALC:MATH:MEM",
                                               "CALC:MATH:FUNC DIV", "CALC:MATH:FUNC NORM"};
    // The simulator logs on its own thread what the socket brought: the last commands may
    // still be on their way when the menu items return.
    std::vector<std::string> sent;
    std::size_t at = 0;
    for (int wait = 0; wait < 100 && at < expected.size(); ++wait) {
        if (wait > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        sent = peer.sim.server.log().messages();
        at = 0;
        for (const std::string& m : sent)
            if (at < expected.size() && m == expected[at])
                ++at;
    }
    EXPECT_EQ(at, expected.size()) << ::testing::PrintToString(sent);
}

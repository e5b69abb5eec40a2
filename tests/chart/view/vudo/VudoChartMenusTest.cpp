// The transmission-line window's Chart menu and tool bar follow the active trace's data kind,
// and the menu's dialogs open from their entries: the Scale sheet of the active chart (also
// from the tool bar's axis buttons) and the measurement report, read back with pdftotext.

// The application's headers first: the document has a member named like a Qt macro.
// clang-format off
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "chart/report/ui/ReportGenDlg.h"
#include "chart/scale/ui/ScaleSheet.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/view/NewView.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "model/containers/DataMemoryMgr.h"
#include "model/command/CommandHistory.h"
#include "platform/ui/core/FileDialog.h"
#include "platform/ui/core/RegistryProfile.h"
#include "tests/chart/support/Shell.h"
#include "tests/platform/ui/QtTestSupport.h"
#include "tests/programs/vudo/OfflineWindow.h"
// clang-format on

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

template <class D> void WhenModal(std::function<void(D&)> act, int tries = 500) {
    QTimer::singleShot(10, [act, tries] {
        if (auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget())) {
            act(*dialog);
        } else if (tries > 0) {
            WhenModal<D>(act, tries - 1);
        }
    });
}

class VudoChartMenus : public vudotest::OfflineWindow {
protected:
    // Each window starts on empty process-wide registries, as a fresh program does.
    static void ClearRegistries() {
        GetCommandHistory().Clear();
        GetScreenTraceMgr()->RemoveAll();
        GetTraceMathMgr()->RemoveAll();
        GetDataMemoryMgr()->RemoveAll();
        GetActiveMeasMgr()->RemoveAll();
        GetDataContainerArray()->DeleteAll();
    }
    void SetUp() override {
        velloran::ui::test::QtApp();
        ClearRegistries();
        Open("velloran-vudo-menus-");
        Wait(100);
        // The first idle step runs once per process: later windows add the data trace here.
        if (app->View().GetActivePlot()->GetTraceCount() == 0)
            vudo::AddDefaultDataTrace(app->View(), app->ChartHost());
    }
    void TearDown() override {
        GetCommandHistory().Clear();
        app.reset();
        ClearRegistries();
        profile.reset();
        store.reset();
        Close();
    }
    QAction* Menu(velloran::ui::CommandId id) { return app->Frame().MenuAction(id); }
};

TEST_F(VudoChartMenus, FormatEntriesAndButtonsFollowTheActiveTrace) {
    CNewTrace* trace = app->View().GetActivePlot()->GetActiveTrace();
    ASSERT_NE(trace, nullptr);
    ASSERT_EQ(trace->GetDataKind(), 1);
    app->Frame().UpdateAll();
    ASSERT_NE(Menu(32953), nullptr);
    EXPECT_TRUE(Menu(32953)->isEnabled());
    EXPECT_TRUE(Menu(32952)->isChecked());
    EXPECT_TRUE(Menu(32952)->isVisible());
    EXPECT_FALSE(Menu(33143)->isVisible());
    ASSERT_NE(app->Frame().ToolAction(33143), nullptr);
    EXPECT_FALSE(app->Frame().ToolAction(33143)->isVisible());
    EXPECT_TRUE(app->Frame().ToolAction(32956)->isVisible());
    Menu(32953)->trigger();
    EXPECT_EQ(trace->GetPlotFormat(), 2);

    // An S-parameter trace brings the S-parameter entries and buttons.
    trace->SetDataKind(CNewTrace::kKindNetwork);
    trace->SetPlotFormat(9);
    app->View().OnTraceActivated(0, 0);
    app->Frame().UpdateAll();
    EXPECT_TRUE(app->Frame().ToolAction(33143)->isVisible());
    EXPECT_FALSE(app->Frame().ToolAction(32952)->isVisible());
    EXPECT_TRUE(Menu(33148)->isVisible());
    EXPECT_FALSE(Menu(32955)->isVisible());

    // Operator mode locks every format entry.
    profile->WriteInt("Preferences", "OperatorMode", 1);
    app->Frame().UpdateAll();
    EXPECT_FALSE(Menu(33148)->isEnabled());
    EXPECT_FALSE(app->Frame().ToolAction(33143)->isEnabled());
    profile->WriteInt("Preferences", "OperatorMode", 0);
}

TEST_F(VudoChartMenus, NewTraceAndNewChartAreUndoneFromTheChartMenu) {
    CNewView& view = app->View();
    GetCommandHistory().Clear();
    app->Frame().UpdateAll();
    ASSERT_TRUE(Menu(32963)->isEnabled());
    CPlotModel* chart = view.GetActivePlot();
    ASSERT_EQ(chart->GetTraceCount(), 1);
    Menu(32963)->trigger(); // New Trace: loss tangent
    ASSERT_EQ(chart->GetTraceCount(), 2);
    EXPECT_EQ(chart->GetActiveTrace()->GetPlotFormat(), 3);
    EXPECT_EQ(chart->GetActiveTrace()->GetName(), "Data");
    Menu(33024)->trigger();
    EXPECT_EQ(view.GetPlotCount(), 2);
    app->Frame().UpdateAll();
    EXPECT_EQ(Menu(33204)->text().toStdString(), "Undo [New Chart]");
    Menu(33204)->trigger();
    EXPECT_EQ(view.GetPlotCount(), 1);
    Menu(33204)->trigger();
    EXPECT_EQ(view.GetPlot(0)->GetTraceCount(), 1);
}

TEST_F(VudoChartMenus, ShowErrorsWithoutResultsOnlySwitchesADisplayOff) {
    CNewTrace* trace = app->View().GetActivePlot()->GetActiveTrace();
    ASSERT_NE(trace, nullptr);
    ASSERT_FALSE(app->Document().ResultSlot(0)->hasData);
    app->Frame().UpdateAll();
    EXPECT_FALSE(Menu(32879)->isEnabled());
    // A display left from the last results can still be switched off.
    CDataContainer* band = GetDataContainerArray()->Create();
    trace->ShowErrors({band});
    app->Frame().UpdateAll();
    EXPECT_TRUE(Menu(32879)->isEnabled());
    EXPECT_TRUE(Menu(32879)->isChecked());
    Menu(32879)->trigger();
    EXPECT_FALSE(trace->AreErrorsShown());
    app->Frame().UpdateAll();
    EXPECT_FALSE(Menu(32879)->isEnabled());
    // Without results nothing turns it on again.
    app->Frame().RunCommand(32879);
    EXPECT_FALSE(trace->AreErrorsShown());
}

TEST_F(VudoChartMenus, SetScaleOpensTheSheetOfTheActiveChartAndApplies) {
    CPlotModel* chart = app->View().GetActivePlot();
    ASSERT_NE(chart, nullptr);
    WhenModal<CScaleSheet>([](CScaleSheet& sheet) {
        EXPECT_EQ(sheet.windowTitle(), QStringLiteral("Scale"));
        EXPECT_EQ(sheet.Pages()->currentIndex(), 0);
        sheet.Vertical()->MaximumEdit()->setText(QStringLiteral("7.5"));
        sheet.Vertical()->MinimumEdit()->setText(QStringLiteral("1.5"));
        sheet.Pages()->setCurrentIndex(1);
        sheet.accept();
    });
    ASSERT_NE(Menu(32785), nullptr);
    Menu(32785)->trigger();
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMin, 1.5);
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMax, 7.5);
    EXPECT_EQ(app->Document().scaleSheetPage, 1);
    // "Default" brings the active trace's default range back.
    double low = 0, high = 0;
    chart->GetDefaultYRange(low, high);
    ASSERT_NE(low, 1.5);
    Menu(32786)->trigger();
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMin, low);
    EXPECT_DOUBLE_EQ(chart->GetScale()->yMax, high);
    // The tool bar's horizontal-axis button opens it on the horizontal page.
    WhenModal<CScaleSheet>([](CScaleSheet& sheet) {
        EXPECT_EQ(sheet.Pages()->currentIndex(), 0);
        sheet.reject();
    });
    app->Frame().RunCommand(32813);
    EXPECT_EQ(app->Document().scaleSheetPage, 0);
}

TEST_F(VudoChartMenus, MeasurementReportWritesThePdfOfTheChannels) {
    velloran::ui::ScriptedFileChooser files;
    velloran::ui::ScopedFileChooser useFiles(files);
    const fs::path pdf = dir / "report";
    files.Answer(pdf.string(), 0);
    WhenModal<CReportGenDlg>([](CReportGenDlg& dialog) {
        EXPECT_EQ(dialog.TitleEdit()->text(), QStringLiteral("Q7360R Permivo Report"));
        dialog.BrowseReport()->click();
        ASSERT_TRUE(dialog.GenerateButton()->isEnabled());
        dialog.GenerateButton()->click();
    });
    ASSERT_NE(Menu(33180), nullptr);
    app->Frame().UpdateAll();
    EXPECT_TRUE(Menu(33180)->isEnabled());
    Menu(33180)->trigger();
    const fs::path written = dir / "report.pdf";
    ASSERT_TRUE(fs::exists(written));
    const std::string text = charttest::Shell("pdftotext -layout '" + written.string() + "' -");
    EXPECT_NE(text.find("Q7360R Permivo Report"), std::string::npos) << text;
    // The channel's record stays with the view for the next report.
    const int channel = app->Document().channels.GetActiveChannelNumber();
    EXPECT_EQ(app->View().GetReportRecords().count(channel), 1u);
}

} // namespace

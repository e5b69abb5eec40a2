// The transmission-line window shows its chart view, and the reset document's default data
// trace is there after the first idle step.

// The application's headers first: the document has a member named like a Qt macro.
// clang-format off
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "model/containers/DataContainer.h"
#include "app/setupfile/SetupFiles.h"
#include "platform/ui/core/RegistryProfile.h"
#include "tests/platform/ui/QtTestSupport.h"
// clang-format on

#include <QEventLoop>
#include <QTimer>
#include <filesystem>
#include <gtest/gtest.h>
#include <random>

namespace {

TEST(VudoChartView, DefaultDataTraceOfTheActiveChannelAfterTheFirstIdleStep) {
    velloran::ui::test::QtApp();
    const auto dir = std::filesystem::temp_directory_path() /
                     ("velloran-vudo-chart-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    {
        velloran::registry::Store store(dir / "registry.txt");
        velloran::ui::RegistryProfile profile(
            velloran::registry::Profile("Corvane\\Velloran", vudo::kAppTitle, store));
        profile.WriteInt("Preferences", "Offline", 1);
        vudo::VudoApp app(profile, store);
        app.Document().SetDocumentsFolder(dir / "Documents");
        EXPECT_EQ(app.Frame().centralWidget(), &app.View());
        app.Show();
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();

        CNewView& view = app.View();
        ASSERT_EQ(view.GetPlotCount(), 1);
        CNewPlot* chart = view.GetActivePlotView();
        ASSERT_NE(chart, nullptr);
        ASSERT_EQ(chart->GetModel().GetTraceCount(), 1);
        CNewTrace* trace = chart->GetModel().GetActiveTrace();
        ASSERT_NE(trace, nullptr);
        EXPECT_EQ(trace->GetType(), CNewTrace::kTypeData);
        ASSERT_NE(trace->GetDataContainer(), nullptr);
        const int channel = app.Document().channels.GetActiveChannelNumber();
        EXPECT_GT(channel, 0);
        EXPECT_EQ(trace->GetDataContainer()->id.setupId, channel);
        EXPECT_EQ(trace->GetDataContainer()->type, 8);
        EXPECT_EQ(chart->GetTraceNameLabels().GetCount(), 1);
        // The window paints the chart.
        view.Compose();
        EXPECT_FALSE(view.GetComposedImage().isNull());

        // The setup file carries the charts: a saved title and trace come back.
        CNewView* shown = &view;
        vudo::VudoViewArchive archive(shown);
        view.SetPlotTitle(0, "Saved title", nullptr);
        const std::string bytes = setupfile::SaveArchive(app.Document(), &archive);
        view.SetPlotTitle(0, "Changed", nullptr);
        view.AddNewPlot();
        setupfile::LoadBytes(app.Document(), bytes, &archive);
        ASSERT_EQ(view.GetPlotCount(), 1);
        EXPECT_EQ(view.GetPlot(0)->GetTitle(), "Saved title");
        ASSERT_EQ(view.GetPlot(0)->GetTraceCount(), 1);
        EXPECT_EQ(view.GetPlot(0)->GetTrace(0)->GetDataContainer()->type, 8);
    }
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

} // namespace

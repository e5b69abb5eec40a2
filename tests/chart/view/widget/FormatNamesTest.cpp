// The names a chart writes above its grid come from the view's host: the framework's names
// without one of an application's own, an application's where it names a format itself.

#include "chart/plot/PlotModel.h"
#include "chart/view/NewView.h"
#include "model/format/PlotFormat.h"
#include "tests/chart/view/widget/ChartTestSupport.h"
#include "tests/chart/view/widget/DrawnText.h"

#include <random>

namespace velloran::chart::test {
namespace {

// An application that names log magnitude and the Smith chart itself.
class NamingHost : public NoChartViewHost {
public:
    std::string GetFormatShortName(int format) override {
        return format == kPlotLogMag ? "RdB" : PlotFormatShortName(format);
    }
    std::wstring GetFormatLongName(int format) override {
        if (format == kPlotLogMag)
            return L"Reflectivity dB";
        if (format == kPlotSmith)
            return L"Impedance Circle";
        return PlotFormatLongNameW(format);
    }
};

class FormatNames : public ChartRegistries {
protected:
    std::string Drawn(IChartViewHost* host, int format) {
        CNewView view(host);
        view.resize(1000, 600);
        view.show();
        QApplication::processEvents();
        view.OnInitialUpdate();
        auto trace =
            MakeTrace(format, Linspace(1e9, 2e9, 11), Linspace(-20, -10, 11), 1e9, 2e9, -50, 50);
        view.InsertTrace(0, -1, trace, true);
        const std::filesystem::path pdf =
            std::filesystem::temp_directory_path() /
            ("velloran-format-names-" + std::to_string(std::random_device{}()) + ".pdf");
        return DrawnText(*view.GetPlotView(0), pdf);
    }
};

TEST_F(FormatNames, TheChartWritesTheHostsNameOfTheFormat) {
    NamingHost naming;
    struct Case {
        IChartViewHost* host;
        int format;
        const char* header; // the line above the grid, before the step per division
        const char* absent;
    } const cases[] = {
        {nullptr, kPlotLogMag, "Log Mag", "Reflectivity"},
        {&naming, kPlotLogMag, "Reflectivity dB", "Log Mag"},
        {&naming, kPlotPhase, "Phase", "Reflectivity"},
        {nullptr, kPlotSmith, "Smith Chart", "Impedance"},
        {&naming, kPlotSmith, "Impedance Circle", "Smith Chart"},
    };
    for (const Case& c : cases) {
        const std::string text = Drawn(c.host, c.format);
        SCOPED_TRACE(text);
        const std::size_t at = text.find(c.header);
        ASSERT_NE(at, std::string::npos) << c.header;
        // The step per division follows the name on the same line.
        const std::size_t lineEnd = text.find('\n', at);
        EXPECT_NE(text.substr(at, lineEnd - at).find("/ DIV"), std::string::npos);
        EXPECT_EQ(text.find(c.absent), std::string::npos) << c.absent;
    }
    // The framework's names stand where an application names nothing of its own.
    NoChartViewHost framework;
    EXPECT_EQ(framework.GetFormatShortName(kPlotEpsReal), "e'");
    EXPECT_EQ(framework.GetFormatLongName(kPlotEpsReal), L"\u03B5'");
}

} // namespace
} // namespace velloran::chart::test

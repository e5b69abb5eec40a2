// Scale coupling across charts, the Undo and Redo texts, where "Insert" and "SetAt..." put a
// marker, and when "Show Errors" is offered.

#include "chart/viewmenu/ChartCommandRules.h"

#include "chart/plot/PlotModel.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace chartmenu;

// Checks the decisions behind several chart menu commands as plain functions: facts go in, and a
// flag, text, marker number, position or item state comes out. Scale coupling is the exception,
// since ApplyScaleCoupling changes real CPlotModel objects in place and its return value tells
// whether to repaint. Most tests walk a local table whose row names are printed on failure, and
// each test builds its own input.
TEST(ChartCommandRules, ScaleCouplingOverTheCharts) {
    struct Case {
        const char* name;
        std::vector<int> before;
        int active;
        // The modes are 0 for Off, 1 for Chart and 2 for All, as the row labels show.
        int mode;
        std::vector<int> after;
        // True in the rows where Chart or All takes effect; false when coupling is switched off or
        // nothing changes.
        bool repaint;
    };
    // Whether All is already on is judged by the active chart alone: {1, 2, 0} with chart 1 active
    // stays as it is, although its neighbours are at 1 and 0.
    const Case cases[] = {
        {"Off on a chart-coupled chart: only that chart", {1, 1, 2}, 0, 0, {0, 1, 2}, false},
        {"Off on an all-coupled chart: every chart", {2, 2, 2}, 1, 0, {0, 0, 0}, false},
        {"Chart from All: every chart off first", {2, 2, 2}, 2, 1, {0, 0, 1}, true},
        {"Chart from Off: only the active chart", {0, 0, 2}, 0, 1, {1, 0, 2}, true},
        {"All: the active chart, then every other", {0, 1, 0}, 1, 2, {2, 2, 2}, true},
        {"All when already All: nothing", {1, 2, 0}, 1, 2, {1, 2, 0}, false},
        {"a bad active index: nothing", {1, 1}, -1, 0, {1, 1}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::unique_ptr<CPlotModel>> owned;
        // ApplyScaleCoupling takes bare pointers. They stay valid while the owning vector grows,
        // because each model is allocated on its own.
        std::vector<CPlotModel*> charts;
        for (int mode : c.before) {
            owned.push_back(std::make_unique<CPlotModel>());
            owned.back()->SetScaleCoupling(mode);
            charts.push_back(owned.back().get());
        }
        EXPECT_EQ(ApplyScaleCoupling(charts, c.active, c.mode), c.repaint) << c.name;
        std::vector<int> after;
        for (CPlotModel* chart : charts)
            after.push_back(chart->GetScaleCoupling());
        EXPECT_EQ(after, c.after) << c.name;
    }
}

TEST(ChartCommandRules, UndoAndRedoTextsNameTheCommand) {
    EXPECT_EQ(UndoRedoText(true, true, "New Chart"), "Undo [New Chart]");
    EXPECT_EQ(UndoRedoText(false, true, "Delete Trace"), "Redo [Delete Trace]");
    // Without a command name the brackets are dropped too.
    EXPECT_EQ(UndoRedoText(true, false, ""), "Undo");
    // When the step is not available, a name passed in is left out of the text.
    EXPECT_EQ(UndoRedoText(false, false, "ignored"), "Redo");
}

TEST(ChartCommandRules, InsertTakesTheFirstFreeMarkerOneToNine) {
    // Builds ten flags, one per marker from 0 to 9, with the listed ones on; 0 is the reference
    // marker.
    auto on = [](std::initializer_list<int> slots) {
        std::vector<bool> v(10, false);
        for (int s : slots)
            v[static_cast<std::size_t>(s)] = true;
        return v;
    };
    EXPECT_EQ(FirstFreeMarkerSlot(on({})), 1);
    EXPECT_EQ(FirstFreeMarkerSlot(on({0})), 1);
    // Fills the gap at 3 and does not continue after the highest marker in use.
    EXPECT_EQ(FirstFreeMarkerSlot(on({1, 2, 4})), 3);
    // The reference marker is never chosen, even when it is the only one off.
    EXPECT_EQ(FirstFreeMarkerSlot(on({1, 2, 3, 4, 5, 6, 7, 8, 9})), -1);
    EXPECT_EQ(FirstFreeMarkerSlot(on({0, 1, 2, 3, 4, 5, 6, 7, 8})), 9);
}

TEST(ChartCommandRules, SetAtClampsAndSnapsDiscreteMarkers) {
    const std::vector<double> f{1e9, 2e9, 3e9, 4e9};
    struct Case {
        const char* name;
        double megahertz;
        bool discrete;
        double expected;
    };
    // The input is in megahertz, the result in hertz. 9000 becomes 9e9 and is cut to the upper
    // limit 4e9. A discrete 2500 lies 0.5e9 from both 2e9 and 3e9 and takes the lower, while
    // 2500.001 tips to 3e9.
    const Case cases[] = {
        {"inside, continuous", 2345.5, false, 2345.5e6},
        {"below the range", 10, false, 1e9},
        {"beyond the range", 9000, false, 4e9},
        {"beyond the range, discrete", 9000, true, 4e9},
        {"half-way goes to the lower point", 2500, true, 2e9},
        {"nearer the upper point", 2500.001, true, 3e9},
        {"nearer the lower point", 2499.999, true, 2e9},
        {"on a point", 3000, true, 3e9},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(SetAtPosition(c.megahertz, 1e9, 4e9, c.discrete, f), c.expected) << c.name;
}

TEST(ChartCommandRules, ShowErrorsOfferedForMaterialTracesOfTheActiveChannel) {
    struct Case {
        const char* name;
        ShowErrorsFacts facts;
        bool enabled, checked;
    };
    // The facts are, in order: a trace exists, it shows material data, it belongs to the active
    // channel, it has results, errors are shown. The first three are needed for the item to be
    // enabled, plus either of the last two.
    const Case cases[] = {
        {"no trace", {false, false, false, false, false}, false, false},
        {"not a material data trace", {true, false, true, true, false}, false, false},
        {"another channel's trace", {true, true, false, true, false}, false, false},
        {"results, errors off", {true, true, true, true, false}, true, false},
        {"results, errors on", {true, true, true, true, true}, true, true},
        {"no results, errors still on: can be switched off",
         {true, true, true, false, true},
         true,
         true},
        {"no results, errors off", {true, true, true, false, false}, false, false},
    };
    for (const Case& c : cases) {
        const ShowErrorsState s = ShowErrorsItemState(c.facts);
        EXPECT_EQ(s.enabled, c.enabled) << c.name;
        EXPECT_EQ(s.checked, c.checked) << c.name;
    }
}

} // namespace

/*
 * Decides what chart commands do from plain values, apart from scale coupling, which reads and
 * writes the plot models directly. Nothing is kept between calls, so the caller gathers the
 * current charts, marker flags or trace facts each time and applies the answer itself. Bad or
 * missing input gives a neutral result, such as false, -1 or a disabled state.
 */
#include "chart/viewmenu/ChartCommandRules.h"

#include "chart/plot/PlotModel.h"

#include <algorithm>

namespace chartmenu {

bool ApplyScaleCoupling(const std::vector<CPlotModel*>& charts, int active, int mode) {
    if (active < 0 || active >= static_cast<int>(charts.size()))
        return false;
    CPlotModel& chart = *charts[static_cast<std::size_t>(active)];
    // "All" is a state of the whole set, so leaving it has to reset every chart; otherwise the
    // others would stay coupled to a chart that has left.
    auto allOff = [&] {
        for (CPlotModel* c : charts)
            c->SetScaleCoupling(CPlotModel::kCouplingOff);
    };
    switch (mode) {
    case CPlotModel::kCouplingOff:
        if (chart.GetScaleCoupling() == CPlotModel::kCouplingAll)
            allOff();
        else
            chart.SetScaleCoupling(CPlotModel::kCouplingOff);
        return false;
    case CPlotModel::kCouplingChart:
        // With modes {2, 2, 2} and chart 1 active, the reset gives {0, 0, 0} and the next call {0,
        // 1, 0}. The order matters, since resetting afterwards would wipe the new mode.
        if (chart.GetScaleCoupling() == CPlotModel::kCouplingAll)
            allOff();
        chart.SetScaleCoupling(CPlotModel::kCouplingChart);
        return true;
    case CPlotModel::kCouplingAll:
        if (chart.GetScaleCoupling() == CPlotModel::kCouplingAll)
            return false;
        chart.SetScaleCoupling(CPlotModel::kCouplingAll);
        for (CPlotModel* c : charts)
            if (c != &chart)
                c->SetScaleCoupling(CPlotModel::kCouplingAll);
        return true;
    default:
        return false;
    }
}

std::string UndoRedoText(bool undo, bool possible, const std::string& name) {
    const std::string word = undo ? "Undo" : "Redo";
    return possible ? word + " [" + name + "]" : word;
}

int FirstFreeMarkerSlot(const std::vector<bool>& on) {
    // A slot beyond the end of the list counts as off, so an empty list gives 1; with slots 1 and
    // 2 on, the answer is 3.
    for (int slot = 1; slot <= 9; ++slot)
        if (static_cast<std::size_t>(slot) >= on.size() || !on[static_cast<std::size_t>(slot)])
            return slot;
    return -1;
}

double SetAtPosition(double megahertz, double xMin, double xMax, bool discrete,
                     const std::vector<double>& frequencies) {
    // The limits are sorted first because std::clamp needs low <= high and an axis may run
    // backwards. Typing 2500 gives 2.5e9 before clamping.
    double position = std::clamp(megahertz * 1e6, std::min(xMin, xMax), std::max(xMin, xMax));
    if (!discrete || frequencies.empty())
        return position;
    const auto above = std::lower_bound(frequencies.begin(), frequencies.end(), position);
    if (above == frequencies.end())
        return frequencies.back();
    // Returning here at the first point also protects the step back to the element before it.
    if (*above == position || above == frequencies.begin())
        return *above;
    const double below = *(above - 1);
    // Between points 1e9 and 2e9, a position of 1.5e9 is equally far from both and <= picks 1e9.
    return position - below <= *above - position ? below : *above;
}

ShowErrorsState ShowErrorsItemState(const ShowErrorsFacts& f) {
    if (!f.hasTrace || !f.materialDataTrace || !f.ofActiveChannel)
        return {};
    if (f.resultsHaveData)
        return {true, f.errorsShown};
    // Without result data the item stays enabled only while errors are shown, so that they can
    // still be switched off.
    return {f.errorsShown, f.errorsShown};
}

} // namespace chartmenu

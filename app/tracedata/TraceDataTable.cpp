/*
 * Builds the text table for a chart's active trace: column 0 holds frequencies_, and column n
 * holds values_[n - 1]. Update is the entry point: it refills the table through Rebuild and Fill
 * when the trace changed or the caller asks, then places the marker row anew. MoveMarkerToRow goes
 * the other way, from a table row to a marker command. The choice setters only change flags, so a
 * new choice shows after an Update with rebuild set.
 */
#include "app/tracedata/TraceDataTable.h"

#include "chart/markercmd/MarkerCommandTarget.h"
#include "chart/markercmd/MarkerCommands.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "model/command/CommandHistory.h"
#include "model/format/PlotFormat.h"

#include <cmath>
#include <cstdio>

namespace tracedata {

namespace {

constexpr const char* kFrequencyTitle = "Frequency(Hz)";

// The plot format each choice is read from, and whether its value is the x list (the
// Cole-Cole formats carry the real part in x, the imaginary part in y).
struct ChoiceSource {
    int format;
    bool fromX;
};
// Indexed by choice, like ChoiceTexts and checked_: the three must keep the same order, or a
// heading would stand over another quantity's values.
constexpr std::array<ChoiceSource, TraceDataTable::kChoiceCount> kSources{{
    {kPlotEpsColeCole, true},
    {kPlotEpsColeCole, false},
    {kPlotEpsLossTangent, false},
    {kPlotMuColeCole, true},
    {kPlotMuColeCole, false},
    {kPlotMuLossTangent, false},
}};

// Choices 3 to 5 are the permeability ones, which Fill leaves out when permeabilityColumns_ is
// off.
constexpr int kFirstPermeabilityChoice = 3;

CNewTrace* ActiveTrace(const CPlotModel* chart) {
    return chart != nullptr ? chart->GetActiveTrace() : nullptr;
}

} // namespace

const std::array<const char*, TraceDataTable::kChoiceCount>& TraceDataTable::ChoiceTexts() {
    static const std::array<const char*, kChoiceCount> texts{
        "\u03b5'", "\u03b5''", "Loss Tan \u03b5", "\u03bc'", "\u03bc''", "Loss Tan \u03bc"};
    return texts;
}

TraceDataTable::TraceDataTable() {
    checked_.fill(true);
}

bool TraceDataTable::IsChoiceChecked(int choice) const {
    return choice >= 0 && choice < kChoiceCount && checked_[static_cast<std::size_t>(choice)];
}

void TraceDataTable::SetChoiceChecked(int choice, bool checked) {
    if (choice >= 0 && choice < kChoiceCount) {
        checked_[static_cast<std::size_t>(choice)] = checked;
    }
}

std::string TraceDataTable::Caption(const CPlotModel* activeChart) {
    const CNewTrace* trace = ActiveTrace(activeChart);
    if (trace == nullptr) {
        return kCaption;
    }
    return std::string(kCaption) + " - " + trace->GetLabelText();
}

void TraceDataTable::Clear() {
    columns_.clear();
    frequencies_.clear();
    values_.clear();
    // With no shown trace and an id of -1, the next Update that finds an active trace rebuilds the
    // table.
    shownTrace_ = nullptr;
    shownTraceId_ = -1;
    markerRow_ = -1;
}

bool TraceDataTable::Update(const CPlotModel* activeChart, bool rebuild) {
    // Without a chart nothing changes. With a chart but no active trace, the choices and the
    // marker row go, while the rows stay as last filled.
    if (activeChart == nullptr) {
        return false;
    }
    CNewTrace* trace = activeChart->GetActiveTrace();
    if (trace == nullptr) {
        choicesShown_ = false;
        markerRow_ = -1;
        return false;
    }
    bool rebuilt = false;
    // The id is compared as well as the pointer, since a new trace can be allocated at a deleted
    // one's address. New values in the same trace are not noticed here; the caller has to pass
    // rebuild.
    if (trace != shownTrace_ || trace->GetId() != shownTraceId_ || rebuild) {
        Rebuild(*trace);
        shownTrace_ = trace;
        shownTraceId_ = trace->GetId();
        rebuilt = true;
    }
    PlaceMarkerRow(*trace);
    return rebuilt;
}

void TraceDataTable::Rebuild(const CNewTrace& trace) {
    Fill(trace);
    // A trace not measured yet holds NaN at every point: it lists no rows of "nan". (Without
    // a value column there is nothing to tell by.)
    bool any = false;
    // A single number anywhere keeps the whole table, including rows that are NaN in other places.
    for (const std::vector<double>& column : values_) {
        for (const double v : column) {
            if (!std::isnan(v)) {
                return;
            }
            any = true;
        }
    }
    if (!any) {
        return;
    }
    // Only the rows go: columns_ and the empty value lists stay, so the headings are still shown
    // and still match their lists.
    frequencies_.clear();
    for (std::vector<double>& column : values_) {
        column.clear();
    }
}

void TraceDataTable::Fill(const CNewTrace& trace) {
    columns_.clear();
    frequencies_.clear();
    values_.clear();
    columns_.push_back({kFrequencyTitle, kFrequencyWidth});
    CNewTrace::Values f, x, y;
    // Three layouts, tried in this order: network data gives Re and Im, teAndTm_ gives one TE or
    // TM column, and otherwise the checked choices each get a column. Only the last one shows the
    // choices.
    if (trace.GetDataKind() == CNewTrace::kKindNetwork) {
        choicesShown_ = false;
        columns_.push_back({"Re", kValueWidth});
        columns_.push_back({"Im", kValueWidth});
        trace.GetFormattedValues(kPlotPolar, f, x, y);
        frequencies_ = std::move(f);
        values_.push_back(std::move(x));
        values_.push_back(std::move(y));
        return;
    }
    if (teAndTm_) {
        choicesShown_ = false;
        const bool te = trace.GetPlotFormat() == 1;
        columns_.push_back({te ? "TE" : "TM", kValueWidth});
        trace.GetFormattedValues(kPlotEpsColeCole, f, x, y);
        frequencies_ = std::move(f);
        // One read supplies both cases: the x list is shown as TE, the y list as TM.
        values_.push_back(te ? std::move(x) : std::move(y));
        return;
    }
    choicesShown_ = true;
    // Each format once; a format that is not available leaves its lists empty.
    std::array<CNewTrace::Values, kPlotFormatCount> xs, ys;
    std::array<bool, kPlotFormatCount> read{};
    for (const ChoiceSource& s : kSources) {
        auto i = static_cast<std::size_t>(s.format);
        // The six choices draw on four formats, as each Cole-Cole format serves two of them, so
        // the lists are kept by format and reused.
        if (!read[i]) {
            CNewTrace::Values fi;
            trace.GetFormattedValues(s.format, fi, xs[i], ys[i]);
            // The permittivity format supplies the frequencies, and the permeability one steps in
            // only when that list came back empty. This relies on kSources naming the permittivity
            // format first.
            if (s.format == kPlotEpsColeCole) {
                frequencies_ = std::move(fi);
            } else if (frequencies_.empty() && s.format == kPlotMuColeCole) {
                frequencies_ = std::move(fi);
            }
            read[i] = true;
        }
    }
    for (int c = 0; c < kChoiceCount; ++c) {
        // Skipped choices leave no gap: with only choices 0 and 2 checked, choice 2 becomes column
        // 2 and its values are values_[1].
        if (!checked_[static_cast<std::size_t>(c)] ||
            (!permeabilityColumns_ && c >= kFirstPermeabilityChoice)) {
            continue;
        }
        const ChoiceSource& s = kSources[static_cast<std::size_t>(c)];
        const auto i = static_cast<std::size_t>(s.format);
        columns_.push_back({ChoiceTexts()[static_cast<std::size_t>(c)], kValueWidth});
        values_.push_back(s.fromX ? xs[i] : ys[i]);
    }
}

void TraceDataTable::PlaceMarkerRow(CNewTrace& trace) {
    markerRow_ = -1;
    const int slot = trace.GetActiveMarkerIndex();
    if (slot < 0) {
        return;
    }
    const CMarker* marker = trace.PeekMarker(slot);
    if (marker == nullptr) {
        return;
    }
    // The search runs over the trace's own frequency list, which can be longer than the table, for
    // example after Rebuild has emptied the rows. The result is then cut to the last row, or to -1
    // when there are no rows.
    markerRow_ = NearestRow(trace.GetFrequencyList(), marker->GetPosition());
    if (markerRow_ >= RowCount()) {
        markerRow_ = RowCount() - 1;
    }
}

std::string TraceDataTable::CellText(int row, int column) const {
    if (row < 0 || column < 0 || column >= static_cast<int>(columns_.size())) {
        return {};
    }
    const std::vector<double>& list =
        column == 0 ? frequencies_ : values_[static_cast<std::size_t>(column - 1)];
    // Checked against this column's own list, because a format that is not available leaves a
    // shorter or empty one; such cells are blank.
    if (row >= static_cast<int>(list.size())) {
        return {};
    }
    char text[64];
    // Six significant digits: 1234567890 is shown as 1.23457e+09.
    std::snprintf(text, sizeof text, "%g", list[static_cast<std::size_t>(row)]);
    return text;
}

int TraceDataTable::NearestRow(const std::vector<double>& frequencies, double position) {
    int best = -1;
    double bestDistance = 0.0;
    for (std::size_t i = 0; i < frequencies.size(); ++i) {
        const double d = std::fabs(frequencies[i] - position);
        // The strict comparison keeps the earlier row on a tie: for frequencies 1, 2, 3 and
        // position 2.5 the result is row 1. An empty list gives -1.
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

// Scrolls no further than needed to show row. With top 10 and 5 visible rows, 10 to 14 are in
// view: row 17 gives top 13, row 8 gives 8, and row 12 leaves 10.
int TraceDataTable::ScrollTop(int row, int top, int visibleRows) {
    if (visibleRows < 1) {
        visibleRows = 1;
    }
    if (row >= top + visibleRows) {
        return row - visibleRows + 1;
    }
    if (row < top) {
        return row;
    }
    return top;
}

bool TraceDataTable::MoveMarkerToRow(int row, const CPlotModel* activeChart,
                                     IMarkerCommandTarget& target) const {
    CNewTrace* trace = ActiveTrace(activeChart);
    // row counts in the table as last filled, while the marker belongs to the chart's present
    // active trace, so Update should have run for the same chart before.
    if (trace == nullptr || row < 0 || row >= RowCount()) {
        return false;
    }
    const int marker = trace->GetActiveMarkerIndex();
    if (marker < 0) {
        return false;
    }
    // The row's own frequency: the cell's six significant digits would put the marker
    // beside the point on a fine sweep.
    const double x = frequencies_[static_cast<std::size_t>(row)];
    // The move goes through the command history and names the trace by id, not by pointer.
    // markerRow_ is not changed here; the next Update places it.
    GetCommandHistory().Execute(new CSetMarkerAtCommand(&target, trace->GetId(), marker, x, 0,
                                                        target.IsMarkerCouplingOn()));
    return true;
}

} // namespace tracedata

#pragma once
// The rules of the trace-data table: which columns the active trace of the active chart
// shows, the column arrays the rows are formatted from on demand, the row of the active
// marker, how far the list scrolls to show it, and the marker move a chosen row asks for.
// A list widget draws what this holds; it never stores a row itself.
//
// Material traces (data kind 1) show the frequency and, for each ticked choice, e', e'', the
// loss tangent of e, u', u'' and the loss tangent of u; S-parameter traces (kind 2) show the
// frequency, the real and the imaginary part. Frequencies are in hertz; rows are 0-based. A
// trace with no value but NaN (nothing measured yet) has its columns and no rows.

#include <array>
#include <string>
#include <vector>

class CNewTrace;
class CPlotModel;
class IMarkerCommandTarget;

namespace tracedata {

struct ColumnSpec {
    std::string title;
    int width = 0; // pixels; every column is centred
};

class TraceDataTable {
public:
    static constexpr int kChoiceCount = 6;
    static constexpr int kFrequencyWidth = 110;
    static constexpr int kValueWidth = 130;
    static constexpr const char* kCaption = "Trace Data";

    // The choices' texts as shown, in check-box order (UTF-8, with the Greek letters).
    static const std::array<const char*, kChoiceCount>& ChoiceTexts();

    // All six choices ticked, no trace, no columns.
    TraceDataTable();

    // The permeability choices (u', u'', loss tangent of u) add columns, as by default; a
    // method without a permeability keeps their boxes but never their columns.
    void SetPermeabilityColumns(bool on) { permeabilityColumns_ = on; }
    bool PermeabilityColumns() const { return permeabilityColumns_; }

    bool IsChoiceChecked(int choice) const;
    void SetChoiceChecked(int choice, bool checked);
    // The label and the six check boxes are shown.
    bool ChoicesShown() const { return choicesShown_; }
    // Results in dB of TE (real part) and TM (imaginary part), as the arch application keeps
    // them: a result trace shows the frequency and one column, "TE" for a trace in format 1,
    // "TM" otherwise, and no choices. Takes effect at the next rebuild.
    void SetTeAndTmResults(bool on) { teAndTm_ = on; }

    // The pane's caption for that chart: "Trace Data - <label>" with an active trace,
    // "Trace Data" otherwise.
    static std::string Caption(const CPlotModel* activeChart);

    // Deletes every row and column and forgets the trace (no active trace any more).
    void Clear();
    // Follows the active chart (null: nothing happens). Without an active trace the choices
    // are hidden. A trace other than the one shown, or rebuild, rebuilds the columns and
    // their arrays; true then. Every call then places the marker row (MarkerRow).
    bool Update(const CPlotModel* activeChart, bool rebuild);

    const std::vector<ColumnSpec>& Columns() const { return columns_; }
    int RowCount() const { return static_cast<int>(frequencies_.size()); }
    // The cell as "%g"; empty beyond the column's array (an unavailable format).
    std::string CellText(int row, int column) const;
    const CNewTrace* ShownTrace() const { return shownTrace_; }
    // The row nearest to the active marker of the trace last updated; -1 without one.
    int MarkerRow() const { return markerRow_; }

    // The first row nearest to position; -1 for an empty list.
    static int NearestRow(const std::vector<double>& frequencies, double position);
    // The top row after bringing row into view: a row below the visible ones becomes the
    // last visible, one above becomes the first, otherwise top stays.
    static int ScrollTop(int row, int top, int visibleRows);

    // The operator chose row: the active trace's active marker goes to that row's frequency
    // through the command history (undoable "Set Marker At"). False, with nothing done and
    // no undo entry, without an active trace, without an active marker or for a bad row.
    bool MoveMarkerToRow(int row, const CPlotModel* activeChart,
                         IMarkerCommandTarget& target) const;

private:
    void Rebuild(const CNewTrace& trace);
    void Fill(const CNewTrace& trace);
    void PlaceMarkerRow(CNewTrace& trace);

    std::array<bool, kChoiceCount> checked_{};
    bool permeabilityColumns_ = true;
    bool choicesShown_ = true;
    bool teAndTm_ = false;
    // Never dereferenced: the trace may be gone; the id tells a new trace at the same address.
    const CNewTrace* shownTrace_ = nullptr;
    int shownTraceId_ = -1;
    std::vector<ColumnSpec> columns_;
    // frequencies_ is the first column; the others follow in column order.
    std::vector<double> frequencies_;
    std::vector<std::vector<double>> values_;
    int markerRow_ = -1;
};

} // namespace tracedata

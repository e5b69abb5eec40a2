/*
 * Edits its own copies of a chart's limit lines and switches and leaves the chart alone until
 * Apply writes the shown key back. Reload takes the copies from the active chart and settles which
 * key is shown. The editing methods then change the copies, call MarkChanged and, where a selected
 * row may be gone, pull the selection back into range with LimitSelection. LineRows and PointRows
 * turn the copies into display text. Reading and writing files is left to the host; here the path
 * is chosen and the resulting lines are placed.
 */
#include "chart/limit/ui/LimitLineEditor.h"

#include "chart/limit/LimitTestMgr.h"
#include "chart/limit/ui/LimitLineHost.h"
#include "model/format/PlotFormat.h"
#include "platform/text/Numbers.h"
#include "platform/text/Printf.h"
#include "platform/ui/core/FileDialog.h"

#include <algorithm>

namespace text = velloran::text;
namespace ui = velloran::ui;

namespace {

// Points hold their stimulus in Hz, while the X column shows and accepts MHz.
constexpr double kHzPerMHz = 1e6;
constexpr const char* kXmlFilter = "XML (*.xml)|*.xml||";
constexpr const char* kPrnFilter = "PRN (*.prn, Q7360R exported)|*.prn||";

// Gives -1 for an empty list. The cast precedes the subtraction because an unsigned 0 - 1 would
// wrap around.
int LastIndex(std::size_t count) {
    return static_cast<int>(count) - 1;
}

// An empty result means that no file was chosen; the callers then return without touching the
// lines.
std::optional<std::string> ChooseFile(bool open, const char* title, const char* filter) {
    ui::FileRequest request;
    request.open = open;
    request.title = title;
    request.filter = filter;
    request.overwritePrompt = !open;
    return ui::CurrentFileChooser().Choose(request);
}

} // namespace

CLimitLineEditor::CLimitLineEditor(ILimitLineHost& host) : m_host(host) {}

// Returns the active trace's channel, or kAllChannels while the flag is set. In the second case it
// also gives the channel a copy of each shared entry it lacks; entries the channel already has are
// kept.
int CLimitLineEditor::CurrentKey() {
    const int channel = m_host.GetActiveTraceChannel();
    if (!m_allChannels)
        return channel;
    constexpr int all = CLimitTestMgr::kAllChannels;
    if (channel != all) {
        // Checking for the shared key first keeps the indexing from creating an empty shared
        // entry.
        if (m_lines.count(channel) == 0 && m_lines.count(all) != 0)
            m_lines[channel] = m_lines[all];
        if (m_testOn.count(channel) == 0 && m_testOn.count(all) != 0)
            m_testOn[channel] = m_testOn[all];
        if (m_lineOn.count(channel) == 0 && m_lineOn.count(all) != 0)
            m_lineOn[channel] = m_lineOn[all];
    }
    return all;
}

// Returns true when the display has to be redrawn. Without force, an unchanged key returns early
// even if fromChart is set, so edits in progress survive. Taking the chart's data replaces all
// three maps and thereby drops unapplied edits under the other keys as well.
bool CLimitLineEditor::Reload(bool force, bool fromChart) {
    int key = CurrentKey();
    if (m_shown && key == m_shownKey && !force)
        return false;
    if (fromChart) {
        if (CLimitTestMgr* chart = m_host.GetActiveChartLimits()) {
            chart->CopyTo(m_testOn, m_lineOn, m_lines);
            m_allChannels = chart->GetAllChannels();
            key = CurrentKey(); // the chart's flag may choose another key
        }
    }
    m_shownKey = key;
    m_shown = true;
    LimitSelection();
    return true;
}

// Looks the key up without creating it, which lets the const methods use it; null means the key
// has no entry.
const std::vector<LimitLine>* CLimitLineEditor::ShownLines() const {
    const auto it = m_lines.find(m_shownKey);
    return it != m_lines.end() ? &it->second : nullptr;
}

// The pointer leads into the vector, so it must not be kept after lines are added, removed or
// replaced.
LimitLine* CLimitLineEditor::SelectedLineData() {
    std::vector<LimitLine>& lines = Lines();
    if (m_selectedLine < 0 || m_selectedLine >= static_cast<int>(lines.size()))
        return nullptr;
    return &lines[static_cast<std::size_t>(m_selectedLine)];
}

// Only lowers the indexes: with three lines left, selection 5 becomes 2, while -1 stays -1, so
// nothing gets selected by itself. Without a selected line there is no selected point either. Call
// it after a change that can shorten a list or switch the line.
void CLimitLineEditor::LimitSelection() {
    const std::vector<LimitLine>* lines = ShownLines();
    const std::size_t lineCount = lines != nullptr ? lines->size() : 0;
    m_selectedLine = std::min(m_selectedLine, LastIndex(lineCount));
    if (m_selectedLine < 0) {
        m_selectedPoint = std::min(m_selectedPoint, -1);
        return;
    }
    const std::size_t pointCount = (*lines)[static_cast<std::size_t>(m_selectedLine)].points.size();
    m_selectedPoint = std::min(m_selectedPoint, LastIndex(pointCount));
}

void CLimitLineEditor::AddLine() {
    LimitLine line;
    line.type = BuildLimitLineTypeNames().front();
    line.format = kPlotEpsReal;
    // Two connected points give the new line one segment, which takes shape once their values are
    // edited.
    line.points = {LimitPoint{0, 0, true}, LimitPoint{0, 0, true}};
    Lines().push_back(line);
    m_selectedLine = LastIndex(Lines().size());
    // The point index may still come from a longer line and exceed the two new points.
    LimitSelection();
    MarkChanged();
}

void CLimitLineEditor::DeleteLine() {
    std::vector<LimitLine>& lines = Lines();
    if (m_selectedLine < 0 || m_selectedLine >= static_cast<int>(lines.size()))
        return;
    lines.erase(lines.begin() + m_selectedLine);
    // The index now names the line that followed. After the last of three lines is deleted, index
    // 2 becomes 1.
    LimitSelection();
    MarkChanged();
}

void CLimitLineEditor::SelectLine(int row) {
    if (row < 0)
        return;
    // A row past the end is brought back by LimitSelection, which also fits the point index to the
    // new line.
    m_selectedLine = row;
    LimitSelection();
}

void CLimitLineEditor::AddPoint() {
    LimitLine* line = SelectedLineData();
    if (line == nullptr)
        return;
    line->points.push_back(LimitPoint{0, 0, true});
    m_selectedPoint = LastIndex(line->points.size());
    MarkChanged();
}

void CLimitLineEditor::DeletePoint() {
    LimitLine* line = SelectedLineData();
    if (line == nullptr)
        return;
    if (m_selectedPoint >= 0 && m_selectedPoint < static_cast<int>(line->points.size()))
        line->points.erase(line->points.begin() + m_selectedPoint);
    LimitSelection();
    MarkChanged();
}

void CLimitLineEditor::SelectPoint(int row) {
    if (row < 0)
        return;
    m_selectedPoint = row;
    LimitSelection();
}

void CLimitLineEditor::SetTestOn(bool on) {
    m_testOn[m_shownKey] = on;
    MarkChanged();
}

void CLimitLineEditor::SetLineOn(bool on) {
    m_lineOn[m_shownKey] = on;
    MarkChanged();
}

bool CLimitLineEditor::IsTestOn() const {
    // A key without an entry reads as off and is not created.
    const auto it = m_testOn.find(m_shownKey);
    return it != m_testOn.end() && it->second;
}

bool CLimitLineEditor::IsLineOn() const {
    const auto it = m_lineOn.find(m_shownKey);
    return it != m_lineOn.end() && it->second;
}

void CLimitLineEditor::Apply() {
    if (!m_host.HasActiveView())
        return;
    CLimitTestMgr* chart = m_host.GetActiveChartLimits();
    if (chart == nullptr)
        return;
    const int key = m_shownKey;
    // The flag has to go first, because the chart's setters choose their key by it. Switching it
    // off also spreads the shared entry over the chart's other keys, which would overwrite values
    // set before.
    chart->SetAllChannels(m_allChannels);
    // Indexing creates what is missing, so a key without entries is applied as off and without
    // lines.
    chart->SetTestOn(key, m_testOn[key]);
    chart->SetLineOn(key, m_lineOn[key]);
    chart->SetLines(key, m_lines[key]);
    // Traces are recomputed once all settings are in place, and the view is refreshed after that,
    // so it can show the new results.
    if (ILimitTestTarget* traces = m_host.GetActiveChartTraces())
        chart->ApplyToChart(*traces, key);
    m_host.RefreshActiveView();
    // Only the applied key loses its mark; changes under other keys stay pending.
    m_changed.erase(key);
}

void CLimitLineEditor::Save() {
    const std::optional<std::string> path = ChooseFile(false, "Save As", kXmlFilter);
    if (!path)
        return;
    m_host.SaveLimitLines(*path, Lines());
}

void CLimitLineEditor::Load() {
    const std::optional<std::string> path = ChooseFile(true, "Open", kXmlFilter);
    if (!path)
        return;
    std::optional<std::vector<LimitLine>> lines = m_host.LoadLimitLines(*path);
    if (!lines)
        return;
    // Replaces the lines, where Import appends. A file that yields an empty list is accepted and
    // clears them.
    Lines() = std::move(*lines);
    LimitSelection();
    MarkChanged();
}

void CLimitLineEditor::Import() {
    const std::optional<std::string> path = ChooseFile(true, "Open", kPrnFilter);
    if (!path)
        return;
    std::optional<std::vector<LimitLine>> lines = m_host.ImportLimitLines(*path);
    if (!lines || lines->empty())
        return;
    std::vector<LimitLine>& shown = Lines();
    shown.insert(shown.end(), lines->begin(), lines->end());
    // Selects the last imported line.
    m_selectedLine = LastIndex(shown.size());
    LimitSelection();
    MarkChanged();
}

// The host's names are tried first and in its order, so of two formats with the same name the
// earlier one is taken. Other names go to PlotFormatFromName.
int CLimitLineEditor::TargetFormatOf(const std::string& name) const {
    for (const int format : m_host.GetTargetFormats())
        if (m_host.GetTargetName(format) == name)
            return format;
    return PlotFormatFromName(name);
}

// Column numbers are those of the dialog's tables. An empty result means the column offers no
// choices.
std::vector<std::string> CLimitLineEditor::Choices(List list, int column) const {
    if (list == kLineList && column == 1)
        return BuildLimitLineTypeNames();
    if (list == kLineList && column == 2) {
        std::vector<std::string> names;
        for (const int format : m_host.GetTargetFormats())
            names.push_back(m_host.GetTargetName(format));
        return names;
    }
    if (list == kPointList && column == 3)
        return {"Yes", "No"};
    return {};
}

// A line edit goes to the selected line; row matters only for the point list.
void CLimitLineEditor::EndCellEdit(List list, int row, int column, const std::string& cell) {
    LimitLine* line = SelectedLineData();
    if (line == nullptr)
        return;
    if (list == kLineList) {
        if (column == 1)
            line->type = cell;
        else if (column == 2)
            line->format = TargetFormatOf(cell);
        else
            return;
    } else {
        if (row < 0 || row >= static_cast<int>(line->points.size()))
            return;
        LimitPoint& p = line->points[static_cast<std::size_t>(row)];
        // An entry of 2400 is stored as 2.4e9 Hz. In the connected column, text other than "Yes"
        // disconnects the point.
        if (column == 1)
            p.stimulus = text::ParseDoublePrefix(cell) * kHzPerMHz;
        else if (column == 2)
            p.response = text::ParseDoublePrefix(cell);
        else if (column == 3)
            p.connect = cell == "Yes";
        else
            return;
    }
    // Reached only after a field was written, since the other columns return above.
    MarkChanged();
}

std::vector<LimitLineRow> CLimitLineEditor::LineRows() const {
    std::vector<LimitLineRow> rows;
    if (const std::vector<LimitLine>* lines = ShownLines()) {
        for (std::size_t i = 0; i < lines->size(); ++i) {
            const LimitLine& l = (*lines)[i];
            // Shown numbers start at 1, while the selection indexes start at 0.
            rows.push_back({text::Sprintf("%d", static_cast<int>(i + 1)), l.type,
                            m_host.GetTargetName(l.format)});
        }
    }
    return rows;
}

std::vector<LimitPointRow> CLimitLineEditor::PointRows() const {
    std::vector<LimitPointRow> rows;
    const std::vector<LimitLine>* lines = ShownLines();
    if (lines == nullptr || m_selectedLine < 0 || m_selectedLine >= static_cast<int>(lines->size()))
        return rows;
    const std::vector<LimitPoint>& points =
        (*lines)[static_cast<std::size_t>(m_selectedLine)].points;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const LimitPoint& p = points[i];
        // %g prints six significant digits, so 2400123456 Hz shows as 2400.12 while the point
        // keeps its full value.
        rows.push_back({text::Sprintf("%d", static_cast<int>(i + 1)),
                        text::Sprintf("%g", p.stimulus / kHzPerMHz),
                        text::Sprintf("%g", p.response), p.connect ? "Yes" : "No"});
    }
    return rows;
}

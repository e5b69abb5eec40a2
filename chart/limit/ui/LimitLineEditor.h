#pragma once
// The rules of the limit-line editor, Qt-free: its own copy of the active chart's limit-test
// settings, edited per channel key and written back to the chart on Apply; the line and point
// lists it shows, their selection, the drop-down choices and cell edits, and the files.
//
// The key shown is the channel of the active trace (-1 without one), or the all-channels key
// while the all-channels flag is set. Edits stay in the copy across trace activations until a
// reload from a chart replaces them; the keys with unapplied changes survive that reload.

#include "chart/limit/LimitLine.h"

#include <map>
#include <set>
#include <string>
#include <vector>

class ILimitLineHost;

// One row of the line list: number (1-based), type, format's short name.
struct LimitLineRow {
    std::string number, type, target;
    bool operator==(const LimitLineRow&) const = default;
};
// One row of the point list: number, stimulus in MHz, response, "Yes" or "No".
struct LimitPointRow {
    std::string number, x, y, connected;
    bool operator==(const LimitPointRow&) const = default;
};

class CLimitLineEditor {
public:
    enum List { kLineList = 1297, kPointList = 1298 };
    // The characters the typed cells of the point list accept.
    static constexpr const char* kPointChars = "+-0123456789.";

    explicit CLimitLineEditor(ILimitLineHost& host);

    // The key the active trace selects; with the all-channels flag set, the all-channels
    // entries are first copied to that channel where it has none, and the key is -200.
    int CurrentKey();
    // Nothing when the current key is the one shown and force is off. Otherwise, from a
    // chart, the copy becomes the active chart's settings; the key is shown. True when the
    // lists were refilled.
    bool Reload(bool force, bool fromChart);

    void AddLine();
    void DeleteLine();
    void SelectLine(int row);
    void AddPoint();
    void DeletePoint();
    void SelectPoint(int row);
    void SetTestOn(bool on);
    void SetLineOn(bool on);
    // Writes the shown key's switches and lines to the active chart and reruns its tests.
    void Apply();
    void Save();
    void Load();
    void Import();

    // The choices of a drop-down column of a list (empty for every other column).
    std::vector<std::string> Choices(List list, int column) const;
    // A cell edit ended with text (line list: on the selected line; point list: the row of
    // the selected line).
    void EndCellEdit(List list, int row, int column, const std::string& text);

    std::vector<LimitLineRow> LineRows() const;
    std::vector<LimitPointRow> PointRows() const;
    int SelectedLine() const { return m_selectedLine; }
    int SelectedPoint() const { return m_selectedPoint; }
    int ShownKey() const { return m_shownKey; }
    bool IsTestOn() const;
    bool IsLineOn() const;
    bool IsApplyEnabled() const { return m_changed.count(m_shownKey) != 0; }
    bool GetAllChannels() const { return m_allChannels; }
    const std::map<int, std::vector<LimitLine>>& EditedLines() const { return m_lines; }

private:
    std::vector<LimitLine>& Lines() { return m_lines[m_shownKey]; }
    const std::vector<LimitLine>* ShownLines() const;
    LimitLine* SelectedLineData();
    void LimitSelection();
    void MarkChanged() { m_changed.insert(m_shownKey); }
    // The format the application names so; a framework name otherwise.
    int TargetFormatOf(const std::string& name) const;

    ILimitLineHost& m_host;
    std::map<int, std::vector<LimitLine>> m_lines;
    std::map<int, bool> m_testOn;
    std::map<int, bool> m_lineOn;
    std::set<int> m_changed;
    int m_selectedLine = -1;
    int m_selectedPoint = -1;
    int m_shownKey = -1;
    bool m_shown = false; // a key was shown once
    bool m_allChannels = true;
};

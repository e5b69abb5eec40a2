#pragma once
// CNewTrace: one curve of a chart, the values of one data set in one of the 19 plot formats.
// It binds a source (a current-measurement container, a memory copy of one, or a trace-math
// definition), turns it into three parallel lists (frequencies in Hz, x values, y values),
// keeps one display format per plot format it has been shown in, holds ten marker slots,
// its pen, and the outcome of its chart's limit test.
//
// Types: 0 none, 1 data trace, 2 memory trace, 3 trace-math trace. Data kinds: 1 material
// results (formats 1-8), 2 S-parameter data (formats 9-18).

#include "chart/limit/LimitTestResult.h"
#include "chart/marker/Marker.h"
#include "chart/marker/MarkerOwner.h"
#include "chart/trace/TraceAttribute.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CArchive;
class CDataContainer;
class CDataContainerMgr;
class CDisplayFormat;
class CGuiEventDispatcher;
class CTraceMathInfo;
class CTraceMathMgr;
class ITraceChart;

class CNewTrace : public IMarkerOwner {
public:
    static constexpr int kSchema = 1;
    enum Type { kTypeNone = 0, kTypeData = 1, kTypeMemory = 2, kTypeMath = 3 };
    enum DataKind { kKindMaterial = 1, kKindNetwork = 2 };
    using Values = std::vector<double>;
    using IndexPairs = std::vector<std::pair<int, int>>;

    // No name, no source, number and id -1, format 0, inactive, not shown, empty lists.
    CNewTrace();
    // Releases display formats, source and error containers; deletes the markers.
    ~CNewTrace() override;
    CNewTrace(const CNewTrace&) = delete;
    CNewTrace& operator=(const CNewTrace&) = delete;

    // --- identity and binding
    void SetName(const char* name) { m_name = name != nullptr ? name : ""; }
    void SetName(const std::string& name) { m_name = name; }
    std::string GetName() const { return m_name; }
    void SetDataKind(int kind) { m_dataKind = kind; }
    int GetDataKind() const { return m_dataKind; }
    void SetType(int type) { m_type = type; }
    int GetType() const { return m_type; }
    void SetNumber(int number) { m_number = number; }
    int GetNumber() const { return m_number; }
    void SetId(int id) { m_id = id; }
    int GetId() const { return m_id; }
    // Release the old source, reference the new one, then UpdateData.
    void SetDataContainer(CDataContainer* container);
    CDataContainer* GetDataContainer() const { return m_container; }
    void SetTraceMathInfo(CTraceMathInfo* info);
    CTraceMathInfo* GetTraceMathInfo() const { return m_mathInfo; }
    // Stores the chart (not owned), then UpdateData so the chart's limit test runs.
    void SetPlot(ITraceChart* chart);
    ITraceChart* GetPlot() const { return m_chart; }
    void SetAttribute(const CTraceAttribute& attribute) { m_attribute = attribute; }
    CTraceAttribute GetAttribute() const { return m_attribute; }
    // Becoming active fires "OnTraceActivated" (0, 0) when the trace belongs to a chart.
    void SetActive(bool active);
    bool IsActive() const { return m_active; }
    bool IsShown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }
    CGuiEventDispatcher* GetEventDispatcher() const override;

    // --- values and formats
    void SetPlotFormat(int format);
    // 9 "Log Mag" for data kind 2, 1 "e'" otherwise.
    void SetDefaultPlotFormat();
    int GetPlotFormat() const { return m_plotFormat; }
    // Recomputes the lists and the limit-test outcome.
    void UpdateData();
    // The lists of any format without changing the trace; the source's validity flag (false
    // without a source, lists then untouched).
    bool GetFormattedValues(int format, Values& f, Values& x, Values& y) const;
    // Replaces the three lists when their counts are equal; otherwise shows "Incomplete data
    // for display!" and keeps the old ones.
    bool SetValues(const Values& f, const Values& x, const Values& y);
    // The container's frequencies for types 1 and 2, the trace's own otherwise.
    const Values& GetFrequencyList() const;
    const Values& GetXValues() const { return m_x; }
    const Values& GetYValues() const { return m_y; }
    // Last and first frequency; false (both 0) on an empty trace.
    bool GetFrequencyRange(double& maximum, double& minimum) const;
    // The trace's values at a stimulus: linear between the frequencies around it; at or
    // below the first frequency the first point, beyond the last the last point. False on an
    // empty trace (outputs 0).
    bool InterpolateAt(double stimulus, double& x, double& y) const;
    // Channel of the trace's data, following trace math to a container; -1 when none.
    int GetChannel() const;
    bool HasGaps() const;
    void GetGaps(IndexPairs& out) const;
    void GetFailedSegments(IndexPairs& out) const { out = m_limit.failRuns; }
    int GetLimitTestResult() const { return m_limit.result; }
    const LimitTestResult& GetLimitTestOutcome() const { return m_limit; }
    const std::vector<int>& GetLimitPointResults() const { return m_limit.pointResults; }
    const std::vector<double>& GetUpperBounds() const { return m_limit.upperBounds; }
    const std::vector<double>& GetLowerBounds() const { return m_limit.lowerBounds; }

    // Errors shown with the trace ("Show Errors"): each container referenced once.
    void ShowErrors(const std::vector<CDataContainer*>& containers);
    void HideErrors();
    bool AreErrorsShown() const { return m_errorsShown; }
    const std::vector<CDataContainer*>& GetErrorContainers() const { return m_errors; }

    // "Tr %d  " and the name; " ?" behind it for a math trace whose definition is invalid.
    std::string GetLabelText() const;
    // A new trace on the same source with copies of name, kind, type, format, pen, display
    // formats (unshared copies) and marker states. The caller owns it.
    std::unique_ptr<CNewTrace> Clone() const;

    // --- display formats and scales
    // Of the current format, created (with its default scale) on first use.
    CDisplayFormat* GetDisplayFormat();
    CDisplayFormat* FindDisplayFormat(int format) const;
    void SetDisplayFormat(CDisplayFormat* format);
    void SetDisplayFormatFor(int plotFormat, CDisplayFormat* format);
    const std::map<std::uint16_t, CDisplayFormat*>& GetDisplayFormats() const { return m_formats; }
    void SetDefaultScale();
    void Autoscale();
    void GetDefaultXRange(double& minimum, double& maximum);
    void GetDefaultYRange(double& minimum, double& maximum);
    void GetAutoXRange(double& minimum, double& maximum);
    void GetAutoYRange(double& minimum, double& maximum);
    void GetXDataRange(double& minimum, double& maximum);
    void GetYDataRange(double& minimum, double& maximum);
    void FitXScalesToFrequencyRange();
    // FitXScalesToFrequencyRange after a refresh of the data; when the sweep differs from the
    // one the last such call saw, an x range that showed that whole sweep shows the new one
    // whole, wider or narrower. A range the operator narrowed is only fitted.
    void FollowFrequencyRange();

    // --- markers (slots 0-9; other slots give null and the operations do nothing)
    CMarker* GetMarker(int slot);
    // The marker of the slot when it exists; never creates one.
    CMarker* PeekMarker(int slot) const;
    void SetMarkerState(int slot, bool on, bool activate, double stimulus, bool delta,
                        bool discrete);
    void TurnMarkerOn(int slot, double stimulus, bool delta, bool discrete);
    void TurnMarkerOff(int slot);
    CMarker* SetMarkerPosition(int slot, double stimulus);
    void SetMarkerDelta(int slot, bool on);
    void SetMarkerDiscrete(int slot, bool on);
    void SetMarkerDragging(int slot, bool on);
    void ActivateMarker(int slot);
    int GetActiveMarkerIndex() const;

    // int32 schema 1, name, data kind, type, number, id, the source's registry id (types
    // 1-3), the attribute, plot format, the display formats (count, then 16-bit key and
    // record each), active and shown bytes, slot count 10, marker count, then slot and
    // record per marker. Loading binds the source by id without a new reference. An unknown
    // source id, a marker slot outside 0-9 or twice, a count beyond the stream, or a bad
    // schema throws the archive error and leaves the trace as it was.
    void Serialize(CArchive& ar);
    void Serialize(CArchive& ar, CDataContainerMgr& containers, CTraceMathMgr& maths);
    // Forgets the source without releasing it: a loaded binding whose stored reference
    // never came to count (the setup that held it failed to load).
    void DetachSource() {
        m_container = nullptr;
        m_mathInfo = nullptr;
    }

private:
    void ReleaseSource();
    void ReleaseFormats();
    bool FormattedFromMath(int format, Values& f, Values& x, Values& y) const;
    void RunLimitTest();
    void LogAdjust(bool logAxis, double& minimum, double& maximum) const;

    std::string m_name;
    int m_dataKind = 0;
    int m_type = kTypeNone;
    int m_number = -1;
    int m_id = -1;
    CDataContainer* m_container = nullptr;
    CTraceMathInfo* m_mathInfo = nullptr;
    CTraceAttribute m_attribute;
    Values m_f;
    Values m_x;
    Values m_y;
    int m_plotFormat = 0;
    std::map<std::uint16_t, CDisplayFormat*> m_formats;
    // The sweep (Hz) the last FollowFrequencyRange saw; none while max <= min.
    double m_followedMin = 0.0, m_followedMax = 0.0;
    bool m_active = false;
    bool m_shown = false;
    std::array<std::unique_ptr<CMarker>, CMarker::kSlotCount> m_markers;
    ITraceChart* m_chart = nullptr;
    bool m_errorsShown = false;
    std::vector<CDataContainer*> m_errors;
    LimitTestResult m_limit;
};

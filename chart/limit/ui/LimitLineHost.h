#pragma once
// What the limit-line editor needs of the application: the active chart view's active chart
// (its limit-test settings and its traces), the channel of its active trace, a refresh after
// Apply, and the limit-line files. The main frame implements it; CViewLimitLineHost
// (ViewLimitLineHost.h) does the chart half over a chart view.

#include "chart/limit/LimitLine.h"

#include <optional>
#include <string>
#include <vector>

class CLimitTestMgr;
class ILimitTestTarget;

class ILimitLineHost {
public:
    virtual ~ILimitLineHost() = default;

    // False while the main frame has no active chart view.
    virtual bool HasActiveView() const = 0;
    // The active chart's 0-based index in its view; -1 without one.
    virtual int GetActiveChartIndex() const = 0;
    // The active chart's own settings and traces; null without an active chart.
    virtual CLimitTestMgr* GetActiveChartLimits() = 0;
    virtual ILimitTestTarget* GetActiveChartTraces() = 0;
    // The channel of the active chart's active trace; -1 without a view, chart or trace.
    virtual int GetActiveTraceChannel() const = 0;
    // After Apply: the view refreshes its charts and repaints.
    virtual void RefreshActiveView() = 0;
    // The display formats a line can test, in the order offered, and the application's name
    // of a format (Dera names formats 1 and 2 "TE" and "TM").
    virtual std::vector<int> GetTargetFormats() const = 0;
    virtual std::string GetTargetName(int format) const = 0;

    // The files. Each gets the path the operator chose. Save appends ".xml" unless the
    // extension is XML in any case and returns false after telling the operator of a failure;
    // Load and Import give nothing for another extension or for a file they could not read
    // (after telling the operator), and the editor then keeps its lines.
    virtual bool SaveLimitLines(const std::string& path, const std::vector<LimitLine>& lines) = 0;
    virtual std::optional<std::vector<LimitLine>> LoadLimitLines(const std::string& path) = 0;
    // Four MAX lines (e', e'', u', u'') from a PRN data file.
    virtual std::optional<std::vector<LimitLine>> ImportLimitLines(const std::string& path) = 0;

protected:
    ILimitLineHost() = default;
    ILimitLineHost(const ILimitLineHost&) = default;
    ILimitLineHost& operator=(const ILimitLineHost&) = default;
};

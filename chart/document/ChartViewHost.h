#pragma once
// What the chart document and its view need of the application document and main frame. The
// application answers every operation; a document without an application (tests, report
// rendering, the headless file tools) gets NoChartViewHost.

#include "chart/limit/LimitLine.h"
#include "model/format/PlotFormat.h"

#include <string>
#include <vector>

class IGuiEventListener;

class IChartViewHost {
public:
    virtual ~IChartViewHost() = default;
    // The active channel's sweep in hertz; false without a channel.
    virtual bool GetActiveFrequencyRange(double& start, double& stop) = 0;
    virtual std::string GetDefaultTitle() = 0;
    virtual std::string GetDefaultSubtitle() = 0;
    // The main frame's listener of chart events; null when there is none.
    virtual IGuiEventListener* GetFrameListener() = 0;
    // The trace-data pane: reload the values (true) or only refresh the readouts (false).
    virtual void RefreshTraceData(bool reload) = 0;
    // The active chart's active trace changed: tool bar and Chart menu follow its data kind.
    virtual void ActiveTraceChanged(int dataKind) = 0;
    // A right click in view pixels, after the charts saw it; onTraceName when it hit a
    // trace-name label (that trace is then active).
    virtual void ShowContextMenu(int x, int y, bool onTraceName) = 0;
    // The names an application gives a display format (0-18): the short one of tables and
    // report titles, and the long one a chart writes above its grid. An application that does
    // not name its formats itself answers PlotFormatShortName and PlotFormatLongNameW.
    virtual std::string GetFormatShortName(int format) = 0;
    virtual std::wstring GetFormatLongName(int format) = 0;
    // The display formats a limit line can test, in the order its editor offers them. An
    // application that shows every format answers BuildLimitLineFormats().
    virtual std::vector<int> GetLimitLineFormats() = 0;
    // A message box of the view ("Copy to clipboard" failures).
    virtual void ShowMessage(const std::string& caption, const std::string& text) = 0;
};

// The host of a chart document without an application: no channel, no frame, no menus.
class NoChartViewHost : public IChartViewHost {
public:
    bool GetActiveFrequencyRange(double&, double&) override { return false; }
    std::string GetDefaultTitle() override { return {}; }
    std::string GetDefaultSubtitle() override { return {}; }
    IGuiEventListener* GetFrameListener() override { return nullptr; }
    void RefreshTraceData(bool) override {}
    void ActiveTraceChanged(int) override {}
    void ShowContextMenu(int, int, bool) override {}
    // The framework's names: no application names them otherwise.
    std::string GetFormatShortName(int format) override { return PlotFormatShortName(format); }
    std::wstring GetFormatLongName(int format) override { return PlotFormatLongNameW(format); }
    std::vector<int> GetLimitLineFormats() override { return BuildLimitLineFormats(); }
    // No application window to show it in.
    void ShowMessage(const std::string&, const std::string&) override {}
};

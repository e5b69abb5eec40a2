#pragma once
// What the chart document and its view need of the application document and main frame. Every
// operation has a harmless default, so a document without an application (tests, report
// rendering, the headless file tools) works on its own.

#include "model/format/PlotFormat.h"

#include <string>

class IGuiEventListener;

class IChartViewHost {
public:
    virtual ~IChartViewHost() = default;
    // The active channel's sweep in hertz; false without a channel.
    virtual bool GetActiveFrequencyRange(double& start, double& stop) {
        (void)start;
        (void)stop;
        return false;
    }
    virtual std::string GetDefaultTitle() { return {}; }
    virtual std::string GetDefaultSubtitle() { return {}; }
    // The main frame's listener of chart events; null when there is none.
    virtual IGuiEventListener* GetFrameListener() { return nullptr; }
    // The trace-data pane: reload the values (true) or only refresh the readouts (false).
    virtual void RefreshTraceData(bool reload) { (void)reload; }
    // The active chart's active trace changed: tool bar and Chart menu follow its data kind.
    virtual void ActiveTraceChanged(int dataKind) { (void)dataKind; }
    // A right click in view pixels, after the charts saw it; onTraceName when it hit a
    // trace-name label (that trace is then active).
    virtual void ShowContextMenu(int x, int y, bool onTraceName) {
        (void)x;
        (void)y;
        (void)onTraceName;
    }
    // The names an application gives a display format (0-18): the short one of tables and
    // report titles, and the long one a chart writes above its grid. The framework's names
    // unless the application names its formats itself.
    virtual std::string GetFormatShortName(int format) { return PlotFormatShortName(format); }
    virtual std::wstring GetFormatLongName(int format) { return PlotFormatLongNameW(format); }
    // A message box of the view ("Copy to clipboard" failures).
    virtual void ShowMessage(const std::string& caption, const std::string& text) {
        (void)caption;
        (void)text;
    }
};

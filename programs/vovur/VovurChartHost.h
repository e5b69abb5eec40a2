#pragma once
// The chart view of the probe window: the document's side of it (sweep range, chart titles,
// the active channel's results) and of its commands; the main window's side is the frame's.

#include "app/frame/ui/FrameChartHost.h"
#include "chart/viewmenu/ChartCommandHost.h"

#include <memory>

class CChartViewCommands;
class CNewView;
class CVovurDoc;

namespace velloran::ui {
class CommandTarget;
class MainFrame;
} // namespace velloran::ui

namespace vovur {

class VovurChartHost : public frame::FrameChartHost, public IChartCommandHost {
public:
    VovurChartHost();
    ~VovurChartHost() override;
    void SetDocument(CVovurDoc* doc) { doc_ = doc; }
    // The view's command target, made on first use for that view and main window.
    velloran::ui::CommandTarget* Commands(CNewView& view, velloran::ui::MainFrame& frame);
    // What "Measurement Report..." runs.
    void SetReport(std::function<void()> report) { report_ = std::move(report); }

    // IChartViewHost
    bool GetActiveFrequencyRange(double& start, double& stop) override;
    std::string GetDefaultTitle() override { return "Title"; }
    std::string GetDefaultSubtitle() override { return "SubTitle"; }
    void ActiveTraceChanged(int dataKind) override;
    void ShowContextMenu(int x, int y, bool onTraceName) override;

    // IChartCommandHost
    bool HasMeasData(int type) override;
    void NewActiveTrace(int format) override;
    void RunDocumentCommand(velloran::ui::CommandId id) override;
    void MeasurementReport() override {
        if (report_)
            report_();
    }

private:
    CVovurDoc* doc_ = nullptr;
    CNewView* view_ = nullptr;
    velloran::ui::MainFrame* frame_ = nullptr;
    std::unique_ptr<CChartViewCommands> commands_;
    std::function<void()> report_;
};

// The active channel's results (e' first) as the active trace of the active chart; nothing
// without an active channel.
void AddDefaultDataTrace(CNewView& view, CVovurDoc& doc);

} // namespace vovur

#pragma once
// The chart view's host as every application with a channel manager answers it: the view's
// command target made once for the view and the main window, the context menus and the
// active trace's kind passed on to it, "New Trace" of the active channel's results through the
// command history and the document's commands run as if chosen from the main menu. The
// application says which channel is active and where the channels' frequencies are, and adds
// its own answers.

#include "app/frame/ui/FrameChartHost.h"
#include "chart/viewmenu/ChartCommandHost.h"

#include <memory>

class CChartViewCommands;
class CNewView;
class IChannelFrequencies;

namespace velloran::ui {
class CommandTarget;
class MainFrame;
} // namespace velloran::ui

namespace frame {

class FrameChartCommands : public FrameChartHost, public IChartCommandHost {
public:
    explicit FrameChartCommands(FrameApp& app);
    ~FrameChartCommands() override;
    // The view's command target, made on first use for that view and main window.
    velloran::ui::CommandTarget* Commands(CNewView& view, velloran::ui::MainFrame& frame);
    CChartViewCommands* ViewCommands() const { return commands_.get(); }

    // IChartViewHost
    void ActiveTraceChanged(int dataKind) override;
    void ShowContextMenu(int x, int y, bool onTraceName) override;

    // IChartCommandHost
    bool HasMeasData(int type) override;
    void NewActiveTrace(int format) override;
    void RunDocumentCommand(velloran::ui::CommandId id) override;

protected:
    // The active channel's number, 0 or less without one (also before the document is set).
    virtual int ActiveChannelNumber() const = 0;
    // The channel manager's frequencies; null before the document is set.
    virtual const IChannelFrequencies* ChannelFrequencies() const = 0;

    CNewView* View() const { return view_; }
    velloran::ui::MainFrame* MainWindow() const { return frame_; }

private:
    CNewView* view_ = nullptr;
    velloran::ui::MainFrame* frame_ = nullptr;
    std::unique_ptr<CChartViewCommands> commands_;
};

} // namespace frame

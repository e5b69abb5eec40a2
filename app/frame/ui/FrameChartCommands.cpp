/*
 * Answers the chart view's requests by passing them to one command target, to the command history
 * or to the main window. That target is made on the first call of Commands, which also stores the
 * view and window; until then the forwarding methods do nothing.
 */
#include "app/frame/ui/FrameChartCommands.h"

#include "chart/view/NewView.h"
#include "chart/viewcmd/TraceCommands.h"
#include "chart/viewmenu/ChartViewCommands.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "platform/ui/MainFrame.h"

namespace frame {

namespace {
constexpr int kMaterialResults = 8;
} // namespace

FrameChartCommands::FrameChartCommands(FrameApp& app) : FrameChartHost(app) {}
FrameChartCommands::~FrameChartCommands() = default;

velloran::ui::CommandTarget* FrameChartCommands::Commands(CNewView& view,
                                                          velloran::ui::MainFrame& frame) {
    // Later calls return the same target and ignore their arguments, so it stays bound to the
    // first view and window.
    if (!commands_) {
        view_ = &view;
        frame_ = &frame;
        commands_ = std::make_unique<CChartViewCommands>(view, *this, GetCommandHistory());
        commands_->SetDialogParent(&frame);
    }
    return commands_.get();
}

void FrameChartCommands::ActiveTraceChanged(int dataKind) {
    if (commands_)
        commands_->ActiveTraceKindChanged(dataKind);
}

void FrameChartCommands::ShowContextMenu(int x, int y, bool onTraceName) {
    if (commands_)
        commands_->ShowContextMenu(x, y, onTraceName);
}

bool FrameChartCommands::HasMeasData(int type) {
    const int channel = ActiveChannelNumber();
    // The channel is tested first, so the measurement manager is not asked while no channel is
    // active.
    return channel > 0 && GetActiveMeasMgr()->HasData(type, CMeasDataId(channel, 0));
}

void FrameChartCommands::NewActiveTrace(int format) {
    const IChannelFrequencies* channels = ChannelFrequencies();
    // A trace needs the frequencies, a view and an active chart in it; lacking one, the request is
    // dropped without a message.
    if (channels == nullptr || view_ == nullptr || view_->GetActivePlot() == nullptr)
        return;
    const int channel = ActiveChannelNumber();
    if (channel <= 0)
        return;
    GetCommandHistory().Execute(new CNewActiveTraceCommand(
        channels, view_, "Data", CMeasDataId(channel, 0), kMaterialResults, format));
}

void FrameChartCommands::RunDocumentCommand(velloran::ui::CommandId id) {
    if (frame_ != nullptr)
        frame_->RunCommand(id);
}

} // namespace frame

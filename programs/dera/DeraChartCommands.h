#pragma once
// The arch application's commands on its chart view, by this application's numbers: the
// formats of the active trace (TE and TM of a result, the ten two-port formats of data),
// "Format All", "New Trace" TE and TM, Autoscale, Undo and Redo, each with its update rule,
// and the two context menus. TM is offered only while the active channel measures both
// positions. The framework's chart commands of its menus (scale coupling, charts, titles,
// trace attributes, fonts) run the framework's handlers, and the document's chart dialogs
// (Set Scale..., Default, Data->Memory..., Marker...) the frame's.

#include "app/frame/ui/FrameChartDialogs.h"
#include "chart/viewmenu/NoLineModelHost.h"
#include "platform/ui/core/CommandTarget.h"
#include "platform/ui/core/MenuTable.h"

#include <memory>
#include <vector>

class CArchDoc;
class CChartViewCommands;
class CNewView;

namespace dera {

// What the framework's chart handlers ask of the document, for the commands Dera passes to
// them (scale coupling, charts, titles, trace attributes, fonts): none of these asks for
// results, models, error bands, reports or the tool bar, which Dera serves itself. An arch
// channel has no transmission-line model and its traces no error bands.
class DeraFrameworkHost : public chartmenu::NoLineModelHost<> {
public:
    explicit DeraFrameworkHost(const CArchDoc& document) : doc_(document) {}
    bool IsOperatorMode() override;
    // Dera's own "New Trace" handlers make its traces.
    bool HasMeasData(int) override { return false; }
    void NewActiveTrace(int) override {}
    // Dera's document commands and its report are on its own menus, not the framework's.
    void RunDocumentCommand(velloran::ui::CommandId) override {}
    void MeasurementReport() override {}
    // Dera's tool bar has no format buttons.
    void ShowFormatButtons(int) override {}

private:
    const CArchDoc& doc_;
};

class DeraChartCommands : public velloran::ui::CommandTarget {
public:
    using CommandId = velloran::ui::CommandId;
    using CommandUi = velloran::ui::CommandUi;

    DeraChartCommands(CNewView& view, CArchDoc& document);
    ~DeraChartCommands() override;
    bool ExecuteCommand(CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(CommandUi& ui) override;

    // The menu a right click opens: on a trace (onTrace) the trace menu for its data kind,
    // else the chart menu.
    std::vector<velloran::ui::MenuItem> ContextMenu(bool onTrace) const;
    // Opens it at the view's point (x, y) and runs the choice.
    void ShowContextMenu(int x, int y, bool onTrace);
    // A choice of either context menu: there "Autoscale" and "Reset Scale" act on the active
    // trace, as the framework's context menus do; the rest as from the main menu.
    void RunContextCommand(CommandId id);

    void OnFormat(CommandId id);
    void OnFormatAll(CommandId id);
    void OnNewTrace(CommandId id);
    void OnAutoscale();
    void OnUndo();
    void OnRedo();
    void UpdateFormat(CommandUi& ui);
    void UpdateFormatAll(CommandUi& ui);
    void UpdateNewTrace(CommandUi& ui);
    void UpdateAutoscale(CommandUi& ui);
    void UpdateUndo(CommandUi& ui);
    void UpdateRedo(CommandUi& ui);
    void OnFrameworkCommand(CommandId id);
    void UpdateFrameworkCommand(CommandUi& ui);
    void OnDialog(CommandId id);
    void UpdateDialog(CommandUi& ui);

private:
    static const velloran::ui::CommandMap<DeraChartCommands>& Map();
    bool ActiveChannelMeasuresTm() const;
    int ActiveTraceKind() const;

    CNewView& view_;
    CArchDoc& doc_;
    DeraFrameworkHost frameworkHost_;
    std::unique_ptr<CChartViewCommands> framework_;
    frame::FrameChartDialogs dialogs_;
};

} // namespace dera

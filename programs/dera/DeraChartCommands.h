#pragma once
// The arch application's commands on its chart view, by this application's numbers: the TE
// and TM formats of a result trace, "New Trace" TE and TM, Autoscale, Undo and Redo, each with
// its update rule. TM is offered only while the active channel measures both positions.

#include "platform/ui/core/CommandTarget.h"

class CArchDoc;
class CNewView;

namespace dera {

class DeraChartCommands : public velloran::ui::CommandTarget {
public:
    using CommandId = velloran::ui::CommandId;
    using CommandUi = velloran::ui::CommandUi;

    DeraChartCommands(CNewView& view, CArchDoc& document) : view_(view), doc_(document) {}
    bool ExecuteCommand(CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(CommandUi& ui) override;

    void OnFormat(CommandId id);
    void OnNewTrace(CommandId id);
    void OnAutoscale();
    void OnUndo();
    void OnRedo();
    void UpdateFormat(CommandUi& ui);
    void UpdateNewTrace(CommandUi& ui);
    void UpdateAutoscale(CommandUi& ui);
    void UpdateUndo(CommandUi& ui);
    void UpdateRedo(CommandUi& ui);

private:
    static const velloran::ui::CommandMap<DeraChartCommands>& Map();
    bool ActiveChannelMeasuresTm() const;

    CNewView& view_;
    CArchDoc& doc_;
};

} // namespace dera

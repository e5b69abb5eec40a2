#pragma once
// The probe window's commands on its chart view by this application's numbers: the four e
// formats and the ten S-parameter formats of the "Chart" menu, its "New Trace" e entries,
// the document's chart dialogs (Set Scale..., Data->Memory..., Trace Math..., Marker...) and
// scales through the frame's, and the two context menus with the probe's "Format", "Format
// All" and "New Trace" entries; the View menu's "Undo" and "Redo" step the command history.
// What the probe does not number itself goes to the framework's chart commands.

#include "app/frame/ui/FrameChartDialogs.h"
#include "platform/ui/core/CommandTarget.h"

#include <vector>

class CChartViewCommands;
class CNewTrace;
class CNewView;
class IChartCommandHost;
class QWidget;

namespace vovur {

class VovurChartCommands : public velloran::ui::CommandTarget {
public:
    using CommandId = velloran::ui::CommandId;
    using CommandUi = velloran::ui::CommandUi;

    // dialogParent: the main window the document's chart dialogs open over.
    VovurChartCommands(CNewView& view, CChartViewCommands& framework, IChartCommandHost& host,
                       QWidget* dialogParent);

    // The main menu's format and "New Trace" entries.
    bool ExecuteCommand(CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(CommandUi& ui) override;

    // The context menu at a click in view pixels: the trace menu after a click on a
    // trace-name label, else the chart menu; the chosen entry runs at once.
    void ShowContextMenu(int x, int y, bool onTraceName);
    // An entry of either context menu, as chosen at view pixel x; false when nothing serves it.
    bool RunContextCommand(CommandId id, int x);
    velloran::ui::UpdateResult UpdateContextCommand(CommandUi& ui);
    // The "Chart" menu follows the active trace's kind.
    void ActiveTraceKindChanged(int kind) { activeKind_ = kind; }

private:
    CNewTrace* ActiveTrace() const;
    bool RunOwnContextCommand(CommandId id);
    velloran::ui::UpdateResult UpdateFrameworkEntry(CommandId framework, CommandUi& ui);
    void SetFormatOfKind(int kind, int format);

    CNewView& view_;
    CChartViewCommands& framework_;
    IChartCommandHost& host_;
    frame::FrameChartDialogs dialogs_;
    int activeKind_ = 0;
};

} // namespace vovur

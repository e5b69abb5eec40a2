#pragma once
// The chart view's command target: the "Chart" menu, the format buttons of the tool bar, the
// view's entries of the other menus and the two context menus, each with its update rule.
// Changes the operator may take back run as commands through the history; formats, scale
// coupling, scales, fonts and trace colours take effect directly.

#include "platform/ui/core/CommandTarget.h"

class CCommandHistory;
class CNewTrace;
class CNewView;
class IChartCommandHost;
class QWidget;

class CChartViewCommands : public velloran::ui::CommandTarget {
public:
    using CommandId = velloran::ui::CommandId;
    using CommandUi = velloran::ui::CommandUi;

    // The view's context menus go through this target from now on.
    CChartViewCommands(CNewView& view, IChartCommandHost& host, CCommandHistory& history);
    ~CChartViewCommands() override;

    bool ExecuteCommand(CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(CommandUi& ui) override;

    // The context menu at a click in view pixels: the trace menu after a click on a
    // trace-name label, else the chart menu. The chosen entry runs at once.
    void ShowContextMenu(int x, int y, bool onTraceName);
    // What the tool bar and the "Chart" menu show follows the active trace's data kind.
    void ActiveTraceKindChanged(int kind);

    // Dialog parents (the main window); the view when unset.
    void SetDialogParent(QWidget* parent) { dialogParent = parent; }

    // Handlers, public for the menu tests and the application.
    void SetActiveTraceFormat(int format);
    void SetScaleCoupling(int mode);
    void InsertMarkerAt(int x);
    void SetMarkerAt();
    void OnTraceAttributes();
    void OnFont();

private:
    static const velloran::ui::CommandMap<CChartViewCommands>& Map();
    void OnFormat(CommandId id);
    void OnTraceFormat(CommandId id);
    void OnFormatAll(CommandId id);
    void OnNewTrace(CommandId id);
    void OnCoupling(CommandId id);
    void OnNewChart();
    void OnDeleteChart();
    void OnTitle();
    void OnSubtitle();
    void OnShowErrors();
    void OnNrwDiscontinuity();
    void OnUndo();
    void OnRedo();
    void OnCopy();
    void OnReport();
    void OnDocumentCommand(CommandId id);
    void OnInsertMarker();
    void OnAutoscaleTrace();
    void OnResetScaleTrace();
    void OnAutoscaleAll();
    void OnResetScaleAll();
    void OnCopyChart();
    void OnMarkerDelete();
    void OnTraceRename();
    void OnTraceDelete();

    void UpdateFormat(CommandUi& ui);
    void UpdateTraceFormat(CommandUi& ui);
    void UpdateNewTrace(CommandUi& ui);
    void UpdateCoupling(CommandUi& ui);
    void UpdateShowErrors(CommandUi& ui);
    void UpdateNrw(CommandUi& ui);
    void UpdateUndo(CommandUi& ui);
    void UpdateRedo(CommandUi& ui);
    void UpdateMarker(CommandUi& ui);

    CNewTrace* ActiveTrace() const;
    QWidget* Parent() const;
    void Repaint();

    CNewView& view;
    IChartCommandHost& host;
    CCommandHistory& history;
    QWidget* dialogParent = nullptr;
    int activeKind = 0;
    int clickX = 0;
};

#pragma once
// What the chart view's commands need of the document and its main window. The view's
// library does not know the document: the application answers every operation (a forgotten
// one does not compile); tests give a recording one.

#include "chart/viewmenu/ChartCommandRules.h"
#include "platform/ui/core/CommandUi.h"

class CNewTrace;

class IChartCommandHost {
public:
    virtual ~IChartCommandHost() = default;
    // The profile value "OperatorMode" of "Preferences" is 1.
    virtual bool IsOperatorMode() = 0;
    // The active channel has current results of that container type (8: material results).
    virtual bool HasMeasData(int type) = 0;
    // A new "Data" trace of the active channel's material results in that plot format (1-8)
    // on the active chart, through the command history.
    virtual void NewActiveTrace(int format) = 0;
    // The active channel's measurement model, -1 without an active channel or where the
    // application's channels have no models.
    virtual int ActiveChannelModel() = 0;
    virtual void ShowNrwDiscontinuity() = 0;
    // "Show Errors": what its rule needs to know of the active trace, and the toggle itself.
    virtual chartmenu::ShowErrorsFacts ShowErrorsFactsOf(CNewTrace* trace) = 0;
    virtual void ToggleShowErrors(CNewTrace& trace) = 0;
    // A command of the document or the main window ("Set Scale...", "Marker...", "Trace
    // Math...", "Measurements..."), run as if chosen from the main menu.
    virtual void RunDocumentCommand(velloran::ui::CommandId id) = 0;
    // "Measurement Report...".
    virtual void MeasurementReport() = 0;
    // The main window's tool bar shows the format buttons of that data kind.
    virtual void ShowFormatButtons(int kind) = 0;
};

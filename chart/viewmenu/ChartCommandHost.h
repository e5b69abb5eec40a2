#pragma once
// What the chart view's commands need of the document and its main window. The view's
// library does not know the document: the application implements this; tests give a
// recording one. Every operation has a harmless default.

#include "chart/viewmenu/ChartCommandRules.h"
#include "platform/ui/core/CommandUi.h"

class CNewTrace;

class IChartCommandHost {
public:
    virtual ~IChartCommandHost() = default;
    // The profile value "OperatorMode" of "Preferences" is 1.
    virtual bool IsOperatorMode() { return false; }
    // The active channel has current results of that container type (8: material results).
    virtual bool HasMeasData(int type) {
        (void)type;
        return false;
    }
    // A new "Data" trace of the active channel's material results in that plot format (1-8)
    // on the active chart, through the command history.
    virtual void NewActiveTrace(int format) { (void)format; }
    // The active channel's measurement model, -1 without an active channel.
    virtual int ActiveChannelModel() { return -1; }
    virtual void ShowNrwDiscontinuity() {}
    // "Show Errors": what its rule needs to know of the active trace, and the toggle itself.
    virtual chartmenu::ShowErrorsFacts ShowErrorsFactsOf(CNewTrace* trace) {
        chartmenu::ShowErrorsFacts facts;
        facts.hasTrace = trace != nullptr;
        return facts;
    }
    virtual void ToggleShowErrors(CNewTrace& trace) { (void)trace; }
    // A command of the document or the main window ("Set Scale...", "Marker...", "Trace
    // Math...", "Measurements..."), run as if chosen from the main menu.
    virtual void RunDocumentCommand(velloran::ui::CommandId id) { (void)id; }
    // "Measurement Report...".
    virtual void MeasurementReport() {}
    // The main window's tool bar shows the format buttons of that data kind.
    virtual void ShowFormatButtons(int kind) { (void)kind; }
};

#pragma once
// What the document asks of its main window and its chart view beyond what every method
// application's document asks (frame::FrameDocumentHost). The document core is Qt-free:
// the application gives it a host that forwards these to the main frame and the chart view;
// tests give it a recording one. Every operation may be called without a window (the host
// then does nothing), as in a process started for automation before its window exists.

#include "app/document/TamrixDocRawItems.h"
#include "app/frame/FrameDocumentHost.h"
#include "engine/line/LineHost.h"
#include "platform/ui/core/CommandUi.h"

#include <memory>
#include <string>

class CLine;
class CTamrixDoc;

// The modal dialogs the document's commands open on its first view.
enum class DocumentDialog {
    DataToMemory,    // "Data->Memory..."
    TraceMath,       // "Trace Math..."
    Marker,          // "Marker..."
    Channels,        // "Channels..." on the channel manager
    SampleThickness, // sample-length calculator with the active channel's sweep
    SetScale,        // the "Scale" sheet, opened on scaleSheetPage
};

class DocumentHost : public frame::FrameDocumentHost {
public:
    // Chart view; false when the document has no view or no active chart.
    virtual void AddDefaultDataTrace() = 0; // the "Data" trace of the reset document
    virtual bool AutoscaleActiveChart() = 0;
    virtual bool DefaultScaleActiveChart() = 0;
    // Runs a modal dialog; true after OK.
    virtual bool RunDialog(DocumentDialog dialog, CTamrixDoc& document) = 0;
    // The undoable change of a channel's calculation mode (1 averaged only, 2 forward only,
    // 3 forward, reverse and averaged) through the command history.
    virtual void ExecuteCalculateMode(int channel, int mode) = 0;

    // The undoable change that makes a channel's new results its current measurement, named
    // "Trigger Measurement", "Retrieve Measurement" or "Recalculate": the chart view stores the
    // results and refreshes the channel's traces. A program without a view records nothing.
    virtual void ExecuteActiveMeasurement(const std::string& /*name*/, int /*channel*/) {}
    // The undoable "New Trace" command: the trace added to the active chart and made its active
    // trace. A program without a view records nothing.
    virtual void ExecuteNewActiveTrace(const RawItemTrace& /*trace*/) {}
    // The chart view takes the active channel's new sweep: its result sets without data get
    // the new frequency list, an open Define Measurement sheet the new sweep, then the
    // channel's traces refresh.
    virtual void RefreshActiveChannel() = 0;
    // The channel's traces after its data changed: discontinuities, data, math and
    // statistics traces, error bands off, redraw.
    virtual void RefreshChannelTraces(int channel) = 0;

    // Opens path as the document's file, as the Open command does; by default the document
    // reads it itself.
    virtual bool OpenDocumentFile(CTamrixDoc& document, const std::string& path);
    // Trace number n ("Tr n" of the chart view): its label, a marker's stimulus position and
    // the trace's value there, its limit-test result (0 pass, 1 fail, 2 none). False when the
    // view has no such trace.
    virtual bool GetTraceLabel(int /*trace*/, std::string& /*label*/) { return false; }
    virtual bool GetMarkerData(int /*trace*/, int /*marker*/, double& /*x*/, double& /*value*/) {
        return false;
    }
    virtual bool GetLimitTestResult(int /*trace*/, int& /*result*/) { return false; }

    // The channels' dialogs (LineHost); by default those of a program without them.
    virtual void ShowSetupSheet(CLine& line, int page) {
        NoLineHost::Instance().ShowSetupSheet(line, page);
    }
    virtual void ShowFitStatistics(CLine& line, const std::string& report, int model) {
        NoLineHost::Instance().ShowFitStatistics(line, report, model);
    }
    virtual std::unique_ptr<BackingStepDialog> CreateBackingStepDialog() {
        return NoLineHost::Instance().CreateBackingStepDialog();
    }
    virtual bool AskCalSetLocation(bool freeText, std::string& chosen) {
        return NoLineHost::Instance().AskCalSetLocation(freeText, chosen);
    }
    virtual bool RunStackDialog(CLine& line, StackSettings& settings) {
        return NoLineHost::Instance().RunStackDialog(line, settings);
    }
};

// The host of a document without windows.
class NoDocumentHost : public frame::NoWindowHost<DocumentHost> {
public:
    void AddDefaultDataTrace() override {}
    bool AutoscaleActiveChart() override { return false; }
    bool DefaultScaleActiveChart() override { return false; }
    bool RunDialog(DocumentDialog, CTamrixDoc&) override { return false; }
    void ExecuteCalculateMode(int, int) override {}
    void RefreshActiveChannel() override {}
    void RefreshChannelTraces(int) override {}
};

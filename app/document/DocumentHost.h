#pragma once
// What the document asks of its main window and its chart view beyond what every method
// application's document asks (frame::FrameDocumentHost). The document core is Qt-free:
// the application gives it a host that forwards these to the main frame and the chart view;
// tests give it a recording one. Every operation is the application's to answer; a program
// without windows (velloran-files, tests) answers through NoDocumentHost.

#include "app/document/TamrixDocRawItems.h"
#include "app/frame/FrameDocumentHost.h"
#include "engine/line/LineHost.h"
#include "platform/ui/core/CommandUi.h"

#include <memory>
#include <string>

class CLine;
class CTamrixDoc;
namespace velloran::calwizard {
class WizardRunner;
} // namespace velloran::calwizard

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
    // results and refreshes the channel's traces.
    virtual void ExecuteActiveMeasurement(const std::string& name, int channel) = 0;
    // The undoable "New Trace" command: the trace added to the active chart and made its active
    // trace.
    virtual void ExecuteNewActiveTrace(const RawItemTrace& trace) = 0;
    // The chart view takes the active channel's new sweep: its result sets without data get
    // the new frequency list, an open Define Measurement sheet the new sweep, then the
    // channel's traces refresh.
    virtual void RefreshActiveChannel() = 0;
    // The channel's traces after its data changed: discontinuities, data, math and
    // statistics traces, error bands off, redraw.
    virtual void RefreshChannelTraces(int channel) = 0;

    // Opens path as the document's file, as the Open command does (recent files, title);
    // false when it was not opened.
    virtual bool OpenDocumentFile(CTamrixDoc& document, const std::string& path) = 0;
    // Trace number n ("Tr n" of the chart view): its label, a marker's stimulus position and
    // the trace's value there, its limit-test result (0 pass, 1 fail, 2 none). False when the
    // view has no such trace.
    virtual bool GetTraceLabel(int trace, std::string& label) = 0;
    virtual bool GetMarkerData(int trace, int marker, double& x, double& value) = 0;
    virtual bool GetLimitTestResult(int trace, int& result) = 0;

    // The sheet the document runs its calibrations and cal-set questions on, owned by the
    // window side; null where there is none (the calibration entries then say they are not
    // available).
    virtual velloran::calwizard::WizardRunner* CalibrationRunner() = 0;

    // The channels' dialogs (LineHost). The cal-set questions are asked on the calibration
    // sheet, not here.
    virtual void ShowSetupSheet(CLine& line, int page) = 0;
    virtual void ShowFitStatistics(CLine& line, const std::string& report, int model) = 0;
    virtual std::unique_ptr<BackingStepDialog> CreateBackingStepDialog() = 0;
    virtual bool RunStackDialog(CLine& line, StackSettings& settings) = 0;
};

// The host of a document without windows.
class NoDocumentHost : public frame::NoWindowHost<DocumentHost> {
public:
    void AddDefaultDataTrace() override {}
    bool AutoscaleActiveChart() override { return false; }
    bool DefaultScaleActiveChart() override { return false; }
    bool RunDialog(DocumentDialog, CTamrixDoc&) override { return false; }
    void ExecuteCalculateMode(int, int) override {}
    // Without a view there is no command history or chart to record a change in.
    void ExecuteActiveMeasurement(const std::string&, int) override {}
    void ExecuteNewActiveTrace(const RawItemTrace&) override {}
    void RefreshActiveChannel() override {}
    void RefreshChannelTraces(int) override {}
    // No recent-file list or title: the document reads the file itself.
    bool OpenDocumentFile(CTamrixDoc& document, const std::string& path) override;
    // No chart view, so no trace of any number.
    bool GetTraceLabel(int, std::string&) override { return false; }
    bool GetMarkerData(int, int, double&, double&) override { return false; }
    bool GetLimitTestResult(int, int&) override { return false; }
    // Nobody to show a dialog to: the channel's host without a document answers.
    void ShowSetupSheet(CLine& line, int page) override {
        NoLineHost::Instance().ShowSetupSheet(line, page);
    }
    void ShowFitStatistics(CLine& line, const std::string& report, int model) override {
        NoLineHost::Instance().ShowFitStatistics(line, report, model);
    }
    std::unique_ptr<BackingStepDialog> CreateBackingStepDialog() override { return nullptr; }
    bool RunStackDialog(CLine&, StackSettings&) override { return false; }
    // No calibration sheet: the calibration entries say they are not available.
    velloran::calwizard::WizardRunner* CalibrationRunner() override { return nullptr; }
};

#pragma once
// What the probe document asks of its window side beyond the frame's: the chart document it
// stores its results for, and the dialogs only a window can show. The application answers
// every operation; NoVovurDocHost answers as a program without windows, so the document runs
// headless in vovur-files and in tests.

#include "app/frame/FrameDocumentHost.h"

#include <string>
#include <vector>

class CChartDocument;
class CProbe;

class VovurDocHost : public frame::FrameDocumentHost {
public:
    // The charts the results are drawn on; null without a view.
    virtual CChartDocument* Charts() = 0;
    // A reset document's chart gets the active channel's "Data" trace.
    virtual void AddDefaultDataTrace() = 0;
    // The channel's traces reload their data and the charts redraw.
    virtual void ChannelDataChanged(int channel) = 0;
    // "Set Frequency...": the sweep sheet for probe; true after OK with probe changed.
    virtual bool EditSweep(CProbe& probe) = 0;
    // "Configure Cal...": the calibration sheet for probe, opened on page (the page active at
    // OK comes back); true after OK with probe changed.
    virtual bool ConfigureCal(CProbe& probe, int& page) = 0;
    // "Select Port...": the operator's port among ports (1-based) with current preselected.
    virtual bool ChoosePort(int ports, int current, int& chosen) = 0;
    // Several calibration modules: the operator's choice (see ProbeHost::ChooseVexaModule).
    virtual bool ChooseVexaModule(const std::vector<std::string>& texts, const std::string& current,
                                  int& chosen) = 0;
    // The application's open-document path (recent files, title); false when not opened.
    virtual bool OpenDocumentFile(const std::string& path) = 0;
    // The CSV export's options, preset from the profile; false: Cancel.
    virtual bool AskCsvOptions(int& scope, int& format, std::string& unit) = 0;
    // The information box with a "do not show this again" check box; true when the operator
    // ticked it.
    virtual bool ShowSuppressible(const std::string& text, const std::string& caption) = 0;
    // "Multiple Measurements...", "Channels...", "Measurement Report...": their windows.
    virtual void RunMultipleMeasurements() = 0;
    virtual void RunChannelsDialog() = 0;
    virtual void MeasurementReport() = 0;
};

// The host of a probe document without windows (vovur-files, tests): nobody to show a dialog
// to, so every dialog is "not shown".
class NoVovurDocHost : public frame::NoWindowHost<VovurDocHost> {
public:
    CChartDocument* Charts() override { return nullptr; }
    void AddDefaultDataTrace() override {}
    void ChannelDataChanged(int) override {}
    bool EditSweep(CProbe&) override { return false; }
    bool ConfigureCal(CProbe&, int&) override { return false; }
    bool ChoosePort(int, int, int&) override { return false; }
    bool ChooseVexaModule(const std::vector<std::string>&, const std::string&, int&) override {
        return false;
    }
    // No recent-file list or title to go with the open.
    bool OpenDocumentFile(const std::string&) override { return false; }
    // The options preset from the profile are the answer: nobody is there to change them.
    bool AskCsvOptions(int&, int&, std::string&) override { return true; }
    // Through the operator seam, never suppressed: nobody is there to tick the box.
    bool ShowSuppressible(const std::string& text, const std::string& caption) override;
    void RunMultipleMeasurements() override {}
    void RunChannelsDialog() override {}
    void MeasurementReport() override {}
};

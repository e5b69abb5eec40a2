#pragma once
// What the probe document asks of its window side beyond the frame's: the chart document it
// stores its results for, and the dialogs only a window can show. Every operation has the
// answer of a program without windows, so the document runs headless in tests.

#include "app/frame/FrameDocumentHost.h"

#include <string>
#include <vector>

class CChartDocument;
class CProbe;

class VovurDocHost : public frame::FrameDocumentHost {
public:
    // The charts the results are drawn on; null without a view.
    virtual CChartDocument* Charts() { return nullptr; }
    // A reset document's chart gets the active channel's "Data" trace.
    virtual void AddDefaultDataTrace() {}
    // The channel's traces reload their data and the charts redraw.
    virtual void ChannelDataChanged(int channel) { (void)channel; }
    // "Set Frequency...": the sweep sheet for probe; true after OK with probe changed.
    virtual bool EditSweep(CProbe& probe) {
        (void)probe;
        return false;
    }
    // "Configure Cal...": the calibration sheet for probe, opened on page (the page active at
    // OK comes back); true after OK with probe changed.
    virtual bool ConfigureCal(CProbe& probe, int& page) {
        (void)probe;
        (void)page;
        return false;
    }
    // "Select Port...": the operator's port among ports (1-based) with current preselected.
    virtual bool ChoosePort(int ports, int current, int& chosen) {
        (void)ports;
        (void)current;
        (void)chosen;
        return false;
    }
    // Several calibration modules: the operator's choice (see ProbeHost::ChooseVexaModule).
    virtual bool ChooseVexaModule(const std::vector<std::string>& texts, const std::string& current,
                                  int& chosen) {
        (void)texts;
        (void)current;
        (void)chosen;
        return false;
    }
    // The application's open-document path (recent files, title); false when not opened.
    virtual bool OpenDocumentFile(const std::string& path) {
        (void)path;
        return false;
    }
    // The CSV export's options, preset from the profile; false: Cancel.
    virtual bool AskCsvOptions(int& scope, int& format, std::string& unit) {
        (void)scope;
        (void)format;
        (void)unit;
        return true;
    }
    // The information box with a "do not show this again" check box; true when the operator
    // ticked it.
    virtual bool ShowSuppressible(const std::string& text, const std::string& caption) = 0;
    // "Multiple Measurements...", "Measurement Report...", "Channels...": their windows.
    virtual void RunMultipleMeasurements() {}
    virtual void RunChannelsDialog() {}
    virtual void MeasurementReport() {}
};

class NoVovurDocHost : public VovurDocHost {
public:
    bool HasMainWindow() const override { return false; }
    void SetTopmost(bool) override {}
    void RemoveMenuItem(velloran::ui::CommandId) override {}
    void RefreshTraceData(bool) override {}
    void RefreshLimitTest(bool, bool) override {}
    void UpdateInstrumentPane() override {}
    bool HasView() const override { return false; }
    void ResetView() override {}
    // Through the operator seam, never suppressed: nobody is there to tick the box.
    bool ShowSuppressible(const std::string& text, const std::string& caption) override;
};

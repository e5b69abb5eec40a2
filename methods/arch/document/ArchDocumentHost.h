#pragma once
// What the arch document asks of its main window and chart view beyond the frame's: the chart
// view's section of the setup file, the charts' side of a new measurement and of a
// calibration, the Qt wizards, and the open-document path. Every operation may be called
// without a window; the base answers as a document without one.

#include "app/datafiles/DataFileDialogs.h"
#include "app/frame/FrameDocumentHost.h"

#include <cstdint>
#include <string>

class CArch;
class CArchive;
class CArchDoc;
class CChartDocument;

namespace velloran::arch {
class ArchWizardRunner;
}

class ArchDocumentHost : public frame::FrameDocumentHost {
public:
    // The charts the exports read; null without a view.
    virtual CChartDocument* Charts() { return nullptr; }
    // The chart view's section of the setup file (written and read only with a view). Loading
    // may throw; the reader then resets the view.
    virtual void SerializeView(CArchive& ar) { (void)ar; }
    // The channel's data traces recompute and every chart redraws.
    virtual void RefreshChannelTraces(int channel) { (void)channel; }
    // A channel that no chart shows gets a "Data" trace of its results in TE (and one in TM
    // with withTm), so a measurement is never stored out of sight.
    virtual void ShowChannelResults(int channel, bool withTm) {
        (void)channel;
        (void)withTm;
    }
    // Every result trace of the active chart shows TE; the view repaints.
    virtual void ShowTeOnActiveChart() {}
    // The arch calibration wizard; null without a window (nothing can show it).
    virtual velloran::arch::ArchWizardRunner* CalibrationWizard() { return nullptr; }
    // Define Measurement on the active channel; false when it could not be shown.
    virtual bool ShowSetupSheet(CArch& channel, int page) {
        (void)channel;
        (void)page;
        return false;
    }
    // "Channels...": the channels, the trigger scope and the selected channels; false when
    // the dialog could not be shown.
    virtual bool RunChannelsDialog(CArchDoc& document) = 0;
    // The data files' dialogs ("Save Data File" include choice, "Save S-Parameters"); without
    // a window every dialog is accepted as preset.
    virtual datafiles::DataFileDialogs& DataFileDialogs() {
        static datafiles::PresetDataFileDialogs preset;
        return preset;
    }
    // "Measurement Report...": the report options and the report of the document's channels;
    // false when there is no window to ask them in.
    virtual bool MeasurementReport() { return false; }
    // File Open's path (recent files, title); false when the file was not opened.
    virtual bool OpenDocumentFile(CArchDoc& document, const std::string& path);
};

// The host of an arch document without windows: no operator to show a dialog to.
class NoArchDocumentHost : public frame::NoWindowHost<ArchDocumentHost> {
public:
    bool RunChannelsDialog(CArchDoc&) override { return false; }
};

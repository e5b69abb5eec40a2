#pragma once
// What the arch document asks of its main window and chart view beyond the frame's: the chart
// view's section of the setup file, the charts' side of a new measurement and of a
// calibration, the Qt wizards, and the open-document path. The application answers every
// operation; NoArchDocumentHost answers as a document without a window.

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
    virtual CChartDocument* Charts() = 0;
    // The chart view's section of the setup file (written and read only with a view). Loading
    // may throw; the reader then resets the view.
    virtual void SerializeView(CArchive& ar) = 0;
    // The channel's data traces recompute and every chart redraws.
    virtual void RefreshChannelTraces(int channel) = 0;
    // A channel that no chart shows gets a "Data" trace of its results in TE (and one in TM
    // with withTm), so a measurement is never stored out of sight.
    virtual void ShowChannelResults(int channel, bool withTm) = 0;
    // Every result trace of the active chart shows TE; the view repaints.
    virtual void ShowTeOnActiveChart() = 0;
    // The arch calibration wizard; null when nothing can show it.
    virtual velloran::arch::ArchWizardRunner* CalibrationWizard() = 0;
    // Define Measurement on the active channel; false when it could not be shown.
    virtual bool ShowSetupSheet(CArch& channel, int page) = 0;
    // "Channels...": the channels, the trigger scope and the selected channels; false when
    // the dialog could not be shown.
    virtual bool RunChannelsDialog(CArchDoc& document) = 0;
    // The data files' dialogs ("Save Data File" include choice, "Save S-Parameters").
    virtual datafiles::DataFileDialogs& DataFileDialogs() = 0;
    // "Measurement Report...": the report options and the report of the document's channels;
    // false when there is no window to ask them in.
    virtual bool MeasurementReport() = 0;
    // File Open's path (recent files, title); false when the file was not opened.
    virtual bool OpenDocumentFile(CArchDoc& document, const std::string& path) = 0;
};

// The host of an arch document without windows: no operator to show a dialog to.
class NoArchDocumentHost : public frame::NoWindowHost<ArchDocumentHost> {
public:
    CChartDocument* Charts() override { return nullptr; }
    // No view: the setup file carries no view section and traces have nowhere to show.
    void SerializeView(CArchive&) override {}
    void RefreshChannelTraces(int) override {}
    void ShowChannelResults(int, bool) override {}
    void ShowTeOnActiveChart() override {}
    velloran::arch::ArchWizardRunner* CalibrationWizard() override { return nullptr; }
    bool ShowSetupSheet(CArch&, int) override { return false; }
    bool RunChannelsDialog(CArchDoc&) override { return false; }
    // Every dialog is accepted as preset: nobody is there to change it.
    datafiles::DataFileDialogs& DataFileDialogs() override { return preset_; }
    // The document then asks for the report's path through the file chooser seam.
    bool MeasurementReport() override { return false; }
    // No recent-file list or title: the document reads the file itself.
    bool OpenDocumentFile(CArchDoc& document, const std::string& path) override;

private:
    datafiles::PresetDataFileDialogs preset_;
};

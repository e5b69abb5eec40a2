/*
 * Holds the fixed tables from which the frame builds the application's window: menu, tool bar,
 * accelerators, strings, status panes and identity. Free functions build the menu, the strings and
 * the identity, and a private class wraps them, adds the remaining tables and presents the whole
 * as the frame's interface. The tables hold only numbers, texts and pictures; what a command does
 * is decided where its number is handled, so a number used here must match the one the handlers
 * use. Identity() and Resources() each return one object made on first use.
 */
#include "programs/dera/DeraResources.h"

#include "methods/arch/document/DeraCommandIds.h"
#include "methods/arch/document/DeraIdentity.h"
#include "platform/ui/core/Application.h"

namespace dera {

using namespace velloran::ui;
using namespace dera::id;

// A new table is built on each call, and it is the same every time: whether an item is visible,
// enabled or checked is left to the update rules. The "Chart" popup therefore lists the formats of
// both trace kinds together, TE and TM first and the ten others after them, and
// DeraChartCommands::UpdateFormat hides those that do not fit the active trace.
MenuTable MainMenu() {
    // First of eight consecutive numbers for the recent files, mru to mru + 7. No other command
    // may use one of the seven numbers after kFileMruFirst.
    const CommandId mru = kFileMruFirst;
    return MenuTable{
        Popup("&File", {Item(kFileOpen, "&Open Setup File...\tCtrl+O"),
                        Item(kFileSave, "&Save Setup File\tCtrl+S"),
                        Item(kFileSaveAs, "Save Setup File  &As..."),
                        Separator(),
                        Item(kOpenDataFile, "Open Data File..."),
                        Item(kSaveDataFile, "Save Data File..."),
                        Item(kSaveSParameters, "Save S-Parameters..."),
                        Separator(),
                        Item(kMeasurementReport, "Measurement Report..."),
                        Item(kFilePrint, "Print Chart"),
                        Item(kFilePrintPreview, "Print Chart Preview"),
                        Item(kFilePrintSetup, "Printer Setup..."),
                        Separator(),
                        Item(mru, "Recent File"),
                        Item(mru + 1, ""),
                        Item(mru + 2, ""),
                        Item(mru + 3, ""),
                        Item(mru + 4, ""),
                        Item(mru + 5, ""),
                        Item(mru + 6, ""),
                        Item(mru + 7, ""),
                        Separator(),
                        Item(kAppExit, "E&xit")}),
        Popup("&View",
              {Item(kToolbar, "&Toolbar"), Item(kStatusBar, "&Status Bar"),
               Item(kTraceDataPane, "Trace Data Pane"), Item(kLimitTestPane, "Limit Test Pane"),
               Separator(), Item(kUndo, "Undo"), Item(kRedo, "Redo")}),
        Popup("Measure",
              {Item(kTriggerMeasurement, "Trigger Measurement..."), Item(kImport, "Import..."),
               Separator(), Item(kChannels, "Channels..."),
               Item(kDefineMeasurement, "Define Measurement..."), Separator(),
               Item(kArchCalibration, "Dera Calibration..."), Item(kTeAndTm, "TE and TM")}),
        Popup("Chart",
              {Item(kFormatTe, "&TE"),
               Item(kFormatTm, "&TM"),
               Item(kFormatLogMag, "&Log Mag"),
               Item(kFormatLinearMag, "&Linear Mag"),
               Item(kFormatPhase, "&Phase"),
               Item(kFormatPhaseUnwrapped, "&Phase Unwrapped"),
               Item(kFormatGroupDelay, "&Group Delay"),
               Item(kFormatSmith, "&Smith Chart"),
               Item(kFormatPolar, "&Polar"),
               Item(kFormatReal, "&Real"),
               Item(kFormatImaginary, "&Imaginary"),
               Item(kFormatSwr, "&SWR"),
               Separator(),
               Popup("New Trace", {Item(kNewTraceTe, "TE"), Item(kNewTraceTm, "TM"),
                                   Item(kNewTraceMeasurements, "Measurements...")}),
               Item(kAutoscale, "Autoscale "),
               Popup("Scale Coupling", {Item(kCouplingOff, "Off"), Item(kCouplingChart, "Chart"),
                                        Item(kCouplingAll, "All")}),
               Item(kSetScale, "Set Scale..."),
               Item(kDefaultScale, "Default"),
               Separator(),
               Item(kNewChart, "New Chart"),
               Item(kDeleteChart, "Delete Chart"),
               Separator(),
               Item(kTitle, "Title..."),
               Item(kSubtitle, "Subtitle...")}),
        Popup("Display", {Item(kDataToMemory, "Data->Memory..."), Item(kMarker, "Marker...")}),
        Popup("Preferences",
              {Item(kTraceAttributes, "Trace Attributes..."), Item(kFont, "Font..."),
               Item(kAlwaysOnTop, "Always On Top"), Separator(),
               Item(kSelectInstrument, "Select Instrument..."), Item(kWorkOffline, "Work Offline"),
               Item(kAlwaysPresetInstrument, "Always Preset Instrument"),
               Item(kSingleSweep, "Single Sweep"), Item(kGoToLocal, "Go To Local"), Separator(),
               Item(kSaveAsDefault, "Save as Default"), Item(kResetDefault, "Reset Default"),
               Item(kRestoreFactoryDefault, "Restore Factory Default"), Separator(),
               Item(kMeasurementMethods, "Measurement Methods...")}),
        Popup("&Help",
              {Item(kHelpTopics, "&Help Topics"), Item(kCheckForUpdates, "Check for Updates..."),
               Separator(), Item(kAbout, "&About...")}),
    };
}

// The command entries carry their text after a newline with nothing before it; the pane entries
// are plain text. The three pane texts stand again in StatusPanes(), so a change to one needs the
// same change there.
StringTable Strings() {
    return StringTable{
        {kFileOpen, "\nOpen Setup File"},
        {kFileSave, "\nSave Setup File"},
        {kTriggerMeasurement, "\nTrigger Measurement"},
        {kTeAndTm, "Calibrate for TE and TM when checked"},
        {kStringPortPane, " Port x,x "},
        {kStringInstrumentPane, " R7730B "},
        {kStringChannelPane, "Ch %d"},
        {57344, kAppTitle},
    };
}

// The values are given by position, so their order must follow the members of FrameIdentity; a
// swap of two texts would still compile. The object is static, so the returned reference stays
// valid after the call.
const frame::FrameIdentity& Identity() {
    static const frame::FrameIdentity identity{
        kAppTitle,      kDocTemplate,      kClsid,       kProgId, kDispatchIid, kShow,
        kOpenSetupFile, kDefaultSetupFile, kVersionText,
    };
    return identity;
}

namespace {

// Adapts the tables to the interface the frame reads. Its methods are const because Resources()
// hands out a const object.
class DeraResources : public frame::FrameResources {
public:
    // Tells the frame which of this application's numbers stand for the commands the frame serves
    // itself. A command renumbered or added to the menu for the frame must be set here too; a
    // field not set keeps the default of FrameCommandIds.
    DeraResources() {
        commands_.traceDataPane = kTraceDataPane;
        commands_.limitTestPane = kLimitTestPane;
        // The measurements command has two numbers, one for the main menu's "New Trace" popup and
        // one for the context menu.
        commands_.measurements = kNewTraceMeasurements;
        commands_.measurementsContext = kCtxMeasurements;
        commands_.about = kAbout;
        commands_.checkForUpdates = kCheckForUpdates;
        commands_.measurementMethods = kMeasurementMethods;
        commands_.toolBar = kToolbar;
        commands_.statusBar = kStatusBar;
        commands_.print = kFilePrint;
        commands_.printPreview = kFilePrintPreview;
        commands_.printSetup = kFilePrintSetup;
    }
    // The dera:: is needed: inside the class the plain name means this method, which would then
    // call itself without end. The same holds for MainMenu() and Strings() below.
    const frame::FrameIdentity& Identity() const override { return dera::Identity(); }
    const frame::FrameCommandIds& Commands() const override { return commands_; }
    MenuTable MainMenu() const override { return dera::MainMenu(); }
    ToolBarTable MainToolBar() const override {
        return {{kFileOpen, ToolPicture::OpenSetup},
                {kFileSave, ToolPicture::SaveSetup},
                kToolSeparator,
                {kTriggerMeasurement, ToolPicture::TriggerMeasurement}};
    }
    // These rows bind the keys. The "Ctrl+O" and "Ctrl+S" after the tabs in MainMenu() are part of
    // the item texts, so a changed key has to be changed in both places.
    AcceleratorTable MainAccelerators() const override {
        return {{"Ctrl+O", kFileOpen}, {"Ctrl+S", kFileSave}, {"Ctrl+P", kFilePrint}};
    }
    StringTable Strings() const override { return dera::Strings(); }
    // Each row pairs a string number with the text that Strings() holds for it, in the order
    // channel, port, instrument.
    std::vector<frame::StatusPaneRow> StatusPanes() const override {
        return {{kStringChannelPane, "Ch %d"},
                {kStringPortPane, " Port x,x "},
                {kStringInstrumentPane, " R7730B "}};
    }

private:
    // Kept as a member because Commands() returns a reference, which must outlive the call.
    frame::FrameCommandIds commands_;
};

} // namespace

const frame::FrameResources& Resources() {
    // Made on the first call, when the constructor fills the command numbers, and kept until the
    // process ends, so callers may hold the reference.
    static const DeraResources resources;
    return resources;
}

} // namespace dera

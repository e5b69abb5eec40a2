/*
 * Supplies the frame with the fixed data of the probe's main window: the menu, the identity
 * strings, the tool bar, the shortcut keys and the status texts. MainMenu builds a menu table by
 * value, while Identity and Resources each keep one object for the program's life. Resources ties
 * them together by holding Identity's address and MainMenu as a function. No command is run here;
 * the tables only pair ids with texts, pictures and keys, so an id must be spelled the same in
 * each table that uses it.
 */
#include "programs/vovur/VovurResources.h"

#include "app/frame/TableResources.h"
#include "chart/viewmenu/ChartCommandIds.h"
#include "methods/probe/document/VovurAutomation.h"
#include "methods/probe/document/VovurChartFormats.h"
#include "methods/probe/document/VovurCommandIds.h"
#include "methods/probe/document/VovurDoc.h"
#include "platform/ui/core/Application.h"

namespace vovur {

using namespace velloran::ui;
using namespace vovur::id;

// The order of the popups and of their items is the order in the menu. A key name after the tab is
// only the label's text; the key itself is bound in the shortcut list of Resources(), so a change
// such as a new key for "Save Data File..." must be made in both places. An ampersand marks the
// letter that picks the entry from the keyboard. The "Chart" popup comes ready-made from
// chart::MainChartPopup(), and entries with chartmenu ids share their numbers with the chart's own
// commands.
MenuTable MainMenu() {
    // The four recent-file entries take consecutive ids from here on: if the first were 100, they
    // would use 100 to 103. No other command may use those numbers. Only the first has a text of
    // its own in this table.
    const CommandId mru = kFileMruFirst;
    return MenuTable{
        Popup("&File", {Item(kFileOpen, "&Open Setup File...\tCtrl+O"),
                        Item(kFileSave, "&Save Setup File\tCtrl+S"),
                        Item(kFileSaveAs, "Save Setup File  &As..."), Separator(),
                        Item(kOpenDataFile, "Open Data File..."),
                        Item(kSaveDataFile, "Save Data File...\tCtrl+D"),
                        Item(kIncludeSensitivity, "Include Sensitivity Data"),
                        Item(kSaveSParameters, "Save S-Parameters..."), Separator(),
                        Item(chartmenu::kMeasurementReport, "Measurement Report..."),
                        Item(kFilePrint, "Print Chart"),
                        Item(kFilePrintPreview, "Print Chart Preview"),
                        Item(kFilePrintSetup, "Printer Setup..."),
                        Separator(), Item(mru, "Recent File"), Item(mru + 1, ""), Item(mru + 2, ""),
                        Item(mru + 3, ""), Separator(), Item(kAppExit, "E&xit")}),
        Popup("&View",
              {Item(kToolbar, "&Toolbar"), Item(kStatusBar, "&Status Bar"),
               Item(kTraceDataPane, "Trace Data Pane"), Item(kLimitTestPane, "Limit Test Pane"),
               Separator(), Item(kEditUndo, "Undo"), Item(kEditRedo, "Redo"), Separator(),
               Item(kShowUserStandards, "Show User-Defined Standards")}),
        Popup("Calibration",
              {Item(kPerformCal, "Perform Cal..."), Item(kSetFrequency, "Set Frequency..."),
               Item(kConfigureCal, "Configure Cal..."), Item(kRefreshCal, "Refresh Cal..."),
               Item(kAutoRefreshOn, "Auto Refresh On"), Item(kChannels, "Channels..."),
               Item(kSelectPort, "Select Port...")}),
        Popup("Measure",
              {Item(kTriggerMeasurement, "Trigger Measurement...\tCtrl+T"),
               Item(kMultipleMeasurements, "Multiple Measurements..."), Item(kImport, "Import..."),
               Item(kArmExternalTrigger, "Arm External Trigger"),
               Item(kShowPrompt, "Show Prompt")}),
        chart::MainChartPopup(),
        Popup("Preferences",
              {Item(chartmenu::kTraceAttributes, "Trace Attributes..."),
               Item(chartmenu::kFont, "Font..."), Item(kAlwaysOnTop, "Always On Top"), Separator(),
               Item(kSelectInstrument, "Select Instrument..."), Item(kWorkOffline, "Work Offline"),
               Item(kAlwaysPresetInstrument, "Always Preset Instrument"),
               Item(kSingleSweep, "Single Sweep"), Item(kGoToLocal, "Go To Local"), Separator(),
               Item(kSaveAsDefault, "Save as Default"), Item(kResetDefault, "Reset Default"),
               Item(kResetFactoryDefault, "Reset Factory Default"), Separator(),
               Item(kMeasurementMethods, "Measurement Methods...")}),
        Popup("&Help",
              {Item(kHelpTopics, "&Help Topics"), Separator(),
               Popup("Vexa Module Check", {Item(kCheckForModule, "Check for Module"),
                                           Item(kSetVexaThruState, "Set to Thru State"),
                                           Item(kSetVexaLoadState, "Set to Load State"),
                                           Item(kSetVexaOpenState, "Set to Open State"),
                                           Item(kSetVexaShortState, "Set to Short State")}),
               Item(kCheckCalibrationShort, "Check Calibration Short"),
               Popup("Upload to Analyzer",
                     {Item(kTurnCalibrationOn, "Turn Calibration On..."),
                      Item(kTurnCalibrationOff, "Turn Calibration Off..."), Separator(),
                      Item(kUploadDataToMemory, "Data to Memory..."),
                      Item(kUploadDataDivMemory, "Data Divided by Memory..."),
                      Item(kUploadDataTrace, "Data Trace..."), Separator(),
                      Item(kUploadStandard1, "Standard 1 Measurement..."),
                      Item(kUploadStandard2, "Standard 2 Measurement..."),
                      Item(kUploadStandard3, "Standard 3 Measurement..."), Separator(),
                      Item(kUploadVexaLoad, "Vexa Load..."), Item(kUploadVexaOpen, "Vexa Open..."),
                      Item(kUploadVexaShort, "Vexa Short..."), Separator(),
                      Item(kUploadDirectivity, "Directivity..."),
                      Item(kUploadSourceMatch, "Source Match..."),
                      Item(kUploadReflectionTracking, "Reflection Tracking..."),
                      Item(kUploadRefreshStandard, "Refresh Standard...")}),
               Separator(), Item(kCheckForUpdates, "Check for Updates..."),
               Item(kAppAbout, "&About...")}),
    };
}

// The values are matched by position, and neighbouring ones can be of the same type, so a swapped
// pair may compile without complaint. The default setup file and the version text are read from
// CVovurDoc, which keeps the window and the document in agreement. The object is static because
// Resources() stores its address.
const frame::FrameIdentity& Identity() {
    static const frame::FrameIdentity identity{
        kAppTitle,
        kDocTemplate,
        vovur::kClsid,
        vovur::kProgId,
        vovur::kDispatchIid,
        vovur::kShow,
        vovur::kOpenSetupFile,
        CVovurDoc::kDefaultSetupFile,
        CVovurDoc::kVersionText,
    };
    return identity;
}

// Built on the first call, which in turn builds the identity, so neither depends on the order in
// which globals of different source files are initialized.
const frame::FrameResources& Resources() {
    // The groups are told apart by position: identity, the ids of the frame's own commands, the
    // menu function, the tool bar, the shortcut keys, the strings and the status panes. Inside the
    // id list the position counts as well, so an id put in the middle would shift those after it.
    // Each of the seven tool-bar buttons has a string under the same id, and a new button needs
    // one too. The three pane ids at the end also stand in the string table, where "Ch %d" becomes
    // "Ch 3" for channel 3, so rewording a pane touches both lists.
    static const frame::TableResources resources({
        &Identity(),
        // Panes, Measurements (menu, context menu), About, updates, the launcher.
        {kTraceDataPane, kLimitTestPane, chartmenu::kMeasurements, chart::kCtxMeasurements, kAppAbout,
         kCheckForUpdates, kMeasurementMethods, kToolbar, kStatusBar, kFilePrint, kFilePrintPreview,
         kFilePrintSetup},
        &vovur::MainMenu,
        {{kFileOpen, ToolPicture::OpenSetup},
         {kOpenDataFile, ToolPicture::OpenData},
         kToolSeparator,
         {kFileSave, ToolPicture::SaveSetup},
         {kSaveDataFile, ToolPicture::SaveData},
         kToolSeparator,
         {kPerformCal, ToolPicture::PerformCal},
         {kTriggerMeasurement, ToolPicture::TriggerMeasurement},
         kToolSeparator,
         {kAppAbout, ToolPicture::About}},
        {{"Ctrl+O", kFileOpen},
         {"Ctrl+S", kFileSave},
         {"Ctrl+D", kSaveDataFile},
         {"Ctrl+T", kTriggerMeasurement},
         {"Ctrl+P", kFilePrint},
         {"Ctrl+Z", kEditUndo}},
        StringTable{
            {kFileOpen, "\nOpen Setup File"},
            {kOpenDataFile, "\nOpen Data File"},
            {kFileSave, "\nSave Setup File"},
            {kSaveDataFile, "\nSave Data File"},
            {kPerformCal, "\nPerform Cal"},
            {kTriggerMeasurement, "\nTrigger Measurement"},
            {kAppAbout, "\nAbout"},
            {kPortPane, " Port %d"},
            {kStringInstrumentPane, " R7730B "},
            {kStringChannelPane, "Ch %d"},
            {kStringAppTitle, kAppTitle},
        },
        {{kStringChannelPane, "Ch %d"}, {kPortPane, " Port 9 "}, {kStringInstrumentPane, " R7730B "}},
    });
    return resources;
}

} // namespace vovur

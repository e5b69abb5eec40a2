/*
 * Holds the tables that describe this application to the shared frame: menu, tool bar, keys,
 * strings and identity. The command id ties them together, so one command may have a menu item, a
 * button, a key and a tool tip, each in its own table. Resources gathers the tables and the
 * address of Identity into one object that is built once and read by the frame. A new command
 * therefore has to be added to every table in which it should appear, and its handling lies
 * outside these tables.
 */
#include "programs/vudo/VudoResources.h"

#include "app/datafiles/DataFiles.h"
#include "app/document/DocumentAutomation.h"
#include "app/document/TamrixDoc.h"
#include "app/frame/TableResources.h"
#include "chart/viewmenu/ChartCommandIds.h"
#include "chart/viewmenu/ChartMenuLayout.h"
#include "platform/ui/core/Application.h"
#include "programs/vudo/VudoCommandIds.h"

namespace vudo {

using namespace velloran::ui;
using namespace vudo_cmd;
using namespace vudo::id;

// In a label, a single ampersand marks the letter used with Alt and a doubled one shows a real
// ampersand, so "u&&e" reads "u&e". Text after the tab is only the shortcut shown beside the item;
// the key itself works through MainAccelerators, and the two must be changed together. The chart
// popup comes ready-made from chartmenu and the Import item uses an id from datafiles, so changes
// to those belong there.
MenuTable MainMenu() {
    // The recent file entries use eight ids in a row, from kFileMruFirst to kFileMruFirst + 7. No
    // other command may take a number in that range. Only the first has a label here; the other
    // seven start empty and hold their places in the menu.
    const CommandId mru = kFileMruFirst;
    // The upload popups give every error term and S-parameter an id of its own, so the label and
    // the id on a line must name the same term and port pair. The S-parameter groups, such as
    // measured, rotated and de-embedded, repeat the order S11, S21, S12, S22. A swapped id would
    // still compile, and the item would then send a different command from the one its label
    // names.
    return MenuTable{
        Popup("&File", {Item(kFileOpen, "&Open Setup File...\tCtrl+O"),
                        Item(kFileSave, "&Save Setup File\tCtrl+S"),
                        Item(kFileSaveAs, "Save Setup File &As..."),
                        Separator(),
                        Item(kOpenDataFile, "Open Data File..."),
                        Item(kSaveDataFile, "Save Data File..."),
                        Item(kSaveSParameters, "Save S-Parameters..."),
                        Item(kSaveUserDefinedFile, "Save User Defined File"),
                        Separator(),
                        Item(kMeasurementReport, "Measurement Report..."),
                        Item(kFilePrint, "Print Chart\tCtrl+P"),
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
        Popup("&Edit", {Item(kEditUndo, "Undo\tCtrl+Z"), Item(kEditRedo, "Redo"), Separator(),
                        Item(kEditCopy, "&Copy\tCtrl+C")}),
        Popup("&View",
              {Item(kTraceDataPane, "Trace Data Pane"), Item(kLimitTestPane, "Limit Test Pane")}),
        Popup("Measure",
              {Item(kTriggerMeasurement, "Trigger Measurement..."), Item(kRetrieve, "Retrieve"),
               Item(kRetrieveWithPause, "Retrieve with Pause"),
               Popup("Retrieve Measurement...", {Item(datafiles::kImportCommand, "Import...")}),
               Item(kRecalculate, "Recalculate..."), Separator(),
               Item(kDefineMeasurement, "Define Measurement..."), Item(kChannels, "Channels..."),
               Item(kSelectCalSet, "Select Cal Set..."), Separator(),
               Item(kForwardOnly, "Forward Only"),
               Item(kCalculateFwdRevAvg, "Calculate Fwd, Rev and Avg"),
               Item(kOmitCalibrationCheck, "Omit Calibration Check"), Separator(),
               Item(kSampleThickness, "Sample Thickness..."),
               Item(kNrwDiscontinuity, "NRW Discontinuity...")}),
        Popup("Calibration",
              {Popup("Free-space calibration",
                     {Item(kGrlFromCalSet,
                           "Perform Gated Reflect Vudo Calibration From a Cal Set (GRL)..."),
                      Item(kOneTierGrl, "Perform One-Tier Gated Reflect Vudo Calibration (GRL)..."),
                      Item(kTransmissionResponseIsolationCal,
                           "Perform 2-Port Transmission Response/Isolation Cal..."),
                      Item(kGatedResponseIsolationCal, "Perform Gated Response/Isolation Cal..."),
                      Item(kApplyGatedResponseIsolation, "Apply Gated Response/Isolation Cal")}),
               Popup("Corrugated Circular Waveguide",
                     {Item(kCorrugatedResponseCal, "Perform Response Cal...")})}),
        chartmenu::MainChartPopup(),
        Popup("Preferences",
              {Item(kSelectInstrument, "Select Instrument..."), Item(kWorkOffline, "Work Offline"),
               Item(kAlwaysPresetInstrument, "Always Preset Instrument"),
               Item(kSingleSweep, "Single Sweep"), Item(kGoToLocal, "Go To Local"), Separator(),
               Item(kSaveAsDefault, "Save as Default"), Item(kResetDefault, "Reset Default"),
               Item(kResetFactoryDefault, "Reset Factory Default"), Separator(),
               Item(kAlwaysOnTop, "Always On Top"), Item(kOperator, "Operator"),
               Item(kAdministrator, "Administrator"), Separator(),
               Item(kMeasurementMethods, "Measurement Methods...")}),
        Popup(
            "&Help",
            {Item(kHelpTopics, "&Help Topics"), Separator(),
             Popup(
                 "Upload to Analyzer",
                 {Item(kTurnCalibrationOn, "Turn Calibration On..."),
                  Item(kTurnCalibrationOff, "Turn Calibration Off..."), Separator(),
                  Popup("Error Terms...",
                        {Item(kUploadCrosstalk12, "CrossTalk (1,2)"),
                         Item(kUploadCrosstalk21, "Crosstalk (2,1)"),
                         Item(kUploadDirectivity11, "Directivity (1,1)"),
                         Item(kUploadDirectivity22, "Directivity (2,2)"),
                         Item(kUploadLoadMatch12, "Loadmatch (1,2)"),
                         Item(kUploadLoadMatch21, "Loadmatch (2,1)"),
                         Item(kUploadReflTracking11, "ReflTracking (1,1)"),
                         Item(kUploadReflTracking22, "ReflTracking (2,2)"),
                         Item(kUploadSourceMatch11, "SourceMatch (1,1)"),
                         Item(kUploadSourceMatch22, "SourceMatch (2,2)"),
                         Item(kUploadTransTracking12, "TransTracking (1,2)"),
                         Item(kUploadTransTracking21, "TransTracking (2.,1)"),
                         Separator(),
                         Item(kUploadGrlTransTracking12, "GRL TransTracking (1,2)"),
                         Item(kUploadGrlTransTracking21, "GRL TransTracking (2,1)"),
                         Item(kUploadGrlReflTracking11, "GRL ReflTracking (1,1)"),
                         Item(kUploadGrlReflTracking22, "GRL ReflTracking (2,2)"),
                         Item(kUploadGrlCrosstalk12, "GRL CrossTalk (1,2)"),
                         Item(kUploadGrlCrosstalk21, "GRL CrossTalk (2,1)"),
                         Item(kUploadGrlDirectivity11, "GRL Directivity(1,1)"),
                         Item(kUploadGrlDirectivity22, "GRL Directivity (2,2)"),
                         Popup("GRL Plate...", {Item(kUploadGrlPlateS11, "S11..."),
                                                Item(kUploadGrlPlateS21, "S21..."),
                                                Item(kUploadGrlPlateS12, "S12..."),
                                                Item(kUploadGrlPlateS22, "S22...")}),
                         Popup("GRL Empty...", {Item(kUploadGrlEmptyS11, "S11..."),
                                                Item(kUploadGrlEmptyS21, "S21..."),
                                                Item(kUploadGrlEmptyS12, "S12..."),
                                                Item(kUploadGrlEmptyS22, "S22...")})}),
                  Popup(
                      "Two-Port Measurements...",
                      {Popup("Measured S-Parameters", {Item(kUploadMeasuredS11, "S11..."),
                                                       Item(kUploadMeasuredS21, "S21..."),
                                                       Item(kUploadMeasuredS12, "S12..."),
                                                       Item(kUploadMeasuredS22, "S22...")}),
                       Popup("Rotated S-Parameters",
                             {Item(kUploadRotatedS11, "S11..."), Item(kUploadRotatedS21, "S21..."),
                              Item(kUploadRotatedS12, "S12..."),
                              Item(kUploadRotatedS22, "S22...")}),
                       Popup("De-embedded S-Parameters", {Item(kUploadDeembeddedS11, "S11..."),
                                                          Item(kUploadDeembeddedS21, "S21..."),
                                                          Item(kUploadDeembeddedS12, "S12..."),
                                                          Item(kUploadDeembeddedS22, "S22...")})}),
                  Popup(
                      "One-Port Measurements...",
                      {Item(kUploadShortBacked, "Short Backed Measurements..."),
                       Popup("Arb. Backed Measurements...",
                             {Item(kUploadArbSampleAndBacking, "Sample and Backing Measurement..."),
                              Item(kUploadArbBacking, "Backing Measurement...")}),
                       Popup("Refl u&&e 2 Pos/2 Thk Measurements ...",
                             {Item(kUploadSingleThickness, "Single Thickness Measurement..."),
                              Item(kUploadDoubleThickness, "Double Thickness Measurement...")})}),
                  Popup("Stack Tran u&&e Measurements...",
                        {Item(kUploadStackSampleBacking, "Sample/Backing Measurement..."),
                         Item(kUploadStackSampleBackingDielectric,
                              "Sample/Backing/Dielectric Measurement...")})}),
             Separator(), Item(kCheckForUpdates, "Check for Updates..."),
             Item(kAppAbout, "&About...")}),
    };
}

// The using enum line makes the picture names usable without a prefix. In each row the name with a
// leading k is the command and the bare name is its picture, as in kEditCopy with Copy.
ToolBarTable MainToolBar() {
    using enum ToolPicture;
    // Buttons appear in the order of the rows, with kToolSeparator between groups. Each command
    // here has an entry in Strings whose text after the line feed is its tool tip, so a new button
    // needs a row there too. The format buttons set the plot format by command, one button per
    // format, and run from the eps formats through the mu formats to the plain ones such as Log
    // Mag and Smith.
    return {{kFileOpen, OpenSetup},
            {kOpenDataFile, OpenData},
            kToolSeparator,
            {kFileSave, SaveSetup},
            {kSaveDataFile, SaveData},
            kToolSeparator,
            {kEditCopy, Copy},
            kToolSeparator,
            {kFilePrint, Print},
            kToolSeparator,
            {kChannels, Channels},
            {kDefineMeasurement, DefineMeasurement},
            {kTriggerMeasurement, TriggerMeasurement},
            {kRecalculate, Recalculate},
            kToolSeparator,
            {kFormatEpsReal, EpsReal},
            {kFormatEpsImag, EpsImag},
            {kFormatEpsLossTangent, EpsLossTangent},
            {kFormatEpsColeCole, EpsColeCole},
            kToolSeparator,
            {kFormatMuReal, MuReal},
            {kFormatMuImag, MuImag},
            {kFormatMuLossTangent, MuLossTangent},
            {kFormatMuColeCole, MuColeCole},
            {kFormatLogMag, LogMag},
            {kFormatLinearMag, LinearMag},
            {kFormatPhase, Phase},
            {kFormatPhaseUnwrapped, PhaseUnwrapped},
            {kFormatGroupDelay, GroupDelay},
            {kFormatSmith, Smith},
            {kFormatPolar, Polar},
            {kFormatReal, Real},
            {kFormatImaginary, Imaginary},
            {kFormatSwr, Swr},
            kToolSeparator,
            {kAutoscale, Autoscale},
            {kSetVerticalScale, VerticalScale},
            {kSetHorizontalScale, HorizontalScale},
            kToolSeparator,
            {kDataToMemory, DataToMemory},
            {kTraceMath, TraceMath},
            kToolSeparator,
            {kAppAbout, About}};
}

// Several commands have two keys: copy, undo, cut and paste each pair a Ctrl letter with an older
// combination, such as Ctrl+Z with Alt+Backspace. The menu shows the Ctrl letter for copy and
// undo, and does not mention the second key.
AcceleratorTable MainAccelerators() {
    // Some of these commands, among them kFileNew, kEditCut, kEditPaste and the two pane commands,
    // have no item in MainMenu, so this table is where their keys can be found. Redo is the
    // opposite case: it has a menu item but no key.
    return {{"Ctrl+N", kFileNew},       {"Ctrl+O", kFileOpen},
            {"Ctrl+S", kFileSave},      {"Ctrl+P", kFilePrint},
            {"Ctrl+C", kEditCopy},      {"Ctrl+Ins", kEditCopy},
            {"Ctrl+Z", kEditUndo},      {"Alt+Backspace", kEditUndo},
            {"Ctrl+X", kEditCut},       {"Shift+Del", kEditCut},
            {"Ctrl+V", kEditPaste},     {"Shift+Ins", kEditPaste},
            {"F6", kNextPane},          {"Shift+F6", kPrevPane},
            {"Shift+F1", kContextHelp}, {"F1", kHelp}};
}

// An entry has up to two parts split at the line feed: a longer prompt, then the tool tip. A
// leading line feed leaves the prompt empty, so "\nCopy" has just the tip "Copy", while the two
// scale commands fill both parts. Entries with no line feed, such as the one for kShowErrors, have
// a prompt and no tip. The kString entries are not commands but texts looked up by id. The three
// pane texts are repeated in Resources and must be changed in both places.
StringTable Strings() {
    // Tool-bar commands carry their tool tip after the line feed.
    return StringTable{
        {kFileOpen, "\nOpen Setup File"},
        {kOpenDataFile, "\nOpen Data File"},
        {kFileSave, "\nSave Setup File"},
        {kSaveDataFile, "\nSave Data File"},
        {kEditCopy, "\nCopy"},
        {kFilePrint, "\nPrint Chart"},
        {kChannels, "\nChannels"},
        {kDefineMeasurement, "\nDefine Measurement"},
        {kTriggerMeasurement, "\nTrigger Measurement"},
        {kRecalculate, "\nRecalculate"},
        {kFormatEpsReal, "\ne'"},
        {kFormatEpsImag, "\ne''"},
        {kFormatEpsLossTangent, "\nLoss Tangent e"},
        {kFormatEpsColeCole, "\nCole - Cole e"},
        {kFormatMuReal, "\nu'"},
        {kFormatMuImag, "\nu''"},
        {kFormatMuLossTangent, "\nLoss Tangent u"},
        {kFormatMuColeCole, "\nCole - Cole u"},
        {kFormatLogMag, "\nLog Mag"},
        {kFormatLinearMag, "\nLinear Mag"},
        {kFormatPhase, "\nPhase"},
        {kFormatPhaseUnwrapped, "\nPhase Unwrapped"},
        {kFormatGroupDelay, "\nGroup Delay"},
        {kFormatSmith, "\nSmith Chart"},
        {kFormatPolar, "\nPolar"},
        {kFormatReal, "\nReal"},
        {kFormatImaginary, "\nImaginary"},
        {kFormatSwr, "\nSWR"},
        {kAutoscale, "\nAutoscale"},
        {kDataToMemory, "\nData->Memory"},
        {kTraceMath, "\nTrace Math"},
        {kAppAbout, "\nAbout"},
        {chartmenu::kShowErrors, "Shows error band"},

        {kStringProduct, "Velloran"},
        {kStringCompany, "Corvane"},
        {kStringPortPane, " Port x,x "},
        {kStringInstrumentPane, " R7730B "},
        {kStringChannelPane, "Ch %d"},
        {kStringAppTitle, kAppTitle},
        {kSetVerticalScale, "Set verticle axis\nvertical axis"},
        {kSetHorizontalScale, "Set horizonal axis\nhorizontal axis"},
        {kToggleSensitivity1, "Includes the sensitivity numbers with the data (see 'Advanced "
                              "Measurements Techniques' in Help)."},
        {kToggleSensitivity2, "Includes the sensitivity numbers with the data (see 'Advanced "
                              "Measurements Techniques' in Help)."},
    };
}

// The title is composed from Identity, so a new kAppTitle reaches it without a change here.
std::string FrameTitle() {
    return frame::FrameTitle(Identity());
}

// Returns the same object on every call. Resources stores its address, so it has to remain a
// static and cannot become a local value.
const frame::FrameIdentity& Identity() {
    // The values are matched to the fields of FrameIdentity by position. kAppTitle and
    // kDocTemplate have the same type, so swapping them would compile without a word. kDocTemplate
    // is itself a list of seven fields split by line feeds: the second is empty, the fourth is the
    // file filter's name and the fifth the extension ".tst". Dropping the empty field would move
    // all the later ones up by one.
    static const frame::FrameIdentity identity{
        kAppTitle,
        kDocTemplate,
        dadu::kClsid,
        dadu::kProgId,
        dadu::kDispatchIid,
        dadu::kShow,
        dadu::kOpenSetupFile,
        CTamrixDoc::kDefaultSetupFile,
        CTamrixDoc::kVersionText,
    };
    return identity;
}

// The tool bar, key and string tables are built once, on the first call, and kept in the static
// object. The menu is passed as a function instead, so its table is made when that function is
// called.
const frame::FrameResources& Resources() {
    // The twelve command numbers are also read by position. The two zeros hold the eighth and
    // ninth places; without them the three print commands would slide from places ten to twelve
    // into eight to ten. The last list gives the status panes in the order channel, port,
    // instrument, and the "%d" in the channel text is a printf-style place for a number.
    static const frame::TableResources resources({
        &Identity(),
        // Panes, Measurements (menu, context menu), About, updates, the launcher.
        {kTraceDataPane, kLimitTestPane, chartmenu::kMeasurements, chartmenu::kCtxMeasurements,
         kAppAbout, kCheckForUpdates, kMeasurementMethods, 0, 0, kFilePrint, kFilePrintPreview,
         kFilePrintSetup},
        &vudo::MainMenu,
        MainToolBar(),
        MainAccelerators(),
        Strings(),
        {{kStringChannelPane, "Ch %d"},
         {kStringPortPane, " Port x,x "},
         {kStringInstrumentPane, " R7730B "}},
    });
    // The reference stays valid until the process ends, so the frame can keep it without owning
    // it.
    return resources;
}

} // namespace vudo

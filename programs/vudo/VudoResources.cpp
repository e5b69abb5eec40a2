#include "programs/vudo/VudoResources.h"

#include "app/document/DocumentCommands.h"
#include "chart/viewmenu/ChartMenuLayout.h"
#include "platform/ui/core/Application.h"

namespace vudo {

using namespace velloran::ui;
using namespace vudo_cmd;

MenuTable MainMenu() {
    const CommandId mru = kFileMruFirst;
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
                        Item(33180, "Measurement Report..."),
                        Item(57607, "Print Chart\tCtrl+P"),
                        Item(57609, "Print Chart Preview"),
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
        Popup("&Edit", {Item(57643, "Undo\tCtrl+Z"), Item(57644, "Redo"), Separator(),
                        Item(57634, "&Copy\tCtrl+C")}),
        Popup("&View",
              {Item(kTraceDataPane, "Trace Data Pane"), Item(kLimitTestPane, "Limit Test Pane")}),
        Popup("Measure",
              {Item(kTriggerMeasurement, "Trigger Measurement..."), Item(kRetrieve, "Retrieve"),
               Item(kRetrieveWithPause, "Retrieve with Pause"),
               Item(kRecalculate, "Recalculate..."), Separator(),
               Item(kDefineMeasurement, "Define Measurement..."), Item(kChannels, "Channels..."),
               Item(kSelectCalSet, "Select Cal Set..."), Separator(),
               Item(kForwardOnly, "Forward Only"),
               Item(kCalculateFwdRevAvg, "Calculate Fwd, Rev and Avg"),
               Item(kOmitCalibrationCheck, "Omit Calibration Check"), Separator(),
               Item(kSampleThickness, "Sample Thickness..."), Item(33189, "NRW Discontinuity...")}),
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
            {Item(57667, "&Help Topics"), Separator(),
             Popup("Upload to Analyzer",
                   {Item(kTurnCalibrationOn, "Turn Calibration On..."),
                    Item(kTurnCalibrationOff, "Turn Calibration Off..."), Separator(),
                    Popup("Error Terms...",
                          {Item(33058, "CrossTalk (1,2)"),
                           Item(33059, "Crosstalk (2,1)"),
                           Item(33060, "Directivity (1,1)"),
                           Item(33061, "Directivity (2,2)"),
                           Item(33062, "Loadmatch (1,2)"),
                           Item(33063, "Loadmatch (2,1)"),
                           Item(33064, "ReflTracking (1,1)"),
                           Item(33065, "ReflTracking (2,2)"),
                           Item(33066, "SourceMatch (1,1)"),
                           Item(33067, "SourceMatch (2,2)"),
                           Item(33068, "TransTracking (1,2)"),
                           Item(33069, "TransTracking (2.,1)"),
                           Separator(),
                           Item(33099, "GRL TransTracking (1,2)"),
                           Item(33100, "GRL TransTracking (2,1)"),
                           Item(33098, "GRL ReflTracking (1,1)"),
                           Item(33097, "GRL ReflTracking (2,2)"),
                           Item(33096, "GRL CrossTalk (1,2)"),
                           Item(33101, "GRL CrossTalk (2,1)"),
                           Item(33094, "GRL Directivity(1,1)"),
                           Item(33095, "GRL Directivity (2,2)"),
                           Popup("GRL Plate...", {Item(33116, "S11..."), Item(33117, "S21..."),
                                                  Item(33118, "S12..."), Item(33119, "S22...")}),
                           Popup("GRL Empty...", {Item(33120, "S11..."), Item(33121, "S21..."),
                                                  Item(33122, "S12..."), Item(33123, "S22...")})}),
                    Popup("Two-Port Measurements...",
                          {Popup("Measured S-Parameters",
                                 {Item(33071, "S11..."), Item(33072, "S21..."),
                                  Item(33073, "S12..."), Item(33074, "S22...")}),
                           Popup("Rotated S-Parameters",
                                 {Item(33076, "S11..."), Item(33077, "S21..."),
                                  Item(33078, "S12..."), Item(33079, "S22...")}),
                           Popup("De-embedded S-Parameters",
                                 {Item(33081, "S11..."), Item(33082, "S21..."),
                                  Item(33083, "S12..."), Item(33084, "S22...")})}),
                    Popup("One-Port Measurements...",
                          {Item(33105, "Short Backed Measurements..."),
                           Popup("Arb. Backed Measurements...",
                                 {Item(33110, "Sample and Backing Measurement..."),
                                  Item(33111, "Backing Measurement...")}),
                           Popup("Refl u&&e 2 Pos/2 Thk Measurements ...",
                                 {Item(33112, "Single Thickness Measurement..."),
                                  Item(33113, "Double Thickness Measurement...")})}),
                    Popup("Stack Tran u&&e Measurements...",
                          {Item(33108, "Sample/Backing Measurement..."),
                           Item(33109, "Sample/Backing/Dielectric Measurement...")})}),
             Separator(), Item(kCheckForUpdates, "Check for Updates..."),
             Item(kAppAbout, "&About...")}),
    };
}

ToolBarTable MainToolBar() {
    return {kFileOpen,
            kOpenDataFile,
            0,
            kFileSave,
            kSaveDataFile,
            0,
            57634,
            0,
            57607,
            0,
            kChannels,
            kDefineMeasurement,
            kTriggerMeasurement,
            kRecalculate,
            0,
            32952,
            32953,
            32954,
            32955,
            0,
            32956,
            32957,
            32968,
            32959,
            33143,
            33144,
            33145,
            33146,
            33147,
            33148,
            33149,
            33153,
            33151,
            33152,
            0,
            kAutoscale,
            kSetVerticalScale,
            kSetHorizontalScale,
            0,
            kDataToMemory,
            kTraceMath,
            0,
            kAppAbout};
}

AcceleratorTable MainAccelerators() {
    return {{"Ctrl+N", kFileNew}, {"Ctrl+O", kFileOpen},    {"Ctrl+S", kFileSave},
            {"Ctrl+P", 57607},    {"Ctrl+C", 57634},        {"Ctrl+Ins", 57634},
            {"Ctrl+Z", 57643},    {"Alt+Backspace", 57643}, {"Ctrl+X", 57635},
            {"Shift+Del", 57635}, {"Ctrl+V", 57637},        {"Shift+Ins", 57637},
            {"F6", 57680},        {"Shift+F6", 57681},      {"Shift+F1", 57669},
            {"F1", 57670}};
}

StringTable Strings() {
    // Tool-bar commands carry their tool tip after the line feed.
    return StringTable{
        {57601, "\nOpen Setup File"},
        {32774, "\nOpen Data File"},
        {57603, "\nSave Setup File"},
        {32775, "\nSave Data File"},
        {57634, "\nCopy"},
        {57607, "\nPrint Chart"},
        {33181, "\nChannels"},
        {32858, "\nDefine Measurement"},
        {32856, "\nTrigger Measurement"},
        {32855, "\nRecalculate"},
        {32952, "\ne'"},
        {32953, "\ne''"},
        {32954, "\nLoss Tangent e"},
        {32955, "\nCole - Cole e"},
        {32956, "\nu'"},
        {32957, "\nu''"},
        {32968, "\nLoss Tangent u"},
        {32959, "\nCole - Cole u"},
        {33143, "\nLog Mag"},
        {33144, "\nLinear Mag"},
        {33145, "\nPhase"},
        {33146, "\nPhase Unwrapped"},
        {33147, "\nGroup Delay"},
        {33148, "\nSmith Chart"},
        {33149, "\nPolar"},
        {33153, "\nReal"},
        {33151, "\nImaginary"},
        {33152, "\nSWR"},
        {32784, "\nAutoscale"},
        {32787, "\nData->Memory"},
        {32791, "\nTrace Math"},
        {57664, "\nAbout"},

        {101, "Velloran"},
        {102, "Corvane"},
        {103, " Port x,x "},
        {104, " R7730B "},
        {105, "Ch %d"},
        {57344, kAppTitle},
        {kSetVerticalScale, "Set verticle axis\nvertical axis"},
        {kSetHorizontalScale, "Set horizonal axis\nhorizontal axis"},
        {kToggleSensitivity1, "Includes the sensitivity numbers with the data (see 'Advanced "
                              "Measurements Techniques' in Help)."},
        {kToggleSensitivity2, "Includes the sensitivity numbers with the data (see 'Advanced "
                              "Measurements Techniques' in Help)."},
    };
}

std::string FrameTitle() {
    return std::string("Corvane Velloran (") + kAppTitle + ")";
}

std::string PortPaneText(bool hasChannel, int port1, int port2) {
    if (!hasChannel) {
        port1 = 1;
        port2 = 2;
    }
    return " Port " + std::to_string(port1) + "," + std::to_string(port2) + " ";
}

std::string InstrumentPaneText(bool hasInstrument, const std::string& identification) {
    if (!hasInstrument) {
        return " Offline ";
    }
    std::string text = identification;
    if (const auto comma = text.find(','); comma != std::string::npos) {
        text = text.substr(comma + 1);
        if (const auto next = text.find(','); next != std::string::npos) {
            text = text.substr(0, next);
        }
    }
    return " " + text + " ";
}

std::string ChannelPaneText(int channel) {
    return " Ch " + std::to_string(channel) + " Active ";
}

} // namespace vudo

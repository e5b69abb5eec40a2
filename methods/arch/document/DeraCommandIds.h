/*
 * Gives the menu commands and status-bar strings compile-time numbers of one type, CommandId,
 * grouped by menu. The numbers are unique across the groups, and a new one must keep that, since
 * equal values could not be told apart by number or stand as separate cases in one switch. The
 * order of the lines follows the menus and not the values, so neighbours in the list are not
 * always neighbours in number.
 */
#pragma once
// Command identifiers of the arch reflectivity application's menus. The numbers are this
// application's own: another method application gives the same number a command of its own.

#include "platform/ui/core/CommandUi.h"

namespace dera::id {

using velloran::ui::CommandId;

// File.
inline constexpr CommandId kFileOpen = 57601;
inline constexpr CommandId kFileSave = 57603;
inline constexpr CommandId kFileSaveAs = 57604;
inline constexpr CommandId kOpenDataFile = 32774;
inline constexpr CommandId kSaveDataFile = 32775;
inline constexpr CommandId kSaveSParameters = 32981;
inline constexpr CommandId kMeasurementReport = 32975;
inline constexpr CommandId kFilePrint = 57607;
inline constexpr CommandId kFilePrintPreview = 57609;
inline constexpr CommandId kFilePrintSetup = 57606;
// The next higher number used here is 57664, so 57617 to 57663 are unassigned in this list; a new
// command placed there could collide with entries counted up from this one.
inline constexpr CommandId kFileMruFirst = 57616;
inline constexpr CommandId kAppExit = 57665;

// View.
inline constexpr CommandId kToolbar = 59392;
inline constexpr CommandId kStatusBar = 59393;
inline constexpr CommandId kTraceDataPane = 32977;
inline constexpr CommandId kLimitTestPane = 32987;
inline constexpr CommandId kUndo = 32991;
inline constexpr CommandId kRedo = 32992;

// Measure.
inline constexpr CommandId kTriggerMeasurement = 32856;
inline constexpr CommandId kImport = 32972;
inline constexpr CommandId kChannels = 32976;
inline constexpr CommandId kDefineMeasurement = 32858;
inline constexpr CommandId kArchCalibration = 32881;
inline constexpr CommandId kTeAndTm = 32882;

// Chart.
inline constexpr CommandId kFormatTe = 32884;
inline constexpr CommandId kFormatTm = 32885;
inline constexpr CommandId kNewTraceTe = 32887;
inline constexpr CommandId kNewTraceTm = 32888;
inline constexpr CommandId kNewTraceMeasurements = 32970;
inline constexpr CommandId kAutoscale = 32784;
inline constexpr CommandId kCouplingOff = 32890;
inline constexpr CommandId kCouplingChart = 32891;
inline constexpr CommandId kCouplingAll = 32892;
inline constexpr CommandId kSetScale = 32785;
inline constexpr CommandId kDefaultScale = 32786;
inline constexpr CommandId kNewChart = 32894;
// Delete has the number below New, the reverse of their order here, so a range test over the two
// must start from this one.
inline constexpr CommandId kDeleteChart = 32893;
inline constexpr CommandId kTitle = 32895;
inline constexpr CommandId kSubtitle = 32896;
// The two-port formats of the "Chart" menu: Log Mag .. SWR.
inline constexpr CommandId kFormatLogMag = 32940;
inline constexpr CommandId kFormatLinearMag = 32941;
inline constexpr CommandId kFormatPhase = 32942;
inline constexpr CommandId kFormatPhaseUnwrapped = 32943;
inline constexpr CommandId kFormatGroupDelay = 32944;
inline constexpr CommandId kFormatSmith = 32945;
inline constexpr CommandId kFormatPolar = 32946;
inline constexpr CommandId kFormatImaginary = 32947;
inline constexpr CommandId kFormatSwr = 32948;
// Real closes the unbroken run 32940 to 32949 but comes after SWR, so an offset from kFormatLogMag
// follows the numbers: Phase is 2, SWR 8 and Real 9.
inline constexpr CommandId kFormatReal = 32949;

// Display.
inline constexpr CommandId kDataToMemory = 32787;
inline constexpr CommandId kMarker = 32841;

// Preferences.
inline constexpr CommandId kTraceAttributes = 32897;
inline constexpr CommandId kFont = 32985;
inline constexpr CommandId kAlwaysOnTop = 32982;
inline constexpr CommandId kSelectInstrument = 32859;
inline constexpr CommandId kWorkOffline = 32983;
inline constexpr CommandId kAlwaysPresetInstrument = 32984;
inline constexpr CommandId kSingleSweep = 32988;
inline constexpr CommandId kGoToLocal = 32993;
inline constexpr CommandId kSaveAsDefault = 32860;
inline constexpr CommandId kResetDefault = 32861;
inline constexpr CommandId kRestoreFactoryDefault = 32980;
inline constexpr CommandId kMeasurementMethods = 32979;

// Help.
inline constexpr CommandId kHelpTopics = 57667;
inline constexpr CommandId kCheckForUpdates = 32986;
inline constexpr CommandId kAbout = 57664;

// Context menus.
inline constexpr CommandId kCtxMeasurements = 32971;

// String table: the status-bar panes.
inline constexpr CommandId kStringPortPane = 103;
// The pane strings share the CommandId type but lie far below the lowest command, 32774, so the
// two kinds do not overlap.
inline constexpr CommandId kStringInstrumentPane = 104;
inline constexpr CommandId kStringChannelPane = 105;

} // namespace dera::id

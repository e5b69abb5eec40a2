/*
 * Gives the window's commands and string resources compile-time numbers, so that menus, tool bar
 * and handlers can refer to them by name. Entries taken from chartmenu are aliases and follow the
 * chart view's value; the others are literals that must equal the number the command arrives with.
 * Handlers such as VudoEditCommands compare by number alone, so two commands that reach the same
 * target need different values.
 */
#pragma once
// Command identifiers of the transmission-line application's menu, tool bar, accelerators and
// string table that the document's and the chart view's headers do not already name. The
// numbers belong to this application: another method application gives the same number a
// command of its own.

#include "app/document/DocumentCommands.h"
#include "chart/viewmenu/ChartCommandIds.h"
#include "platform/ui/core/Application.h"

namespace vudo::id {

using velloran::ui::CommandId;

// File.
inline constexpr CommandId kMeasurementReport = chartmenu::kMeasurementReport;
// 57607 is 0xE107. The literal File, Edit, pane and help numbers lie between 0xE107 and 0xE151,
// well above the format and upload commands, which start at 32952 (0x80B8).
inline constexpr CommandId kFilePrint = 57607;
inline constexpr CommandId kFilePrintPreview = 57609;

// Edit.
inline constexpr CommandId kEditCopy = chartmenu::kCopy;
inline constexpr CommandId kEditCut = 57635;
inline constexpr CommandId kEditPaste = 57637;
// Not the number the chart view knows: VudoEditCommands turns this one into chartmenu::kUndo and
// the next into chartmenu::kRedo before passing them on.
inline constexpr CommandId kEditUndo = 57643;
inline constexpr CommandId kEditRedo = 57644;

// Measure.
inline constexpr CommandId kNrwDiscontinuity = chartmenu::kNrwDiscontinuity;

// Window panes and help.
inline constexpr CommandId kNextPane = 57680;
inline constexpr CommandId kPrevPane = 57681;
inline constexpr CommandId kHelpTopics = 57667;
// VudoEditCommands answers this one itself by opening the help topics; it never reaches the chart
// view from there.
inline constexpr CommandId kContextHelp = 57669;
inline constexpr CommandId kHelp = 57670;

// The tool bar's display formats (the chart view answers them).
inline constexpr CommandId kFormatEpsReal = 32952;
inline constexpr CommandId kFormatEpsImag = 32953;
inline constexpr CommandId kFormatEpsLossTangent = 32954;
inline constexpr CommandId kFormatEpsColeCole = 32955;
inline constexpr CommandId kFormatMuReal = 32956;
inline constexpr CommandId kFormatMuImag = 32957;
inline constexpr CommandId kFormatMuLossTangent = 32968;
inline constexpr CommandId kFormatMuColeCole = 32959;
// This second run has a gap, 33149 being followed by 33151, so don't step through the formats by
// adding one.
inline constexpr CommandId kFormatLogMag = 33143;
inline constexpr CommandId kFormatLinearMag = 33144;
inline constexpr CommandId kFormatPhase = 33145;
inline constexpr CommandId kFormatPhaseUnwrapped = 33146;
inline constexpr CommandId kFormatGroupDelay = 33147;
inline constexpr CommandId kFormatSmith = 33148;
inline constexpr CommandId kFormatPolar = 33149;
inline constexpr CommandId kFormatImaginary = 33151;
inline constexpr CommandId kFormatSwr = 33152;
inline constexpr CommandId kFormatReal = 33153;

// "Upload to Analyzer": error terms.
inline constexpr CommandId kUploadCrosstalk12 = 33058;
// The two directions of a term are one apart in this group, 12 before 21 and 11 before 22:
// crosstalk has 33058 and 33059, directivity 33060 and 33061.
inline constexpr CommandId kUploadCrosstalk21 = 33059;
inline constexpr CommandId kUploadDirectivity11 = 33060;
inline constexpr CommandId kUploadDirectivity22 = 33061;
inline constexpr CommandId kUploadLoadMatch12 = 33062;
inline constexpr CommandId kUploadLoadMatch21 = 33063;
inline constexpr CommandId kUploadReflTracking11 = 33064;
inline constexpr CommandId kUploadReflTracking22 = 33065;
inline constexpr CommandId kUploadSourceMatch11 = 33066;
inline constexpr CommandId kUploadSourceMatch22 = 33067;
inline constexpr CommandId kUploadTransTracking12 = 33068;
inline constexpr CommandId kUploadTransTracking21 = 33069;
// GRL terms.
inline constexpr CommandId kUploadGrlDirectivity11 = 33094;
inline constexpr CommandId kUploadGrlDirectivity22 = 33095;
inline constexpr CommandId kUploadGrlCrosstalk12 = 33096;
// The order differs from the group above: reflection tracking has 22 (33097) before 11 (33098),
// and the crosstalk terms are split, 33096 and 33101. No fixed offset leads from one group to the
// other.
inline constexpr CommandId kUploadGrlReflTracking22 = 33097;
inline constexpr CommandId kUploadGrlReflTracking11 = 33098;
inline constexpr CommandId kUploadGrlTransTracking12 = 33099;
inline constexpr CommandId kUploadGrlTransTracking21 = 33100;
inline constexpr CommandId kUploadGrlCrosstalk21 = 33101;
// GRL plate and empty measurements.
inline constexpr CommandId kUploadGrlPlateS11 = 33116;
// Plate and empty take four numbers each in the order S11, S21, S12, S22, so S21 comes before S12.
// An empty entry is four above its plate entry: S12 is 33118 and 33122.
inline constexpr CommandId kUploadGrlPlateS21 = 33117;
inline constexpr CommandId kUploadGrlPlateS12 = 33118;
inline constexpr CommandId kUploadGrlPlateS22 = 33119;
inline constexpr CommandId kUploadGrlEmptyS11 = 33120;
inline constexpr CommandId kUploadGrlEmptyS21 = 33121;
inline constexpr CommandId kUploadGrlEmptyS12 = 33122;
inline constexpr CommandId kUploadGrlEmptyS22 = 33123;
// Two-port measurements.
inline constexpr CommandId kUploadMeasuredS11 = 33071;
inline constexpr CommandId kUploadMeasuredS21 = 33072;
inline constexpr CommandId kUploadMeasuredS12 = 33073;
inline constexpr CommandId kUploadMeasuredS22 = 33074;
// Measured, rotated and de-embedded sets start five apart, at 33071, 33076 and 33081, with one
// number unused here between them. Inside a set S21 is again the first number plus one, 33077
// here.
inline constexpr CommandId kUploadRotatedS11 = 33076;
inline constexpr CommandId kUploadRotatedS21 = 33077;
inline constexpr CommandId kUploadRotatedS12 = 33078;
inline constexpr CommandId kUploadRotatedS22 = 33079;
inline constexpr CommandId kUploadDeembeddedS11 = 33081;
inline constexpr CommandId kUploadDeembeddedS21 = 33082;
inline constexpr CommandId kUploadDeembeddedS12 = 33083;
inline constexpr CommandId kUploadDeembeddedS22 = 33084;
// One-port and stack measurements.
inline constexpr CommandId kUploadShortBacked = 33105;
// The numbers jump from 33105 to 33108 and then run without a gap to 33113.
inline constexpr CommandId kUploadStackSampleBacking = 33108;
inline constexpr CommandId kUploadStackSampleBackingDielectric = 33109;
inline constexpr CommandId kUploadArbSampleAndBacking = 33110;
inline constexpr CommandId kUploadArbBacking = 33111;
inline constexpr CommandId kUploadSingleThickness = 33112;
inline constexpr CommandId kUploadDoubleThickness = 33113;

// String resources that are no command.
inline constexpr CommandId kStringProduct = 101;
inline constexpr CommandId kStringCompany = 102;
// VudoApp.h uses this and the next two as the status-bar panes' identifiers as well, so a new
// number changes the string and the pane together.
inline constexpr CommandId kStringPortPane = 103;
inline constexpr CommandId kStringInstrumentPane = 104;
inline constexpr CommandId kStringChannelPane = 105;
// 57344 is 0xE000; it does not continue the 101 to 105 run of the other strings.
inline constexpr CommandId kStringAppTitle = 57344;

} // namespace vudo::id

#pragma once
// Command identifiers of the transmission-line application's main menu and tool bar.

#include "platform/ui/core/CommandUi.h"

namespace vudo_cmd {
using velloran::ui::CommandId;
inline constexpr CommandId kOpenDataFile = 32774;
inline constexpr CommandId kSaveDataFile = 32775;
inline constexpr CommandId kAutoscale = 32784;
inline constexpr CommandId kSetScale = 32785;
inline constexpr CommandId kDefaultScale = 32786;
inline constexpr CommandId kDataToMemory = 32787;
inline constexpr CommandId kTraceMath = 32791;
inline constexpr CommandId kSetVerticalScale = 32812;
inline constexpr CommandId kSetHorizontalScale = 32813;
inline constexpr CommandId kMarker = 32841;
inline constexpr CommandId kRetrieve = 32853;
inline constexpr CommandId kForwardOnly = 32854;
inline constexpr CommandId kRecalculate = 32855;
inline constexpr CommandId kTriggerMeasurement = 32856;
inline constexpr CommandId kDefineMeasurement = 32858;
inline constexpr CommandId kSelectInstrument = 32859;
inline constexpr CommandId kSaveAsDefault = 32860;
inline constexpr CommandId kResetDefault = 32861;
inline constexpr CommandId kRetrieveWithPause = 32862;
inline constexpr CommandId kToggleSensitivity1 = 32864;
inline constexpr CommandId kToggleSensitivity2 = 32870;
inline constexpr CommandId kGatedResponseIsolationCal = 32873;
inline constexpr CommandId kSelectCalSet = 32874;
inline constexpr CommandId kApplyGatedResponseIsolation = 32877;
inline constexpr CommandId kOmitCalibrationCheck = 32880;
inline constexpr CommandId kGrlFromCalSet = 32881;
inline constexpr CommandId kSaveSParameters = 32884;
inline constexpr CommandId kTransmissionResponseIsolationCal = 32885;
inline constexpr CommandId kSaveUserDefinedFile = 32886;
inline constexpr CommandId kCalculateFwdRevAvg = 32888;
inline constexpr CommandId kOneTierGrl = 32896;
inline constexpr CommandId kTurnCalibrationOn = 33055;
inline constexpr CommandId kTurnCalibrationOff = 33056;
inline constexpr CommandId kChannels = 33181;
inline constexpr CommandId kTraceDataPane = 33182;
inline constexpr CommandId kMeasurementMethods = 33183;
inline constexpr CommandId kResetFactoryDefault = 33184;
inline constexpr CommandId kSampleThickness = 33185;
inline constexpr CommandId kCorrugatedResponseCal = 33194;
inline constexpr CommandId kWorkOffline = 33195;
inline constexpr CommandId kAlwaysPresetInstrument = 33196;
inline constexpr CommandId kAlwaysOnTop = 33197;
inline constexpr CommandId kCheckForUpdates = 33199;
inline constexpr CommandId kLimitTestPane = 33200;
inline constexpr CommandId kSingleSweep = 33201;
inline constexpr CommandId kGoToLocal = 33206;
inline constexpr CommandId kOperator = 33207;
inline constexpr CommandId kAdministrator = 33208;
} // namespace vudo_cmd

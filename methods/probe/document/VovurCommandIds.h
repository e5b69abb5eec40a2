#pragma once
// The probe application's command numbers that its document serves. The numbers belong to
// this application: another method application gives the same number a command of its own.

#include "platform/ui/core/CommandUi.h"

namespace vovur::id {

using velloran::ui::CommandId;

// File.
inline constexpr CommandId kOpenDataFile = 32774;
inline constexpr CommandId kSaveDataFile = 32775;
inline constexpr CommandId kIncludeSensitivity = 32864;
inline constexpr CommandId kIncludeSensitivity2 = 32870;
inline constexpr CommandId kMeasurementReport = 33050;
inline constexpr CommandId kSaveSParameters = 33057;

// View.
inline constexpr CommandId kShowUserStandards = 32881;

// Calibration.
inline constexpr CommandId kPerformCal = 32792;
inline constexpr CommandId kConfigureCal = 32793;
inline constexpr CommandId kRefreshCal = 32794;
inline constexpr CommandId kSetFrequency = 32795;
inline constexpr CommandId kAutoRefreshOn = 32872;
inline constexpr CommandId kChannels = 33051;
inline constexpr CommandId kSelectPort = 32900;
inline constexpr CommandId kSelectPort2 = 32901;

// Measure.
inline constexpr CommandId kTriggerMeasurement = 32799;
inline constexpr CommandId kMultipleMeasurements = 33058;
inline constexpr CommandId kImport = 33048;
inline constexpr CommandId kArmExternalTrigger = 32824;
inline constexpr CommandId kShowPrompt = 32873;

// Preferences.
inline constexpr CommandId kSelectInstrument = 32859;
inline constexpr CommandId kSaveAsDefault = 32860;
inline constexpr CommandId kResetDefault = 32861;
inline constexpr CommandId kAlwaysOnTop = 33197;
inline constexpr CommandId kWorkOffline = 33195;
inline constexpr CommandId kAlwaysPresetInstrument = 33196;
inline constexpr CommandId kSingleSweep = 33201;
inline constexpr CommandId kGoToLocal = 33206;
inline constexpr CommandId kResetFactoryDefault = 33184;

// Help: "Vexa Module Check" and "Check Calibration Short".
inline constexpr CommandId kCheckForModule = 32874;
inline constexpr CommandId kSetVexaThruState = 32875;
inline constexpr CommandId kSetVexaLoadState = 32876;
inline constexpr CommandId kSetVexaOpenState = 32877;
inline constexpr CommandId kSetVexaShortState = 32878;
inline constexpr CommandId kCheckCalibrationShort = 32882;

// Help: "Upload to Analyzer", the analyzer's own calibration and trace display.
inline constexpr CommandId kTurnCalibrationOn = 33055;
inline constexpr CommandId kTurnCalibrationOff = 33056;
inline constexpr CommandId kUploadDataToMemory = 33059;
inline constexpr CommandId kUploadDataDivMemory = 33060;
inline constexpr CommandId kUploadDataTrace = 33061;
// Help: "Upload to Analyzer", the probe's arrays.
inline constexpr CommandId kUploadStandard1 = 32884;
inline constexpr CommandId kUploadStandard2 = 32885;
inline constexpr CommandId kUploadStandard3 = 32886;
inline constexpr CommandId kUploadVexaLoad = 32893;
inline constexpr CommandId kUploadVexaOpen = 32894;
inline constexpr CommandId kUploadVexaShort = 32895;
inline constexpr CommandId kUploadDirectivity = 32896;
inline constexpr CommandId kUploadSourceMatch = 32897;
inline constexpr CommandId kUploadReflectionTracking = 32898;
inline constexpr CommandId kUploadRefreshStandard = 32899;

// Status-bar pane of the probe port.
inline constexpr CommandId kPortPane = 103;

} // namespace vovur::id

#include "instruments/core/MeasOperations.h"

#include <cstring>
#include <iterator>
#include <strings.h>

namespace velloran::instruments {
namespace {

constexpr const char* kNames[] = {
    "SetCardBSTR",
    "OpenCardInst",
    "Init",
    "Preset",
    "Setup_inst",
    "MeasStd",
    "DownloadCal",
    "LabelOkCancel",
    "LabelInst",
    "SetOkCancel",
    "CheckOkCancel",
    "KillModelessBox",
    "CorrectionOff",
    "ClearLabels",
    "Continous",
    "ReadStartFrequency",
    "ReadNumPoints",
    "ReadStopFrequency",
    "SetS11",
    "SetS21",
    "SetS12",
    "SetS22",
    "RetMeas",
    "GetMinFreq",
    "GetMaxFreq",
    "GetMaxPoints",
    "Hold",
    "SetCardInst",
    "GetCardInst",
    "GetInstrumentId",
    "TwoPortOn",
    "OnePortOn",
    "GetLearnString",
    "SetLearnString",
    "GetIdString",
    "LabelOk",
    "IsRT",
    "SetLearnStr",
    "GetLearnStr",
    "DataToMemory",
    "DataDivMemory",
    "DisplayData",
    "FwdTwoPortOn",
    "HasListMode",
    "ExternalTrigger",
    "CheckExternal",
    "Local",
    "SweepMode",
    "GateOn",
    "GateOff",
    "TimeDomainOn",
    "TimeDomainOff",
    "FindTimeDomainPeak",
    "SetGate",
    "MeasRaw",
    "DownloadData",
    "DownloadMemory",
    "DownloadTwoPortCal",
    "UploadTwoPortCal",
    "TriggerSweep",
    "ContinuousSweep",
    "SetTimeDomainRange",
    "SaveCalSet",
    "CorrectionOn",
    "InternalCalOpen",
    "InternalCalShort",
    "InternalCalLoad",
    "InternalCalPort",
    "GetCalSetList",
    "RecallCalSet",
    "RunCalWizard",
    "SetCalSetKind",
    "LogMagFormat",
    "Autoscale",
    "Spare81",
    "Spare82",
    "SetPower",
    "SetIFBW",
    "SetFrequencySweep",
    "CreateTwoPortCalSet",
    "Spare87",
    "GetMarkerMax",
    "CenterOnPeak",
    "SetDisplayScale",
    "UploadOnePortCal",
    "ReadPower",
    "ReadIFBW",
    "SetPorts",
    "GetPortCount",
    "SetDisplayFormat",
    "SetAverageCount",
};
static_assert(std::size(kNames) == kLastMeasSlot - kFirstMeasSlot + 1);

} // namespace

const char* measOperationName(int slot) {
    if (slot < kFirstMeasSlot || slot > kLastMeasSlot)
        return nullptr;
    return kNames[slot - kFirstMeasSlot];
}

int measOperationSlot(const char* name) {
    if (!name)
        return -1;
    for (int slot = kFirstMeasSlot; slot <= kLastMeasSlot; ++slot)
        if (std::strcmp(kNames[slot - kFirstMeasSlot], name) == 0)
            return slot;
    return -1;
}

int measDispId(const char* name) {
    if (!name)
        return -1;
    for (int slot = kFirstMeasSlot; slot <= kLastDispatchSlot; ++slot)
        if (::strcasecmp(kNames[slot - kFirstMeasSlot], name) == 0)
            return slot - 6;
    return -1;
}

} // namespace velloran::instruments

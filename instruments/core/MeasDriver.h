#pragma once

#include "platform/com/BStr.h"

class CData;

// The analyzer family's half of a Meas object: CMeas (Meas.h) owns one driver
// and forwards the IMeas operations to the members of the same name, with the
// same arguments and contract (IMeas.h); CMeas itself answers the card and
// address operations, the identification copies and the results that are
// fixed for every module.
//
// Every operation member has a default that is what a module answers for an
// operation it does not support: the value below, no analyzer traffic and no
// argument touched. A driver overrides what its analyzers do. Defaults:
//   1 (not supported): every operation not listed below
//   0, no effect:      LabelOkCancel, LabelInst, SetOkCancel, CheckOkCancel,
//                      ClearLabels, GetLearnString, SetLearnString, LabelOk,
//                      GetLearnStr, SetPorts, SetAverageCount
//   3:                 ExternalTrigger
//   0 and *count = 2:  GetPortCount
//
// To add a module (one folder per module, e.g. instruments/trekmod):
//   1. a driver class deriving from CMeasDriver that owns its session
//      (instruments/session) and overrides the operations it serves;
//   2. a MeasModuleInfo (MeasModuleInfo.h) with the module's CLSID, ProgIDs,
//      descriptions, model texts and always-0 slots, and a driver factory;
//   3. a Module.cpp holding VELLORAN_INSTRUMENT_MODULE(info) (InstrumentModule.h);
//   4. its CMakeLists.txt: include(${CMAKE_SOURCE_DIR}/platform/com/ComModule.cmake)
//      and velloran_com_module(<target> SOURCES ... LIBS velloran_instruments_core ...).
class CMeasDriver {
public:
    using BSTR = velloran::com::BSTR;

    virtual ~CMeasDriver() = default; // closes the driver's session

    // --- session ----------------------------------------------------------
    // The VISA resource name the next Init opens (at most 99 characters).
    virtual void SetSessionAddress(const char* address) = 0;
    // The identification read by the last successful Init; empty before.
    virtual const char* GetIdentification() const = 0;
    // Opens the session and reads the identification: 0 open (also when it
    // already was), 1 failed. A failed open keeps nothing, so the next Init
    // tries again.
    virtual int Init() = 0;
    // Called by OpenCardInst when the identification names a served model.
    virtual void OnModelRecognised() {}
    // The learn-string length SetLearnStr sets before sending (legacy modules).
    virtual void SetLearnStringLength(short) {}

    // --- operations, in slot order ------------------------------------------
    virtual int Preset() { return 1; }
    virtual int Setup_inst(double*, int, int) { return 1; }
    virtual int MeasStd(CData*) { return 1; }
    virtual int DownloadCal(CData*, CData*, CData*) { return 1; }
    virtual int LabelOkCancel(BSTR*) { return 0; }
    virtual int LabelInst(BSTR*) { return 0; }
    virtual int SetOkCancel() { return 0; }
    virtual int CheckOkCancel(int*) { return 0; }
    virtual int CorrectionOff() { return 1; }
    virtual int ClearLabels() { return 0; }
    virtual int Continous() { return 1; }
    virtual int ReadStartFrequency(double*) { return 1; }
    virtual int ReadNumPoints(int*) { return 1; }
    virtual int ReadStopFrequency(double*) { return 1; }
    virtual int SetS11() { return 1; }
    virtual int SetS21() { return 1; }
    virtual int SetS12() { return 1; }
    virtual int SetS22() { return 1; }
    virtual int RetMeas(CData*) { return 1; }
    virtual int GetMinFreq(double*) { return 1; }
    virtual int GetMaxFreq(double*) { return 1; }
    virtual int GetMaxPoints(int*) { return 1; }
    virtual int Hold() { return 1; }
    virtual int TwoPortOn() { return 1; }
    virtual int OnePortOn() { return 1; }
    virtual int GetLearnString(char*) { return 0; }
    virtual int SetLearnString(char*) { return 0; }
    virtual int LabelOk() { return 0; }
    virtual int IsRT() { return 1; }
    virtual int GetLearnStr(char*, short*) { return 0; }
    virtual int DataToMemory() { return 1; }
    virtual int DataDivMemory() { return 1; }
    virtual int DisplayData() { return 1; }
    virtual int FwdTwoPortOn() { return 1; }
    virtual int HasListMode() { return 1; }
    virtual int ExternalTrigger() { return 3; }
    virtual int CheckExternal() { return 1; }
    virtual int Local() { return 1; }
    virtual int SweepMode(char*) { return 1; }
    virtual int GateOn() { return 1; }
    virtual int GateOff() { return 1; }
    virtual int TimeDomainOn() { return 1; }
    virtual int TimeDomainOff() { return 1; }
    virtual int FindTimeDomainPeak(double*) { return 1; }
    virtual int SetGate(double, double, int) { return 1; }
    virtual int MeasRaw(CData*) { return 1; }
    virtual int DownloadData(CData*) { return 1; }
    virtual int DownloadMemory(CData*) { return 1; }
    virtual int DownloadTwoPortCal(CData*, CData*, CData*, CData*, CData*, CData*, CData*, CData*,
                                   CData*, CData*, CData*, CData*) {
        return 1;
    }
    virtual int UploadTwoPortCal(CData*, CData*, CData*, CData*, CData*, CData*, CData*, CData*,
                                 CData*, CData*, CData*, CData*) {
        return 1;
    }
    virtual int TriggerSweep() { return 1; }
    virtual int ContinuousSweep() { return 1; }
    virtual int SetTimeDomainRange(double, double) { return 1; }
    virtual int SaveCalSet(const char*) { return 1; }
    virtual int CorrectionOn() { return 1; }
    virtual int InternalCalOpen() { return 1; }
    virtual int InternalCalShort() { return 1; }
    virtual int InternalCalLoad() { return 1; }
    virtual int InternalCalPort() { return 1; }
    virtual int GetCalSetList(BSTR*) { return 1; }
    virtual int RecallCalSet(const char*) { return 1; } // the name as 8-bit text
    virtual int RunCalWizard() { return 1; }
    virtual int SetCalSetKind(int) { return 1; }
    virtual int LogMagFormat() { return 1; }
    virtual int Autoscale() { return 1; }
    virtual int Spare81() { return 1; }
    virtual int Spare82(double) { return 1; }
    virtual int SetPower(double) { return 1; }
    virtual int SetIFBW(double) { return 1; }
    virtual int SetFrequencySweep(double, double, int) { return 1; }
    virtual int CreateTwoPortCalSet(const char*) { return 1; }
    virtual int Spare87(int, int, int, int, int) { return 1; }
    virtual int GetMarkerMax(double*, double*) { return 1; }
    virtual int CenterOnPeak() { return 1; }
    virtual int SetDisplayScale(double, double, double) { return 1; }
    virtual int UploadOnePortCal(CData*, CData*, CData*) { return 1; }
    virtual int ReadPower(double*) { return 1; }
    virtual int ReadIFBW(double*) { return 1; }
    virtual int SetPorts(int, int) { return 0; }
    virtual int GetPortCount(int* count) {
        if (!count)
            return 1;
        *count = 2;
        return 0;
    }
    virtual int SetDisplayFormat(const char*, char*, int) { return 1; }
    virtual int SetAverageCount(int) { return 0; }
};

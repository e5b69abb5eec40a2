#pragma once

#include "instruments/core/MeasDriver.h"
#include "instruments/core/MeasOperations.h"

#include <stdexcept>
#include <string>
#include <vector>

// A driver that records which of its members CMeas called and answers 40 + the
// operation's slot, so that a forwarded result is told from a fixed one.
class RecordingDriver : public CMeasDriver {
public:
    std::vector<std::string> calls;
    std::string address;
    std::string identification;
    int initResult = 0;
    std::string throwIn; // a member that throws instead of answering

    static int answerOf(const char* op) {
        return 40 + velloran::instruments::measOperationSlot(op);
    }

    void SetSessionAddress(const char* a) override {
        calls.push_back("SetSessionAddress");
        address = a ? a : "<null>";
    }
    const char* GetIdentification() const override { return identification.c_str(); }
    int Init() override {
        calls.push_back("Init");
        return initResult;
    }
    void OnModelRecognised() override { calls.push_back("OnModelRecognised"); }
    void SetLearnStringLength(short bytes) override {
        calls.push_back("SetLearnStringLength " + std::to_string(bytes));
    }

#define REC(op, params)                                                                            \
    int op params override {                                                                       \
        calls.push_back(#op);                                                                      \
        if (throwIn == #op)                                                                        \
            throw std::out_of_range(#op);                                                          \
        return answerOf(#op);                                                                      \
    }
    REC(Preset, ())
    REC(Setup_inst, (double*, int, int))
    REC(MeasStd, (CData*))
    REC(DownloadCal, (CData*, CData*, CData*))
    REC(LabelOkCancel, (BSTR*))
    REC(LabelInst, (BSTR*))
    REC(SetOkCancel, ())
    REC(CheckOkCancel, (int*))
    REC(CorrectionOff, ())
    REC(ClearLabels, ())
    REC(Continous, ())
    REC(ReadStartFrequency, (double*))
    REC(ReadNumPoints, (int*))
    REC(ReadStopFrequency, (double*))
    REC(SetS11, ())
    REC(SetS21, ())
    REC(SetS12, ())
    REC(SetS22, ())
    REC(RetMeas, (CData*))
    REC(GetMinFreq, (double*))
    REC(GetMaxFreq, (double*))
    REC(GetMaxPoints, (int*))
    REC(Hold, ())
    REC(TwoPortOn, ())
    REC(OnePortOn, ())
    REC(GetLearnString, (char*))
    REC(SetLearnString, (char*))
    REC(LabelOk, ())
    REC(IsRT, ())
    REC(GetLearnStr, (char*, short*))
    REC(DataToMemory, ())
    REC(DataDivMemory, ())
    REC(DisplayData, ())
    REC(FwdTwoPortOn, ())
    REC(HasListMode, ())
    REC(ExternalTrigger, ())
    REC(CheckExternal, ())
    REC(Local, ())
    REC(SweepMode, (char*))
    REC(GateOn, ())
    REC(GateOff, ())
    REC(TimeDomainOn, ())
    REC(TimeDomainOff, ())
    REC(FindTimeDomainPeak, (double*))
    REC(SetGate, (double, double, int))
    REC(MeasRaw, (CData*))
    REC(DownloadData, (CData*))
    REC(DownloadMemory, (CData*))
    REC(DownloadTwoPortCal, (CData*, CData*, CData*, CData*, CData*, CData*, CData*, CData*, CData*,
                             CData*, CData*, CData*))
    REC(UploadTwoPortCal, (CData*, CData*, CData*, CData*, CData*, CData*, CData*, CData*, CData*,
                           CData*, CData*, CData*))
    REC(TriggerSweep, ())
    REC(ContinuousSweep, ())
    REC(SetTimeDomainRange, (double, double))
    REC(SaveCalSet, (const char*))
    REC(CorrectionOn, ())
    REC(InternalCalOpen, ())
    REC(InternalCalShort, ())
    REC(InternalCalLoad, ())
    REC(InternalCalPort, ())
    REC(RunCalWizard, ())
    REC(SetCalSetKind, (int))
    REC(LogMagFormat, ())
    REC(Autoscale, ())
    REC(Spare81, ())
    REC(Spare82, (double))
    REC(SetPower, (double))
    REC(SetIFBW, (double))
    REC(SetFrequencySweep, (double, double, int))
    REC(CreateTwoPortCalSet, (const char*))
    REC(Spare87, (int, int, int, int, int))
    REC(GetMarkerMax, (double*, double*))
    REC(CenterOnPeak, ())
    REC(SetDisplayScale, (double, double, double))
    REC(UploadOnePortCal, (CData*, CData*, CData*))
    REC(ReadPower, (double*))
    REC(ReadIFBW, (double*))
    REC(SetPorts, (int, int))
    REC(GetPortCount, (int*))
    REC(SetDisplayFormat, (const char*, char*, int))
    REC(SetAverageCount, (int))
#undef REC

    std::string calSetList = "STATE :a,STATE :b,";
    int GetCalSetList(BSTR* list) override {
        calls.push_back("GetCalSetList");
        velloran::com::BStr fresh(calSetList);
        velloran::com::SysReAllocString(list, fresh.get() ? fresh.get() : u"");
        return answerOf("GetCalSetList");
    }
    std::string recalled;
    int RecallCalSet(const char* name) override {
        calls.push_back("RecallCalSet");
        recalled = name;
        return answerOf("RecallCalSet");
    }
};

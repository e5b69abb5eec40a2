#pragma once

#include "platform/com/BStr.h"
#include "platform/com/Unknown.h"

class CData;

// The instrument interface every instrument module serves. The applications
// create the module's Meas object by CLSID, query IMeas and call these
// operations through the function table; a module implements all of them, in
// this order (slot numbers below; 0-2 IUnknown, 3-6 IDispatch, then 7-97).
//
// Common rules:
// - Every operation returns 0 for success (or "yes" for the predicates marked
//   P) and a non-zero value for failure, "no" or "not supported". It never
//   throws.
// - CData* arrays belong to the caller, sized by it to the number of points;
//   the module fills or reads elements 0..size-1 in place and never resizes.
//   A reply whose point count differs from the size fails and leaves the array
//   as it was.
// - char* buffers belong to the caller: identification and addresses at least
//   100 characters (the applications pass 260), sweep-mode names at least 12,
//   learn strings 30000 bytes. BSTR arguments stay the caller's.
// - Frequencies in hertz, times in seconds, power in dBm, IF bandwidth in hertz;
//   ports are 1-based.
// - Slots 7-54 are also named to late binding (DISPID = slot - 6).
class IMeas : public velloran::com::IDispatch {
public:
    static constexpr velloran::com::IID iid =
        velloran::com::makeGuid("{F6C91E5D-EFF4-11D2-9508-E759F1224F5A}");

    using BSTR = velloran::com::BSTR;

    virtual int SetCardBSTR(BSTR bstr) = 0; // 7
    virtual int OpenCardInst() = 0;         // 8: 0 supported model
    virtual int Init() = 0;                 // 9: 0 session open
    virtual int Preset() = 0;               // 10
    virtual int Setup_inst(double* FrequencyList, int NumFrequency, int Mode) = 0; // 11: always 0
    virtual int MeasStd(CData* s11) = 0;                                           // 12
    virtual int DownloadCal(CData* dir, CData* sm, CData* resp) = 0;               // 13
    virtual int LabelOkCancel(BSTR* title) = 0;                                    // 14
    virtual int LabelInst(BSTR* title) = 0;                                        // 15
    virtual int SetOkCancel() = 0;                                                 // 16
    virtual int CheckOkCancel(int* result) = 0;                                    // 17
    virtual int KillModelessBox() = 0;                                             // 18
    virtual int CorrectionOff() = 0;                                               // 19
    virtual int ClearLabels() = 0;                                                 // 20
    virtual int Continous() = 0;                                                   // 21
    virtual int ReadStartFrequency(double* Start) = 0;                             // 22: always 0
    virtual int ReadNumPoints(int* Points) = 0;                                    // 23: always 0
    virtual int ReadStopFrequency(double* Stop) = 0;                               // 24: always 0
    virtual int SetS11() = 0;                                                      // 25
    virtual int SetS21() = 0;                                                      // 26
    virtual int SetS12() = 0;                                                      // 27
    virtual int SetS22() = 0;                                                      // 28
    virtual int RetMeas(CData* s11) = 0;                                           // 29
    virtual int GetMinFreq(double* min) = 0;                                       // 30
    virtual int GetMaxFreq(double* max) = 0;                                       // 31
    virtual int GetMaxPoints(int* num) = 0;                                        // 32
    virtual int Hold() = 0;                                                        // 33
    virtual int SetCardInst(char* card, char* inst) = 0;                           // 34
    virtual int GetCardInst(char* card, char* inst) = 0;                           // 35
    virtual int GetInstrumentId(char* Id) = 0;                                     // 36
    virtual int TwoPortOn() = 0;                                                   // 37: P
    virtual int OnePortOn() = 0;                                                   // 38: P
    virtual int GetLearnString(char* Ls) = 0;                                      // 39
    virtual int SetLearnString(char* Ls) = 0;                                      // 40
    virtual int GetIdString(char* Id) = 0;                                         // 41
    virtual int LabelOk() = 0;                                                     // 42
    virtual int IsRT() = 0;                                         // 43: 0 forward only
    virtual int SetLearnStr(char* Ls, short* bytes) = 0;            // 44
    virtual int GetLearnStr(char* Ls, short* bytes) = 0;            // 45
    virtual int DataToMemory() = 0;                                 // 46
    virtual int DataDivMemory() = 0;                                // 47
    virtual int DisplayData() = 0;                                  // 48
    virtual int FwdTwoPortOn() = 0;                                 // 49: P
    virtual int HasListMode() = 0;                                  // 50: P
    virtual int ExternalTrigger() = 0;                              // 51: 3 not supported
    virtual int CheckExternal() = 0;                                // 52: 0 done, 1 waiting
    virtual int Local() = 0;                                        // 53
    virtual int SweepMode(char* Mode) = 0;                          // 54
    virtual int GateOn() = 0;                                       // 55
    virtual int GateOff() = 0;                                      // 56
    virtual int TimeDomainOn() = 0;                                 // 57
    virtual int TimeDomainOff() = 0;                                // 58
    virtual int FindTimeDomainPeak(double* time) = 0;               // 59
    virtual int SetGate(double centre, double span, int shape) = 0; // 60: shape 0-3
    virtual int MeasRaw(CData* data) = 0;                           // 61
    virtual int DownloadData(CData* data) = 0;                      // 62
    virtual int DownloadMemory(CData* data) = 0;                    // 63
    virtual int DownloadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                                   CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                                   CData* er2, CData* es2) = 0; // 64
    virtual int UploadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                                 CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                                 CData* er2, CData* es2) = 0;                 // 65
    virtual int TriggerSweep() = 0;                                           // 66
    virtual int ContinuousSweep() = 0;                                        // 67
    virtual int SetTimeDomainRange(double start, double stop) = 0;            // 68
    virtual int SaveCalSet(const char* name) = 0;                             // 69
    virtual int CorrectionOn() = 0;                                           // 70
    virtual int InternalCalOpen() = 0;                                        // 71
    virtual int InternalCalShort() = 0;                                       // 72
    virtual int InternalCalLoad() = 0;                                        // 73
    virtual int InternalCalPort() = 0;                                        // 74
    virtual int GetCalSetList(BSTR* list) = 0;                                // 75
    virtual int RecallCalSet(BSTR* name) = 0;                                 // 76
    virtual int RunCalWizard() = 0;                                           // 77
    virtual int SetCalSetKind(int kind) = 0;                                  // 78: P
    virtual int LogMagFormat() = 0;                                           // 79
    virtual int Autoscale() = 0;                                              // 80
    virtual int Spare81() = 0;                                                // 81
    virtual int Spare82(double value) = 0;                                    // 82
    virtual int SetPower(double power) = 0;                                   // 83
    virtual int SetIFBW(double bw) = 0;                                       // 84
    virtual int SetFrequencySweep(double start, double stop, int points) = 0; // 85
    virtual int CreateTwoPortCalSet(const char* name) = 0;                    // 86
    virtual int Spare87(int a, int b, int c, int d, int e) = 0;               // 87
    virtual int GetMarkerMax(double* value, double* position) = 0;            // 88
    virtual int CenterOnPeak() = 0;                                           // 89
    virtual int SetDisplayScale(double refPosition, double perDivision,
                                double refLevel) = 0;                  // 90: always 0
    virtual int UploadOnePortCal(CData* ed, CData* er, CData* es) = 0; // 91
    virtual int ReadPower(double* power) = 0;                          // 92
    virtual int ReadIFBW(double* bw) = 0;                              // 93
    virtual int SetPorts(int port1, int port2) = 0;                    // 94: <= 0 keeps
    virtual int GetPortCount(int* count) = 0;                          // 95
    virtual int SetDisplayFormat(const char* format, char* oldFormat, int size) = 0; // 96
    virtual int SetAverageCount(int count) = 0; // 97: <= 1 sets 1

protected:
    ~IMeas() = default;
};

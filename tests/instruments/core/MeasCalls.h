#pragma once

#include "instruments/core/IMeas.h"
#include "instruments/core/MeasOperations.h"
#include "model/data/Data.h"

#include <cstring>
#include <vector>

// One call of every IMeas operation, in slot order, on arguments that start
// from recognisable values so that a test can tell whether anything was written.
struct MeasArgs {
    static constexpr double kSentinel = -12345.5;
    static constexpr int kIntSentinel = -777;

    MeasArgs() {
        for (auto& d : data) {
            d.SetSize(3);
            for (auto& p : d)
                p = CComplex(kSentinel, kSentinel);
        }
        std::memset(learn, 'L', sizeof learn - 1);
        learn[sizeof learn - 1] = '\0';
        std::strcpy(id, "unchanged");
        std::strcpy(mode, "unchanged");
        std::strcpy(oldFormat, "unchanged");
    }
    bool dataUntouched() const {
        for (const auto& d : data)
            for (const auto& p : d)
                if (p.GetReal() != kSentinel || p.GetImag() != kSentinel)
                    return false;
        return true;
    }

    CData data[12];
    double freqs[3] = {1e9, 2e9, 3e9};
    double number = kSentinel, number2 = kSentinel;
    int integer = kIntSentinel;
    short bytes = 17;
    char card[260] = "GPIB0::7::INSTR";
    char inst[260] = "TCPIP0::127.0.0.1::5025::SOCKET";
    char id[260];
    char mode[12];
    char oldFormat[16];
    char learn[30000];
    velloran::com::BStr title{"Press OK"};
    velloran::com::BStr list{"old list"};
    velloran::com::BStr calSet{"STATE :b"};
    velloran::com::BStr card16{"{00000000-0000-0000-0000-000000000001}"};
};

struct MeasCall {
    int slot;
    const char* name;
    int (*call)(IMeas*, MeasArgs&);
};

#define MEAS_CALL(op, ...)                                                                         \
    MeasCall {                                                                                     \
        velloran::instruments::MeasSlot::op, #op, [](IMeas* m, MeasArgs& a) {                      \
            (void)a;                                                                               \
            return m->op(__VA_ARGS__);                                                             \
        }                                                                                          \
    }
#define D(i) &a.data[i]

inline const std::vector<MeasCall>& measCalls() {
    static const std::vector<MeasCall> calls = {
        MEAS_CALL(SetCardBSTR, a.card16.get()),
        MEAS_CALL(OpenCardInst),
        MEAS_CALL(Init),
        MEAS_CALL(Preset),
        MEAS_CALL(Setup_inst, a.freqs, 3, 0),
        MEAS_CALL(MeasStd, D(0)),
        MEAS_CALL(DownloadCal, D(0), D(1), D(2)),
        MEAS_CALL(LabelOkCancel, a.title.put()),
        MEAS_CALL(LabelInst, a.title.put()),
        MEAS_CALL(SetOkCancel),
        MEAS_CALL(CheckOkCancel, &a.integer),
        MEAS_CALL(KillModelessBox),
        MEAS_CALL(CorrectionOff),
        MEAS_CALL(ClearLabels),
        MEAS_CALL(Continous),
        MEAS_CALL(ReadStartFrequency, &a.number),
        MEAS_CALL(ReadNumPoints, &a.integer),
        MEAS_CALL(ReadStopFrequency, &a.number),
        MEAS_CALL(SetS11),
        MEAS_CALL(SetS21),
        MEAS_CALL(SetS12),
        MEAS_CALL(SetS22),
        MEAS_CALL(RetMeas, D(0)),
        MEAS_CALL(GetMinFreq, &a.number),
        MEAS_CALL(GetMaxFreq, &a.number),
        MEAS_CALL(GetMaxPoints, &a.integer),
        MEAS_CALL(Hold),
        MEAS_CALL(SetCardInst, a.card, a.inst),
        MEAS_CALL(GetCardInst, a.card, a.inst),
        MEAS_CALL(GetInstrumentId, a.id),
        MEAS_CALL(TwoPortOn),
        MEAS_CALL(OnePortOn),
        MEAS_CALL(GetLearnString, a.learn),
        MEAS_CALL(SetLearnString, a.learn),
        MEAS_CALL(GetIdString, a.id),
        MEAS_CALL(LabelOk),
        MEAS_CALL(IsRT),
        MEAS_CALL(SetLearnStr, a.learn, &a.bytes),
        MEAS_CALL(GetLearnStr, a.learn, &a.bytes),
        MEAS_CALL(DataToMemory),
        MEAS_CALL(DataDivMemory),
        MEAS_CALL(DisplayData),
        MEAS_CALL(FwdTwoPortOn),
        MEAS_CALL(HasListMode),
        MEAS_CALL(ExternalTrigger),
        MEAS_CALL(CheckExternal),
        MEAS_CALL(Local),
        MEAS_CALL(SweepMode, a.mode),
        MEAS_CALL(GateOn),
        MEAS_CALL(GateOff),
        MEAS_CALL(TimeDomainOn),
        MEAS_CALL(TimeDomainOff),
        MEAS_CALL(FindTimeDomainPeak, &a.number),
        MEAS_CALL(SetGate, 1.5e-9, 0.2e-9, 2),
        MEAS_CALL(MeasRaw, D(0)),
        MEAS_CALL(DownloadData, D(0)),
        MEAS_CALL(DownloadMemory, D(0)),
        MEAS_CALL(DownloadTwoPortCal, D(0), D(1), D(2), D(3), D(4), D(5), D(6), D(7), D(8), D(9),
                  D(10), D(11)),
        MEAS_CALL(UploadTwoPortCal, D(0), D(1), D(2), D(3), D(4), D(5), D(6), D(7), D(8), D(9),
                  D(10), D(11)),
        MEAS_CALL(TriggerSweep),
        MEAS_CALL(ContinuousSweep),
        MEAS_CALL(SetTimeDomainRange, 0.0, 5e-9),
        MEAS_CALL(SaveCalSet, "Perfect"),
        MEAS_CALL(CorrectionOn),
        MEAS_CALL(InternalCalOpen),
        MEAS_CALL(InternalCalShort),
        MEAS_CALL(InternalCalLoad),
        MEAS_CALL(InternalCalPort),
        MEAS_CALL(GetCalSetList, a.list.put()),
        MEAS_CALL(RecallCalSet, a.calSet.put()),
        MEAS_CALL(RunCalWizard),
        MEAS_CALL(SetCalSetKind, 100),
        MEAS_CALL(LogMagFormat),
        MEAS_CALL(Autoscale),
        MEAS_CALL(Spare81),
        MEAS_CALL(Spare82, 1.0),
        MEAS_CALL(SetPower, -10.0),
        MEAS_CALL(SetIFBW, 1000.0),
        MEAS_CALL(SetFrequencySweep, 1e9, 2e9, 201),
        MEAS_CALL(CreateTwoPortCalSet, "Perfect"),
        MEAS_CALL(Spare87, 1, 2, 3, 4, 5),
        MEAS_CALL(GetMarkerMax, &a.number, &a.number2),
        MEAS_CALL(CenterOnPeak),
        MEAS_CALL(SetDisplayScale, 5.0, 10.0, 0.0),
        MEAS_CALL(UploadOnePortCal, D(0), D(1), D(2)),
        MEAS_CALL(ReadPower, &a.number),
        MEAS_CALL(ReadIFBW, &a.number),
        MEAS_CALL(SetPorts, 0, 3),
        MEAS_CALL(GetPortCount, &a.integer),
        MEAS_CALL(SetDisplayFormat, "MLOG", a.oldFormat, 16),
        MEAS_CALL(SetAverageCount, 0),
    };
    return calls;
}

#undef D
#undef MEAS_CALL

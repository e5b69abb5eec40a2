#pragma once

#include "model/data/Data.h"
#include "instruments/core/IMeas.h"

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

#define MEAS_CALL(slot, op, ...)                                                                   \
    MeasCall {                                                                                     \
        slot, #op, [](IMeas* m, MeasArgs& a) {                                                     \
            (void)a;                                                                               \
            return m->op(__VA_ARGS__);                                                             \
        }                                                                                          \
    }
#define D(i) &a.data[i]

inline const std::vector<MeasCall>& measCalls() {
    static const std::vector<MeasCall> calls = {
        MEAS_CALL(7, SetCardBSTR, a.card16.get()),
        MEAS_CALL(8, OpenCardInst),
        MEAS_CALL(9, Init),
        MEAS_CALL(10, Preset),
        MEAS_CALL(11, Setup_inst, a.freqs, 3, 0),
        MEAS_CALL(12, MeasStd, D(0)),
        MEAS_CALL(13, DownloadCal, D(0), D(1), D(2)),
        MEAS_CALL(14, LabelOkCancel, a.title.put()),
        MEAS_CALL(15, LabelInst, a.title.put()),
        MEAS_CALL(16, SetOkCancel),
        MEAS_CALL(17, CheckOkCancel, &a.integer),
        MEAS_CALL(18, KillModelessBox),
        MEAS_CALL(19, CorrectionOff),
        MEAS_CALL(20, ClearLabels),
        MEAS_CALL(21, Continous),
        MEAS_CALL(22, ReadStartFrequency, &a.number),
        MEAS_CALL(23, ReadNumPoints, &a.integer),
        MEAS_CALL(24, ReadStopFrequency, &a.number),
        MEAS_CALL(25, SetS11),
        MEAS_CALL(26, SetS21),
        MEAS_CALL(27, SetS12),
        MEAS_CALL(28, SetS22),
        MEAS_CALL(29, RetMeas, D(0)),
        MEAS_CALL(30, GetMinFreq, &a.number),
        MEAS_CALL(31, GetMaxFreq, &a.number),
        MEAS_CALL(32, GetMaxPoints, &a.integer),
        MEAS_CALL(33, Hold),
        MEAS_CALL(34, SetCardInst, a.card, a.inst),
        MEAS_CALL(35, GetCardInst, a.card, a.inst),
        MEAS_CALL(36, GetInstrumentId, a.id),
        MEAS_CALL(37, TwoPortOn),
        MEAS_CALL(38, OnePortOn),
        MEAS_CALL(39, GetLearnString, a.learn),
        MEAS_CALL(40, SetLearnString, a.learn),
        MEAS_CALL(41, GetIdString, a.id),
        MEAS_CALL(42, LabelOk),
        MEAS_CALL(43, IsRT),
        MEAS_CALL(44, SetLearnStr, a.learn, &a.bytes),
        MEAS_CALL(45, GetLearnStr, a.learn, &a.bytes),
        MEAS_CALL(46, DataToMemory),
        MEAS_CALL(47, DataDivMemory),
        MEAS_CALL(48, DisplayData),
        MEAS_CALL(49, FwdTwoPortOn),
        MEAS_CALL(50, HasListMode),
        MEAS_CALL(51, ExternalTrigger),
        MEAS_CALL(52, CheckExternal),
        MEAS_CALL(53, Local),
        MEAS_CALL(54, SweepMode, a.mode),
        MEAS_CALL(55, GateOn),
        MEAS_CALL(56, GateOff),
        MEAS_CALL(57, TimeDomainOn),
        MEAS_CALL(58, TimeDomainOff),
        MEAS_CALL(59, FindTimeDomainPeak, &a.number),
        MEAS_CALL(60, SetGate, 1.5e-9, 0.2e-9, 2),
        MEAS_CALL(61, MeasRaw, D(0)),
        MEAS_CALL(62, DownloadData, D(0)),
        MEAS_CALL(63, DownloadMemory, D(0)),
        MEAS_CALL(64, DownloadTwoPortCal, D(0), D(1), D(2), D(3), D(4), D(5), D(6), D(7), D(8),
                  D(9), D(10), D(11)),
        MEAS_CALL(65, UploadTwoPortCal, D(0), D(1), D(2), D(3), D(4), D(5), D(6), D(7), D(8), D(9),
                  D(10), D(11)),
        MEAS_CALL(66, TriggerSweep),
        MEAS_CALL(67, ContinuousSweep),
        MEAS_CALL(68, SetTimeDomainRange, 0.0, 5e-9),
        MEAS_CALL(69, SaveCalSet, "Perfect"),
        MEAS_CALL(70, CorrectionOn),
        MEAS_CALL(71, InternalCalOpen),
        MEAS_CALL(72, InternalCalShort),
        MEAS_CALL(73, InternalCalLoad),
        MEAS_CALL(74, InternalCalPort),
        MEAS_CALL(75, GetCalSetList, a.list.put()),
        MEAS_CALL(76, RecallCalSet, a.calSet.put()),
        MEAS_CALL(77, RunCalWizard),
        MEAS_CALL(78, SetCalSetKind, 100),
        MEAS_CALL(79, LogMagFormat),
        MEAS_CALL(80, Autoscale),
        MEAS_CALL(81, Spare81),
        MEAS_CALL(82, Spare82, 1.0),
        MEAS_CALL(83, SetPower, -10.0),
        MEAS_CALL(84, SetIFBW, 1000.0),
        MEAS_CALL(85, SetFrequencySweep, 1e9, 2e9, 201),
        MEAS_CALL(86, CreateTwoPortCalSet, "Perfect"),
        MEAS_CALL(87, Spare87, 1, 2, 3, 4, 5),
        MEAS_CALL(88, GetMarkerMax, &a.number, &a.number2),
        MEAS_CALL(89, CenterOnPeak),
        MEAS_CALL(90, SetDisplayScale, 5.0, 10.0, 0.0),
        MEAS_CALL(91, UploadOnePortCal, D(0), D(1), D(2)),
        MEAS_CALL(92, ReadPower, &a.number),
        MEAS_CALL(93, ReadIFBW, &a.number),
        MEAS_CALL(94, SetPorts, 0, 3),
        MEAS_CALL(95, GetPortCount, &a.integer),
        MEAS_CALL(96, SetDisplayFormat, "MLOG", a.oldFormat, 16),
        MEAS_CALL(97, SetAverageCount, 0),
    };
    return calls;
}

#undef D
#undef MEAS_CALL

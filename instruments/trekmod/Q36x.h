#pragma once

#include "instruments/core/MeasDriver.h"
#include "instruments/session/ScpiSession.h"
#include "instruments/trekmod/TrekmodSettings.h"
#include "platform/clock/Clock.h"

#include <string>

class CData;

// The driver of the handheld analyzers (network-analyzer mode, SCPI), inside the Trekmod
// module's Meas object. Port 1 and port 2 are the analyzer ports that play those roles.
//
// A value or array asked of the analyzer that does not arrive whole fails the operation (1)
// and leaves the caller's value or array as it was; a missing reply is never handed on as 0.
// Every wait on the analyzer has a bound and fails at the bound.
class CQ36x : public CMeasDriver {
public:
    static constexpr int kTriggerPollBudget = 2000; // 150 ms completion polls per TriggerSweep
    static constexpr int kErrorQueueDrain = 1001;   // SYST:ERR? reads that empty the queue
    static constexpr int kUnlevelledChecks = 1000;  // SYST:ERR? reads after a power change
    static constexpr int kLongTransferTimeoutMs = 100000;

    CQ36x(velloran::clock::Clock& clock, velloran::trekmod::TrekmodSettings settings);
    ~CQ36x() override; // "DIAG:SPM ON", then the session closes

    CScpiSession& Session() { return m_session; }
    void SetWaitObserver(std::function<bool(std::chrono::milliseconds)> cancelled) override {
        m_session.SetWaitObserver(std::move(cancelled));
    }
    void SetWaitFailedObserver(std::function<void(const std::string&)> failed) override {
        m_session.SetWaitFailedObserver(std::move(failed));
    }
    const char* LastFailure() const override { return m_session.LastFailure().c_str(); }
    void ClearLastFailure() override { m_session.Fail({}); }
    int Port1() const { return m_port1; }
    int Port2() const { return m_port2; }

    void SetSessionAddress(const char* address) override;
    const char* GetIdentification() const override;
    int Init() override;

    int Preset() override;
    int Setup_inst(double* list, int count, int mode) override;
    int MeasStd(CData* data) override;
    int DownloadCal(CData* dir, CData* sm, CData* resp) override;
    int CorrectionOff() override;
    int Continous() override;
    int ReadStartFrequency(double* start) override;
    int ReadNumPoints(int* points) override;
    int ReadStopFrequency(double* stop) override;
    int SetS11() override;
    int SetS21() override;
    int SetS12() override;
    int SetS22() override;
    int RetMeas(CData* data) override;
    int GetMinFreq(double* min) override;
    int GetMaxFreq(double* max) override;
    int GetMaxPoints(int* num) override;
    int Hold() override;
    int TwoPortOn() override;
    int OnePortOn() override;
    int IsRT() override;
    int DataToMemory() override;
    int DataDivMemory() override;
    int DisplayData() override;
    int FwdTwoPortOn() override;
    int HasListMode() override { return 1; }
    int Local() override;
    int SweepMode(char* mode) override;
    int GateOn() override;
    int GateOff() override;
    int TimeDomainOn() override;
    int TimeDomainOff() override;
    int FindTimeDomainPeak(double* time) override;
    int SetGate(double centre, double span, int shape) override;
    int MeasRaw(CData* data) override;
    int DownloadData(CData* data) override;
    int DownloadMemory(CData* data) override;
    int DownloadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                           CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                           CData* er2, CData* es2) override;
    int UploadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21, CData* el21,
                         CData* ex12, CData* et12, CData* el12, CData* ed2, CData* er2,
                         CData* es2) override;
    int TriggerSweep() override;
    int ContinuousSweep() override;
    int SetTimeDomainRange(double start, double stop) override;
    int SaveCalSet(const char* name) override;
    int CorrectionOn() override;
    int InternalCalOpen() override;
    int InternalCalShort() override;
    int InternalCalLoad() override;
    int InternalCalPort() override;
    int GetCalSetList(BSTR* list) override;
    int RecallCalSet(const char* name) override;
    int SetCalSetKind(int kind) override;
    int LogMagFormat() override;
    int Autoscale() override;
    int SetPower(double power) override;
    int SetIFBW(double bw) override;
    int SetFrequencySweep(double start, double stop, int points) override;
    int CreateTwoPortCalSet(const char* name) override;
    int GetMarkerMax(double* value, double* position) override;
    int CenterOnPeak() override;
    int SetDisplayScale(double refPosition, double perDivision, double refLevel) override;
    int UploadOnePortCal(CData* ed, CData* er, CData* es) override;
    int ReadPower(double* power) override;
    int ReadIFBW(double* bw) override;
    int SetPorts(int port1, int port2) override;
    int SetDisplayFormat(const char* format, char* oldFormat, int size) override;
    int SetAverageCount(int count) override;

private:
    int Write(const std::string& command) { return m_session.WriteCommand(command.c_str()); }
    // Writes `query` and reads its reply (cut to `size` characters); 1 when either failed.
    int Query(const std::string& query, std::string& reply, int size = CDriverSession::kReplySize);
    // A value range the analyzer reported; `known` once it did.
    struct Limits {
        bool known = false;
        double low = 0, high = 0;
    };
    // The reply must be one finite number, and within `limits` when they are known.
    int QueryDouble(const std::string& query, double* value, const Limits* limits = nullptr);
    int QueryInteger(const std::string& query, int* value);
    // The analyzer's identification names a model whose source power has a level control.
    bool HasLevelControl() const;
    int SelectParameter(int receiver, int source);
    int SendSweepRange(double start, double stop, int points);
    // Correction state: true when a user correction is on (its twelve terms are read too).
    bool CorrectionActive();
    // "re,im" per point of `data` in "%.11e", joined by commas (and led by one).
    std::string PointList(const CData& data, bool leadingComma) const;
    // Writes `command` under the long-transfer time-out, then restores the session's own.
    int WriteLong(const std::string& command);
    // The next error of the analyzer's queue: its number and text; false without a reply.
    bool NextError(int& number, std::string& text);

    velloran::trekmod::TrekmodSettings m_settings;
    CScpiSession m_session;
    int m_port1 = 1;
    int m_port2 = 2;
    Limits m_frequencyLimits; // hertz
    bool m_lowFrequencyKnown = false, m_highFrequencyKnown = false;
    Limits m_pointLimits;
    Limits m_bandwidthLimits; // hertz
    int m_calSetKind = 0;
    bool m_calSetKindSet = false;
    // MeasStd divides its single sweep by this; nothing changes it.
    static constexpr int kMeasStdDivisor = 1;
};

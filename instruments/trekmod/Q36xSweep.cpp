// Sweep set-up, triggered sweeps, trace reads and writes, parameter selection, source power
// and IF bandwidth.
#include "model/data/Data.h"
#include "instruments/session/ReplyNumber.h"
#include "instruments/trekmod/Q36x.h"
#include "instruments/trekmod/ScpiNumber.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

using std::chrono::milliseconds;
using velloran::trekmod::FormatPlain;

int CQ36x::SendSweepRange(double start, double stop, int points) {
    int r = Write("SENS:FREQ:STAR " + FormatPlain(start) + ";*OPC?");
    if (r == 0)
        r = Write("SENS:FREQ:STOP " + FormatPlain(stop) + ";*OPC?");
    if (r == 0)
        r = Write("SENS:SWE:POIN " + std::to_string(points) + ";*OPC?");
    return r;
}

int CQ36x::Setup_inst(double* list, int count, int) {
    if (!list || count < 1)
        return 1;
    int r = Write("INST 'NA'");
    if (r != 0)
        return r;
    CorrectionOff();
    Hold();
    if (HasLevelControl())
        Write("SOUR:POW:ALC LOW");
    r = SendSweepRange(list[0], list[count - 1], count);
    if (r != 0)
        return r;
    if (m_session.IsOpen()) {
        r = Write("*CLS;*OPC?");
        if (r != 0)
            return r;
    }
    Continous();
    r = Write("DIAG:SPM OFF");
    return r != 0 ? r : Write("SENS:BWID 300");
}

int CQ36x::SetFrequencySweep(double start, double stop, int points) {
    double lo = 0, hi = 0;
    if (GetMinFreq(&lo) != 0 || GetMaxFreq(&hi) != 0)
        return 1;
    if (start >= stop)
        start = stop - 1e9;
    start = std::clamp(start, lo, std::max(lo, hi));
    stop = std::clamp(stop, lo, std::max(lo, hi));
    return SendSweepRange(start, stop, points);
}

int CQ36x::TriggerSweep() {
    int count = 0;
    std::string reply;
    Query("AVER:COUN?", reply, 300);
    count = ReplyLeadingInteger(reply.c_str()).value_or(0);
    Hold();
    m_session.GetClock().sleep_for(milliseconds(100));
    int sweeps = 1;
    if (count >= 2) {
        Write("AVER:CLE");
        sweeps = count;
    }
    int polls = 0; // shared by all sweeps of one call
    using velloran::visa::Status;
    const CDriverSession::WaitBudget budget(m_session);
    for (int sweep = 0; sweep < sweeps; ++sweep) {
        if (Write("INIT:IMM") != 0)
            return 1;
        auto* session = m_session.GetSession();
        if (!session || failed(session->writeText("*OPC?\n")))
            return 1;
        const int previous = m_session.OverrideTimeout(kLongTransferTimeoutMs);
        bool done = false;
        Status last = Status::ErrorTimeout;
        const CDriverSession::WaitBudget polling(m_session); // this sweep's wait alone
        while (!done && polls < kTriggerPollBudget) {
            if (m_session.WaitCancelled(polling.Elapsed())) {
                last = Status::ErrorAbort;
                break;
            }
            if (budget.Expired()) {
                last = Status::ErrorTimeout;
                break;
            }
            m_session.GetClock().sleep_for(milliseconds(150));
            std::string answer;
            const auto s = session->readMessage(answer, 32767);
            ++polls;
            last = s;
            if (s == Status::ErrorConnectionLost || s == Status::ErrorInvalidObject ||
                s == Status::ErrorAbort)
                break;
            done = succeeded(s) && ReplyLeadingInteger(answer.c_str()) == 1;
        }
        m_session.SetTimeout(previous);
        if (!done) {
            m_session.FailWait("INIT:IMM;*OPC?", failed(last) ? last : Status::ErrorTimeout,
                               polling.Elapsed());
            return 1;
        }
    }
    return 0;
}

int CQ36x::RetMeas(CData* data) {
    if (!data)
        return 1;
    Write(std::string("FORM REAL,64") + CScpiSession::kHostByteOrder);
    if (Write("TRAC:DATA? SDATA") != 0)
        return 1;
    return m_session.ReadDefiniteBlock(data);
}

int CQ36x::MeasStd(CData* data) {
    if (!data)
        return 1;
    Continous();
    // The caller's array changes only when a fresh sweep was read whole.
    CData sweep;
    sweep.SetSize(data->GetSize());
    m_session.GetClock().sleep_for(milliseconds(100));
    if (TriggerSweep() != 0)
        return 1;
    if (RetMeas(&sweep) != 0)
        return 1;
    for (int i = 0; i < data->GetSize(); ++i) {
        (*data)[i].re = sweep[i].re / kMeasStdDivisor;
        (*data)[i].im = sweep[i].im / kMeasStdDivisor;
    }
    return 0;
}

int CQ36x::MeasRaw(CData* data) {
    Write(":SENS:CORR OFF");
    if (TriggerSweep() != 0)
        return 1;
    if (RetMeas(data) != 0)
        return 1;
    Write(":SENS:CORR:USER ON");
    return 0;
}

int CQ36x::DownloadData(CData* data) {
    if (!data)
        return 1;
    Write("CALC:MATH:FUNC NORM");
    return WriteLong("CALC:DATA:SDAT " + PointList(*data, false));
}

int CQ36x::DownloadMemory(CData* data) {
    if (!data)
        return 1;
    Write("CALC:MATH:FUNC NORM");
    return WriteLong("CALC:DATA:SMEM " + PointList(*data, false));
}

int CQ36x::SelectParameter(int receiver, int source) {
    const std::string wanted = "S" + std::to_string(receiver) + std::to_string(source);
    std::string reply;
    if (Query("CALC:PAR:DEF?", reply, 51) != 0)
        return 1;
    while (!reply.empty() && std::strchr(" \t\r\n", reply.back()))
        reply.pop_back();
    if (reply == wanted)
        return 0;
    if (Write("CALC:PAR:DEF " + wanted + ";*OPC?") != 0)
        return 1;
    if (TwoPortOn() == 0)
        Write("CALC:FORM MLOG");
    return TriggerSweep();
}

int CQ36x::SetS11() {
    return SelectParameter(m_port1, m_port1);
}

int CQ36x::SetS21() {
    return SelectParameter(m_port2, m_port1);
}

int CQ36x::SetS12() {
    return SelectParameter(m_port1, m_port2);
}

int CQ36x::SetS22() {
    return SelectParameter(m_port2, m_port2);
}

bool CQ36x::NextError(int& number, std::string& text) {
    if (Query("SYST:ERR?", text, 301) != 0)
        return false;
    const auto n = ReplyLeadingInteger(text.substr(0, text.find(',')).c_str());
    number = n.value_or(0);
    return n.has_value();
}

int CQ36x::SetPower(double power) {
    Write(HasLevelControl() ? "SOUR:POW:ALC LOW" : "SOUR:POW MIN");
    // Old errors would be taken for the answer to this power.
    bool empty = false;
    for (int i = 0; i < kErrorQueueDrain && !empty; ++i) {
        int number = 0;
        std::string text;
        if (!NextError(number, text))
            return 1;
        empty = number == 0;
    }
    if (!empty)
        return 1;
    if (Write(":SOUR:POW " + FormatPlain(power)) != 0)
        return 1;
    TriggerSweep();
    for (int i = 0; i < kUnlevelledChecks; ++i) {
        int number = 0;
        std::string text;
        if (!NextError(number, text))
            return 1;
        if (text.find("Source Unlevel") != std::string::npos)
            return 1;
        if (number == 0)
            return 0;
    }
    return 1; // the queue never came to its end
}

int CQ36x::SetIFBW(double bw) {
    int lo = 0, hi = 0;
    if (std::isnan(bw) || QueryInteger("SENS:BWID? MIN", &lo) != 0 ||
        QueryInteger("SENS:BWID? MAX", &hi) != 0)
        return 1;
    m_bandwidthLimits = {lo <= hi, double(lo), double(hi)};
    // Clamped before the conversion, so no bandwidth overflows an int.
    const double clamped = std::clamp(std::trunc(bw), double(lo), double(std::max(lo, hi)));
    return Write("SENS:BWID " + std::to_string(static_cast<int>(clamped)));
}

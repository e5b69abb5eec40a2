#include "instruments/trekmod/Q36x.h"

#include "model/data/Data.h"
#include "instruments/session/ReplyNumber.h"
#include "instruments/trekmod/ScpiNumber.h"

#include <cstring>
#include <vector>

using velloran::trekmod::FormatExponent;

CQ36x::CQ36x(velloran::clock::Clock& clock, velloran::trekmod::TrekmodSettings settings)
    : m_settings(std::move(settings)),
      m_session(clock, [this](int defaultMs) { return m_settings.TimeOut(defaultMs); }) {}

CQ36x::~CQ36x() {
    if (m_session.IsOpen())
        Write("DIAG:SPM ON");
}

void CQ36x::SetSessionAddress(const char* address) {
    m_session.SetAddress(address);
}

const char* CQ36x::GetIdentification() const {
    return m_session.GetIdentification();
}

int CQ36x::Init() {
    m_session.SetWaitLimit(m_settings.WaitLimit());
    return m_session.OpenSession();
}

// --- message helpers ------------------------------------------------------------

int CQ36x::Query(const std::string& query, std::string& reply, int size) {
    reply.clear();
    if (Write(query) != 0)
        return 1;
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 1));
    if (m_session.ReadResponse(buffer.data(), static_cast<int>(buffer.size())) != 0)
        return 1;
    reply = buffer.data();
    return 0;
}

int CQ36x::QueryDouble(const std::string& query, double* value, const Limits* limits) {
    std::string reply;
    if (Query(query, reply) != 0)
        return 1;
    const auto v = ReplyDouble(reply.c_str());
    if (!v) {
        m_session.Fail(RefusedReply(query, reply.c_str()));
        return 1;
    }
    if (limits && limits->known && (*v < limits->low || *v > limits->high)) {
        m_session.Fail(OutOfRangeReply(query, *v, limits->low, limits->high));
        return 1;
    }
    if (value)
        *value = *v;
    return 0;
}

int CQ36x::QueryInteger(const std::string& query, int* value) {
    // Limits come as any number form ("+1.00000000E+003"); the whole reply is the value.
    double v = 0;
    const Limits anInt{true, -2147483648.0, 2147483647.0};
    if (QueryDouble(query, &v, &anInt) != 0)
        return 1;
    if (value)
        *value = static_cast<int>(v);
    return 0;
}

bool CQ36x::HasLevelControl() const {
    const char* id = GetIdentification();
    return !std::strstr(id, "T4417W") && !std::strstr(id, "T4428W");
}

std::string CQ36x::PointList(const CData& data, bool leadingComma) const {
    std::string out;
    out.reserve(static_cast<std::size_t>(data.GetSize()) * 40);
    for (int i = 0; i < data.GetSize(); ++i) {
        if (i > 0 || leadingComma)
            out += ',';
        out += FormatExponent(data[i].re);
        out += ',';
        out += FormatExponent(data[i].im);
    }
    return out;
}

int CQ36x::WriteLong(const std::string& command) {
    const int previous = m_session.OverrideTimeout(kLongTransferTimeoutMs);
    const int result = Write(command);
    m_session.SetTimeout(previous);
    return result;
}

// --- simple settings --------------------------------------------------------------

int CQ36x::Preset() {
    if (m_settings.AlwaysPreset()) {
        Write("*RST;*OPC?");
        Write(":SENS:CORR OFF");
    }
    return Write("INST 'NA'");
}

int CQ36x::CorrectionOff() {
    Write(":SENS:CORR OFF");
    return 0;
}

int CQ36x::CorrectionOn() {
    Write(":SENS:CORR:USER ON");
    return 0;
}

int CQ36x::Continous() {
    std::string reply;
    Query("INIT:CONT?", reply);
    if (ReplyLeadingInteger(reply.c_str()).value_or(0) != 1)
        Write("INIT:CONT 1");
    return 0;
}

int CQ36x::ContinuousSweep() {
    return Continous();
}

int CQ36x::Hold() {
    std::string reply;
    Query("INIT:CONT?", reply);
    if (ReplyLeadingInteger(reply.c_str()).value_or(0) != 0)
        Write("INIT:CONT 0");
    return 0;
}

int CQ36x::ReadStartFrequency(double* start) {
    return QueryDouble("SENS:FREQ:STAR?", start, &m_frequencyLimits);
}

int CQ36x::ReadStopFrequency(double* stop) {
    return QueryDouble("SENS:FREQ:STOP?", stop, &m_frequencyLimits);
}

int CQ36x::ReadNumPoints(int* points) {
    double v = 0;
    const Limits any{true, 0, 2147483647.0};
    const Limits& limits = m_pointLimits.known ? m_pointLimits : any;
    if (QueryDouble("SENS:SWE:POIN?", &v, &limits) != 0)
        return 1;
    if (points)
        *points = static_cast<int>(v);
    return 0;
}

// The analyzer's own limits are kept, so that a later reply outside them is refused.
int CQ36x::GetMinFreq(double* min) {
    double v = 0;
    if (QueryDouble("SENS:FREQ:STAR? MIN", &v) != 0)
        return 1;
    m_frequencyLimits.low = v;
    m_lowFrequencyKnown = true;
    m_frequencyLimits.known = m_lowFrequencyKnown && m_highFrequencyKnown;
    if (min)
        *min = v;
    return 0;
}

int CQ36x::GetMaxFreq(double* max) {
    double v = 0;
    if (QueryDouble("SENS:FREQ:STOP? MAX", &v) != 0)
        return 1;
    m_frequencyLimits.high = v;
    m_highFrequencyKnown = true;
    m_frequencyLimits.known = m_lowFrequencyKnown && m_highFrequencyKnown;
    if (max)
        *max = v;
    return 0;
}

int CQ36x::GetMaxPoints(int* num) {
    int v = 0;
    if (QueryInteger("SENS:SWE:POIN? MAX", &v) != 0)
        return 1;
    m_pointLimits = {v > 0, 1, static_cast<double>(v)};
    if (num)
        *num = v;
    return 0;
}

int CQ36x::IsRT() {
    const char* options = m_session.GetOptions();
    return std::strstr(options, "122") || std::strstr(options, "211") ? 1 : 0;
}

int CQ36x::DataToMemory() {
    const int r = Write("CALC:PAR1:SEL");
    return r != 0 ? r : Write("CALC:MATH:MEM");
}

int CQ36x::DataDivMemory() {
    return Write("CALC:MATH:FUNC DIV");
}

int CQ36x::DisplayData() {
    return Write("CALC:MATH:FUNC NORM");
}

int CQ36x::Local() {
    return m_session.ReturnToLocal();
}

int CQ36x::SweepMode(char* mode) {
    if (!mode)
        return 1;
    std::strcpy(mode, "LinMode");
    return 0;
}

int CQ36x::GateOn() {
    const int r = Write("CALC:PAR1:SEL");
    return r != 0 ? r : Write("CALC:FILT:TIME:STAT 1");
}

int CQ36x::GateOff() {
    const int r = Write("CALC:PAR1:SEL");
    return r != 0 ? r : Write("CALC:FILT:TIME:STAT 0");
}

int CQ36x::TimeDomainOn() {
    return Write("CALC:TRAN:TIME:STAT ON");
}

int CQ36x::TimeDomainOff() {
    return Write("CALC:TRAN:TIME:STAT OFF");
}

int CQ36x::FindTimeDomainPeak(double* time) {
    GateOff();
    TimeDomainOn();
    Write("CALC:FORM MLOG");
    Write("CALC:PAR1:SEL");
    Write("CALC:MARK1:FUNC:MAX");
    double position = 0;
    const int r = QueryDouble("CALC:MARK:X?", &position);
    TimeDomainOff();
    if (r != 0)
        return 1;
    if (time)
        *time = position;
    return 0;
}

int CQ36x::SetGate(double centre, double span, int shape) {
    int r = Write("CALC:FILT:TIME:CENT " + FormatExponent(centre));
    if (r != 0)
        return r;
    r = Write("CALC:FILT:TIME:SPAN " + FormatExponent(span));
    if (r != 0)
        return r;
    static const char* const shapes[] = {"MAX", "WIDE", "NORM", "MIN"};
    if (shape >= 0 && shape <= 3)
        r = Write(std::string("CALC:FILT:TIME:SHAP ") + shapes[shape]);
    return r;
}

int CQ36x::SetTimeDomainRange(double start, double stop) {
    const int r = Write("CALC:TRAN:TIME:STAR " + FormatExponent(start));
    return r != 0 ? r : Write("CALC:TRAN:TIME:STOP " + FormatExponent(stop));
}

int CQ36x::InternalCalOpen() {
    Write("DIAG:INCAL OPEN");
    return 0;
}

int CQ36x::InternalCalShort() {
    Write("DIAG:INCAL SHORT");
    return 0;
}

int CQ36x::InternalCalLoad() {
    Write("DIAG:INCAL LOAD");
    return 0;
}

int CQ36x::InternalCalPort() {
    Write("DIAG:INCAL PORT");
    return 0;
}

int CQ36x::LogMagFormat() {
    return Write("CALC:FORM MLOG");
}

int CQ36x::Autoscale() {
    return Write("DISP:WIND:TRAC:Y:AUTO");
}

int CQ36x::ReadPower(double* power) {
    return QueryDouble("SOUR:POW?", power);
}

int CQ36x::ReadIFBW(double* bw) {
    // No bandwidth is zero or negative, whatever limits the analyzer reported.
    const Limits any{true, 0, 1e300};
    double v = 0;
    if (QueryDouble("SENS:BWID?", &v, m_bandwidthLimits.known ? &m_bandwidthLimits : &any) != 0)
        return 1;
    if (v <= 0) {
        m_session.Fail(OutOfRangeReply("SENS:BWID?", v, 0, 1e300));
        return 1;
    }
    if (bw)
        *bw = v;
    return 0;
}

int CQ36x::GetMarkerMax(double* value, double* position) {
    if (Write("CALC:MARK1:FUNC:MAX") != 0)
        return 1;
    double x = 0;
    if (QueryDouble("CALC:MARK1:X?", &x) != 0)
        return 1;
    std::string reply;
    if (Query("CALC:MARK1:Y?", reply) != 0)
        return 1;
    const auto y = ReplyLeadingDouble(reply.substr(0, reply.find(',')).c_str());
    if (!y)
        return 1;
    if (position)
        *position = x;
    if (value)
        *value = *y;
    return 0;
}

int CQ36x::CenterOnPeak() {
    Write("SENS:BWID 2000");
    Write("INIT:IMM;*OPC?");
    Write("CALC:MARK1:FUNC:MAX");
    Write("CALC:MARK1:SET CENT");
    Write("CALC:MARK1:FUNC:TRAC ON");
    return 0;
}

int CQ36x::SetDisplayScale(double refPosition, double perDivision, double refLevel) {
    int r = Write("DISP:WIND:TRAC1:Y:PDIV " + FormatExponent(perDivision));
    if (r == 0)
        r = Write("DISP:WIND:TRAC1:Y:RLEV " + FormatExponent(refLevel));
    if (r == 0)
        r = Write("DISP:WIND:TRAC1:Y:RPOS " + FormatExponent(refPosition));
    return r;
}

int CQ36x::SetDisplayFormat(const char* format, char* oldFormat, int size) {
    if (!format)
        return 1;
    std::string reply;
    if (Query("CALC:FORM?", reply, 300) != 0)
        return 1;
    if (oldFormat && size > 0) {
        const std::size_t n = std::min(reply.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(oldFormat, reply.data(), n);
        oldFormat[n] = '\0';
    }
    return Write(std::string("CALC:FORM ") + format);
}

int CQ36x::SetAverageCount(int count) {
    return Write("AVER:COUN " + std::to_string(count > 1 ? count : 1));
}

int CQ36x::SetPorts(int port1, int port2) {
    if (port1 > 0)
        m_port1 = port1;
    if (port2 > 0)
        m_port2 = port2;
    return 0;
}

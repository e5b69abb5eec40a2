// Calibration transfers, the correction state and the analyzer's stored cal sets.
#include "model/data/Data.h"
#include "instruments/session/ReplyNumber.h"
#include "instruments/trekmod/Q36x.h"
#include "platform/text/Printf.h"

#include <array>
#include <cstring>

using velloran::text::Sprintf;

namespace {

// One error term of a full two-port calibration: its name and whether its receiver and
// source ports are (port 1, port 1), (port 2, port 1), (port 2, port 2) or (port 1, port 2).
struct TermSlot {
    const char* name;
    int receiverIsPort2;
    int sourceIsPort2;
    int argument; // 0-based position among the twelve arguments
};

// The order in which the terms travel: forward terms, then the reverse reflection terms,
// then the reverse transmission terms.
constexpr std::array<TermSlot, 12> kTwoPortOrder = {{
    {"ED", 0, 0, 0},
    {"ER", 0, 0, 1},
    {"ES", 0, 0, 2},
    {"EX", 1, 0, 3},
    {"ET", 1, 0, 4},
    {"EL", 1, 0, 5},
    {"ED", 1, 1, 9},
    {"ER", 1, 1, 10},
    {"ES", 1, 1, 11},
    {"EX", 0, 1, 6},
    {"ET", 0, 1, 7},
    {"EL", 0, 1, 8},
}};

bool sameSizes(CData* const* arrays, int count, int size) {
    for (int i = 0; i < count; ++i)
        if (!arrays[i] || arrays[i]->GetSize() != size)
            return false;
    return true;
}

std::string quoted(const char* text) {
    return std::string("\"") + text + "\"";
}

} // namespace

// --- one-port -------------------------------------------------------------------------

int CQ36x::DownloadCal(CData* dir, CData* sm, CData* resp) {
    CData* const arrays[] = {dir, sm, resp};
    if (!dir || !sameSizes(arrays, 3, dir->GetSize()))
        return 1; // the commands would read past the shorter arrays
    Hold();
    CorrectionOff();
    std::string reply;
    if (Query("CALC:PAR1:DEF?", reply, 300) != 0)
        return 1;
    const auto first = reply.find_first_not_of(" \t\r\n");
    const auto last = reply.find_last_not_of(" \t\r\n");
    if (first == std::string::npos)
        return 1; // no parameter, no port
    const std::string port(1, reply[last]);
    Write("CORR:COLL:CONN " + port + ", " + quoted("3.5 mm -M-,50"));
    Write("CORR:COLL:CKIT:LAB " + port + ", " + quoted("K4402T"));
    if (Write("CORR:COLL:METH:SOLT1 " + port) != 0)
        return 1;
    const int previous = m_session.OverrideTimeout(kLongTransferTimeoutMs);
    const struct {
        const char* name;
        CData* data;
    } terms[] = {{"ED", dir}, {"ES", sm}, {"ER", resp}};
    for (const auto& t : terms) {
        const std::string head = Sprintf("CORR:COEF %s,%s,%s", t.name, port, port);
        if (Write(head + PointList(*t.data, true) + ";*OPC?") != 0) {
            m_session.SetTimeout(previous);
            return 1;
        }
    }
    m_session.SetTimeout(previous);
    return Write("CORR:COLL:SAVE 0;*OPC?");
}

int CQ36x::UploadOnePortCal(CData* ed, CData* er, CData* es) {
    int failed = Write(std::string("FORM:DATA REAL,64") + CScpiSession::kHostByteOrder);
    const struct {
        const char* query;
        CData* data;
    } terms[] = {
        {"CORR:COEF? ED,%d,%d", ed}, {"CORR:COEF? ER,%d,%d", er}, {"CORR:COEF? ES,%d,%d", es}};
    for (const auto& t : terms) {
        if (Write(Sprintf(t.query, m_port1, m_port1)) != 0 ||
            m_session.ReadDefiniteBlock(t.data) != 0)
            failed = 1;
    }
    if (Write("FORM:DATA ASC,0") != 0)
        failed = 1;
    return failed;
}

// --- full two-port ----------------------------------------------------------------------

int CQ36x::DownloadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                              CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                              CData* er2, CData* es2) {
    CData* const arrays[12] = {ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2};
    if (!ed1 || !sameSizes(arrays, 12, ed1->GetSize()))
        return 1; // the commands would read past the shorter arrays
    Hold();
    CorrectionOff();
    const std::string setup[] = {
        Sprintf("CORR:COLL:CONN %d,", m_port1) + quoted("3.5 mm -M-,50"),
        Sprintf("CORR:COLL:CONN %d,", m_port2) + quoted("3.5 mm -F-,50"),
        Sprintf("CORR:COLL:CKIT:LAB %d, ", m_port1) + quoted("K4402T"),
        Sprintf("CORR:COLL:CKIT:LAB %d, ", m_port2) + quoted("K4402T"),
        Sprintf("CORR:COLL:METH:QSOL %d,%d", m_port1, m_port2),
    };
    for (const std::string& command : setup)
        if (Write(command) != 0)
            return 1;
    const int previous = m_session.OverrideTimeout(kLongTransferTimeoutMs);
    for (const TermSlot& t : kTwoPortOrder) {
        const int receiver = t.receiverIsPort2 ? m_port2 : m_port1;
        const int source = t.sourceIsPort2 ? m_port2 : m_port1;
        const std::string head = Sprintf("CORR:COEF %s,%d,%d", t.name, receiver, source);
        if (Write(head + PointList(*arrays[t.argument], true) + ";*OPC?") != 0) {
            m_session.SetTimeout(previous);
            return 1;
        }
    }
    m_session.SetTimeout(previous);
    return Write("CORR:COLL:SAVE 0; *OPC?");
}

int CQ36x::UploadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                            CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                            CData* er2, CData* es2) {
    CData* const arrays[12] = {ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2};
    int failed = Write(std::string("FORM:DATA REAL,64") + CScpiSession::kHostByteOrder);
    for (const TermSlot& t : kTwoPortOrder) {
        const int receiver = t.receiverIsPort2 ? m_port2 : m_port1;
        const int source = t.sourceIsPort2 ? m_port2 : m_port1;
        if (Write(Sprintf("CORR:COEF? %s,%d,%d", t.name, receiver, source)) != 0 ||
            m_session.ReadDefiniteBlock(arrays[t.argument]) != 0)
            failed = 1;
    }
    if (Write("FORM:DATA ASC,0") != 0)
        failed = 1;
    return failed;
}

// --- correction state -----------------------------------------------------------------

bool CQ36x::CorrectionActive() {
    if (m_session.IsOpen())
        Write("*CLS;*OPC?");
    std::string reply;
    if (Query(":SENS:CORR:USER:STAT?", reply, 51) != 0)
        return false;
    if (ReplyLeadingInteger(reply.c_str()).value_or(0) == 0)
        return false;
    int n = 0;
    ReadNumPoints(&n);
    std::array<CData, 12> terms;
    for (CData& t : terms)
        t.SetSize(n > 0 ? n : 0);
    UploadTwoPortCal(&terms[0], &terms[1], &terms[2], &terms[3], &terms[4], &terms[5], &terms[6],
                     &terms[7], &terms[8], &terms[9], &terms[10], &terms[11]);
    return true;
}

int CQ36x::TwoPortOn() {
    return CorrectionActive() ? 0 : 1;
}

int CQ36x::OnePortOn() {
    return CorrectionActive() ? 0 : 1;
}

int CQ36x::FwdTwoPortOn() {
    if (TwoPortOn() == 0)
        return 0;
    SetS11();
    const int onePort = OnePortOn();
    if (onePort != 0)
        return onePort;
    SetS21();
    return TwoPortOn();
}

// --- cal sets ---------------------------------------------------------------------------

int CQ36x::SetCalSetKind(int kind) {
    m_calSetKind = kind;
    m_calSetKindSet = true;
    return 0;
}

int CQ36x::SaveCalSet(const char*) {
    if (m_calSetKindSet && m_calSetKind == 121)
        return CreateTwoPortCalSet("Perfect");
    return TwoPortOn();
}

int CQ36x::CreateTwoPortCalSet(const char*) {
    int n = 0;
    if (ReadNumPoints(&n) != 0 || n < 1)
        return 1;
    // Ideal terms in argument order: no leakage or mismatch, unit tracking.
    static constexpr double ideal[12] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    std::array<CData, 12> terms;
    for (int i = 0; i < 12; ++i) {
        terms[i].SetSize(n);
        for (int k = 0; k < n; ++k)
            terms[i][k] = CComplex(ideal[i], 0.0);
    }
    return DownloadTwoPortCal(&terms[0], &terms[1], &terms[2], &terms[3], &terms[4], &terms[5],
                              &terms[6], &terms[7], &terms[8], &terms[9], &terms[10], &terms[11]);
}

int CQ36x::GetCalSetList(BSTR* list) {
    if (!list)
        return 1;
    std::string reply;
    if (Query("MMEM:CAT?", reply, 10000) != 0)
        return 1; // no catalogue is not an empty one
    std::string items;
    std::size_t begin = 0;
    for (;;) {
        const auto end = reply.find(',', begin);
        const std::string piece = reply.substr(begin, end == std::string::npos ? end : end - begin);
        if (piece.find(".sta") != std::string::npos || piece.find(".STA") != std::string::npos)
            items += Sprintf("STATE :%s,", piece.substr(1));
        if (end == std::string::npos)
            break;
        begin = end + 1;
    }
    velloran::com::BSTR text = velloran::com::bstrFromAnsi(items);
    velloran::com::SysFreeString(*list);
    *list = text;
    return 0;
}

int CQ36x::RecallCalSet(const char* name) {
    if (!name)
        return 1;
    if (Write("MMEM:LOAD:STAT " + quoted(name)) != 0)
        return 1;
    if (Write(":SENS:CORR:USER?") != 0)
        return 1;
    char reply[101] = {};
    m_session.ReadResponse(reply, sizeof reply);
    if (ReplyLeadingInteger(reply).value_or(0) != 1) {
        CorrectionOff();
        return 1;
    }
    return 0;
}

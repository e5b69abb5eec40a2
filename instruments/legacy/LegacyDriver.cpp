#include "instruments/legacy/LegacyDriver.h"

#include "model/data/Data.h"
#include "platform/operator/Operator.h"
#include "instruments/legacy/LegacyNumber.h"
#include "instruments/session/ReplyNumber.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using velloran::com::ansiFromBstr;

CLegacyDriver::CLegacyDriver(velloran::clock::Clock& clock, bool pacedForm3)
    : m_session(clock, pacedForm3) {}

void CLegacyDriver::SetSessionAddress(const char* address) {
    m_session.SetAddress(address);
}

const char* CLegacyDriver::GetIdentification() const {
    return m_session.GetIdentification();
}

int CLegacyDriver::Init() {
    return m_session.OpenSession();
}

void CLegacyDriver::SetLearnStringLength(short bytes) {
    m_session.m_learnLength =
        static_cast<std::int16_t>(std::clamp<int>(bytes, 0, CLegacySession::kLearnStringSize));
}

bool CLegacyDriver::IdHas(const char* text) const {
    return std::strstr(m_session.GetIdentification(), text) != nullptr;
}

void CLegacyDriver::Pause(int ms) {
    m_session.GetClock().sleep_for(std::chrono::milliseconds(ms));
}

int CLegacyDriver::Read(std::string& reply, int size) {
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const int status = m_session.ReadResponse(buffer.data(), size);
    reply.assign(buffer.c_str());
    return status;
}

int CLegacyDriver::ReadDouble(double* value, int size) {
    std::string reply;
    const int status = Read(reply, size);
    if (status != 0)
        return status;
    // A reply without a number reads as 0.
    const auto v = ReplyLeadingDouble(reply.c_str());
    if (value)
        *value = v ? *v : 0.0;
    return 0;
}

int CLegacyDriver::ReadErrorNumber(int* number) {
    std::string reply;
    const int status = Read(reply, 100);
    if (status != 0)
        return status;
    if (const auto n = LegacyLeadingInteger(reply.c_str()))
        *number = *n;
    return 0;
}

int CLegacyDriver::ReadBlock(CData* data) {
    const int status = m_session.ReadForm3Block(data);
    if (status != 0)
        m_session.DeviceClear();
    return status;
}

int CLegacyDriver::Title(const std::string& text) {
    if (Write("TITL\"" + text + "\";") != 0)
        return 1;
    return Write("ENTO;");
}

int CLegacyDriver::DrainErrors(const char* query, bool pause) {
    int number = 0;
    for (int read = 0;; ++read) {
        if (read == kErrorReads)
            return 1; // the analyzer keeps reporting errors
        if (Write(query) != 0)
            return 1;
        if (pause)
            Pause(100);
        if (ReadErrorNumber(&number) != 0)
            return 1;
        if (number == 0)
            break;
    }
    if (Write("ENTO;") != 0)
        return 1;
    return m_session.DeviceClear();
}

bool CLegacyDriver::AskForSpace() {
    const char* text = "No space for new cal; delete a cal set.";
    const unsigned style = velloran::op::kOkCancel | velloran::op::kIconStop;
    const int answer = m_prompt ? m_prompt(text, "Caution", style)
                                : velloran::op::Current().MessageBox(text, "Caution", style);
    return answer == velloran::op::kAnswerOk;
}

int CLegacyDriver::LabelOkCancel(BSTR* title) {
    m_promptText = title ? ansiFromBstr(*title) : std::string();
    return 0;
}

int CLegacyDriver::LabelInst(BSTR* title) {
    m_instructionText = title ? ansiFromBstr(*title) : std::string();
    Title(m_instructionText);
    return 0;
}

int CLegacyDriver::SetOkCancel() {
    Title(m_instructionText);
    return 0;
}

int CLegacyDriver::LabelOk() {
    Title(m_promptText);
    return 0;
}

int CLegacyDriver::ClearLabels() {
    Title("");
    return 0;
}

int CLegacyDriver::SetTimeDomainRange(double start, double stop) {
    m_timeStart = start;
    m_timeStop = stop;
    return 0;
}

int CLegacyDriver::LogMagFormat() {
    return Write("LOGM;");
}

int CLegacyDriver::Autoscale() {
    return Write("AUTO;");
}

int CLegacyDriver::SetPower(double power) {
    return Write("POWE " + FormatLegacyNumber(power) + ";ENTO;");
}

int CLegacyDriver::Local() {
    Write("MENUON;");
    return 0;
}

int CLegacyDriver::ReadLearnString() {
    if (Write("OUTPLEAS;") != 0)
        return 1;
    std::int16_t count = CLegacySession::kLearnStringSize;
    const int status = m_session.ReadBinary(m_session.m_learnString.data(), &count, 1);
    m_session.m_learnLength = count;
    return status;
}

int CLegacyDriver::SendLearnString(int pauseMs) {
    if (Write("INPULEAS;") != 0)
        return 1;
    Pause(pauseMs);
    const int status =
        m_session.WriteBinary(m_session.m_learnString.data(), m_session.m_learnLength, 1);
    Pause(pauseMs);
    return status;
}

void CLegacyDriver::CopyLearnStringOut(char* Ls) const {
    if (Ls)
        std::memcpy(Ls, m_session.m_learnString.data(), CLegacySession::kLearnStringSize);
}

void CLegacyDriver::CopyLearnStringIn(const char* Ls) {
    if (Ls)
        std::memcpy(m_session.m_learnString.data(), Ls, CLegacySession::kLearnStringSize);
}

bool CLegacyDriver::SizesMatch(CData* const* args, int count, int points) {
    for (int i = 0; i < count; ++i)
        if (!args[i] || args[i]->GetSize() != points)
            return false;
    return true;
}

std::vector<LegacySegment> TenLegacySegments(const double* list, int n) {
    std::vector<LegacySegment> segments;
    if (!list || n < 11)
        return segments;
    const int k = (n - 1) / 10;
    for (int s = 1; s <= 10; ++s) {
        LegacySegment seg;
        seg.start = list[(s - 1) * k];
        seg.stop = s < 10 ? list[s * k - 1] : list[n - 1];
        seg.points = s < 10 ? k : k + 1;
        segments.push_back(seg);
    }
    return segments;
}

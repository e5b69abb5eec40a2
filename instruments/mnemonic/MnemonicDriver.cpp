#include "instruments/mnemonic/MnemonicDriver.h"

#include "instruments/mnemonic/MnemonicNumber.h"
#include "instruments/session/ReplyNumber.h"
#include "model/data/Data.h"
#include "platform/operator/Operator.h"

#include <algorithm>
#include <chrono>
#include <cstring>

using velloran::com::ansiFromBstr;

CMnemonicDriver::CMnemonicDriver(velloran::clock::Clock& clock, bool pacedForm3)
    : m_session(clock, pacedForm3) {}

void CMnemonicDriver::SetSessionAddress(const char* address) {
    m_session.SetAddress(address);
}

const char* CMnemonicDriver::GetIdentification() const {
    return m_session.GetIdentification();
}

int CMnemonicDriver::Init() {
    return m_session.OpenSession();
}

void CMnemonicDriver::SetLearnStringLength(short bytes) {
    m_session.m_learnLength =
        static_cast<std::int16_t>(std::clamp<int>(bytes, 0, CMnemonicSession::kLearnStringSize));
}

bool CMnemonicDriver::IdHas(const char* text) const {
    return std::strstr(m_session.GetIdentification(), text) != nullptr;
}

void CMnemonicDriver::Pause(int ms) {
    m_session.GetClock().sleep_for(std::chrono::milliseconds(ms));
}

int CMnemonicDriver::Read(std::string& reply, int size) {
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const int status = m_session.ReadResponse(buffer.data(), size);
    reply.assign(buffer.c_str());
    return status;
}

int CMnemonicDriver::ReadDouble(double* value, int size) {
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

int CMnemonicDriver::ReadErrorNumber(int* number) {
    std::string reply;
    const int status = Read(reply, 100);
    if (status != 0)
        return status;
    if (const auto n = MnemonicLeadingInteger(reply.c_str()))
        *number = *n;
    return 0;
}

int CMnemonicDriver::ReadBlock(CData* data) {
    const int status = m_session.ReadForm3Block(data);
    if (status != 0)
        m_session.DeviceClear();
    return status;
}

int CMnemonicDriver::Title(const std::string& text) {
    if (Write("TITL\"" + text + "\";") != 0)
        return 1;
    return Write("ENTO;");
}

int CMnemonicDriver::DrainErrors(const char* query, bool pause) {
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

bool CMnemonicDriver::AskForSpace() {
    const char* text = "No space for new cal; delete a cal set.";
    const unsigned style = velloran::op::kOkCancel | velloran::op::kIconStop;
    const int answer = m_prompt ? m_prompt(text, "Caution", style)
                                : velloran::op::Current().MessageBox(text, "Caution", style);
    return answer == velloran::op::kAnswerOk;
}

int CMnemonicDriver::LabelOkCancel(BSTR* title) {
    m_promptText = title ? ansiFromBstr(*title) : std::string();
    return 0;
}

int CMnemonicDriver::LabelInst(BSTR* title) {
    m_instructionText = title ? ansiFromBstr(*title) : std::string();
    Title(m_instructionText);
    return 0;
}

int CMnemonicDriver::SetOkCancel() {
    Title(m_instructionText);
    return 0;
}

int CMnemonicDriver::LabelOk() {
    Title(m_promptText);
    return 0;
}

int CMnemonicDriver::ClearLabels() {
    Title("");
    return 0;
}

int CMnemonicDriver::SetTimeDomainRange(double start, double stop) {
    m_timeStart = start;
    m_timeStop = stop;
    return 0;
}

int CMnemonicDriver::LogMagFormat() {
    return Write("LOGM;");
}

int CMnemonicDriver::Autoscale() {
    return Write("AUTO;");
}

int CMnemonicDriver::SetPower(double power) {
    return Write("POWE " + FormatMnemonicNumber(power) + ";ENTO;");
}

int CMnemonicDriver::Local() {
    Write("MENUON;");
    return 0;
}

int CMnemonicDriver::ReadLearnString() {
    if (Write("OUTPLEAS;") != 0)
        return 1;
    std::int16_t count = CMnemonicSession::kLearnStringSize;
    const int status = m_session.ReadBinary(m_session.m_learnString.data(), &count, 1);
    m_session.m_learnLength = count;
    return status;
}

int CMnemonicDriver::SendLearnString(int pauseMs) {
    if (Write("INPULEAS;") != 0)
        return 1;
    Pause(pauseMs);
    const int status =
        m_session.WriteBinary(m_session.m_learnString.data(), m_session.m_learnLength, 1);
    Pause(pauseMs);
    return status;
}

void CMnemonicDriver::CopyLearnStringOut(char* Ls) const {
    if (Ls)
        std::memcpy(Ls, m_session.m_learnString.data(), CMnemonicSession::kLearnStringSize);
}

void CMnemonicDriver::CopyLearnStringIn(const char* Ls) {
    if (Ls)
        std::memcpy(m_session.m_learnString.data(), Ls, CMnemonicSession::kLearnStringSize);
}

bool CMnemonicDriver::SizesMatch(CData* const* args, int count, int points) {
    for (int i = 0; i < count; ++i)
        if (!args[i] || args[i]->GetSize() != points)
            return false;
    return true;
}

std::vector<MnemonicSegment> TenMnemonicSegments(const double* list, int n) {
    std::vector<MnemonicSegment> segments;
    if (!list || n < 11)
        return segments;
    const int k = (n - 1) / 10;
    for (int s = 1; s <= 10; ++s) {
        MnemonicSegment seg;
        seg.start = list[(s - 1) * k];
        seg.stop = s < 10 ? list[s * k - 1] : list[n - 1];
        seg.points = s < 10 ? k : k + 1;
        segments.push_back(seg);
    }
    return segments;
}

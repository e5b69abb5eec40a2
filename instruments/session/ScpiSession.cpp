#include "instruments/session/ScpiSession.h"

#include "app/data/Data.h"

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using velloran::visa::InterfaceType;
using velloran::visa::Status;

CScpiSession::CScpiSession(velloran::clock::Clock& clock,
                           std::function<int(int defaultMs)> timeoutSetting)
    : CDriverSession(clock), m_timeoutSetting(std::move(timeoutSetting)) {}

int CScpiSession::OpenSession() {
    if (m_session)
        return 0;
    if (OpenVisa() != 0)
        return 1;
    WriteCommand("*CLS;*OPC?");
    std::memset(m_identification, 0, sizeof m_identification);
    const int idn = WriteCommand("*IDN?");
    ReadResponse(m_identification, kIdentificationSize);
    const int opt = WriteCommand("*OPT?");
    ReadResponse(m_options, kOptionsSize);
    return idn == 0 && opt == 0 ? 0 : 1;
}

int CScpiSession::WriteCommand(const char* command) {
    if (!command)
        return 1;
    const std::string text = std::string(command) + "\n";
    if (text.find("INIT:") != std::string::npos)
        m_clock.sleep_for(std::chrono::milliseconds(500));
    if (!m_session || failed(m_session->writeText(text)))
        return 1;
    if (std::strstr(command, "OPC"))
        return PollCompletion();
    return 0;
}

int CScpiSession::ReadBinary(void* buffer, int* count) {
    if (!count || *count < 0 || (!buffer && *count > 0)) {
        if (count)
            *count = 0;
        return 1;
    }
    std::size_t got = 0;
    const Status s =
        m_session ? m_session->read(
                        {static_cast<std::byte*>(buffer), static_cast<std::size_t>(*count)}, got)
                  : Status::ErrorInvalidObject;
    *count = static_cast<int>(got);
    return failed(s) ? 1 : 0;
}

bool CScpiSession::Discard(std::size_t count) {
    std::vector<std::byte> scratch(std::min<std::size_t>(count, 65536));
    while (count > 0) {
        int n = static_cast<int>(std::min(count, scratch.size()));
        ReadBinary(scratch.data(), &n);
        if (n <= 0)
            return false;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

int CScpiSession::ReadDefiniteBlock(CData* data) {
    char head[2];
    int n = 1;
    ReadBinary(&head[0], &n);
    if (n != 1 || head[0] != '#')
        return 1;
    n = 1;
    ReadBinary(&head[1], &n);
    if (n != 1 || head[1] < '1' || head[1] > '9')
        return 1;
    const int digits = head[1] - '0';
    char length[10] = {};
    n = digits;
    ReadBinary(length, &n);
    if (n != digits)
        return 1;
    std::size_t bytes = 0;
    for (int i = 0; i < digits; ++i) {
        if (length[i] < '0' || length[i] > '9')
            return 1;
        bytes = bytes * 10 + static_cast<std::size_t>(length[i] - '0');
    }
    const std::size_t points = data ? static_cast<std::size_t>(data->GetSize()) : 0;
    if (!data || bytes != points * 16) {
        // Keep the session in step: the block and its line end are read and dropped.
        if (Discard(bytes))
            Discard(1);
        return 1;
    }
    std::vector<std::byte> buffer(bytes);
    int got = static_cast<int>(bytes);
    if (bytes > 0)
        ReadBinary(buffer.data(), &got);
    if (static_cast<std::size_t>(got) != bytes)
        return 1;
    if (bytes > 0)
        std::memcpy(data->GetData(), buffer.data(), bytes);
    char end = 0;
    n = 1;
    ReadBinary(&end, &n);
    return 0;
}

int CScpiSession::SetTimeout(int ms) {
    if (!m_session)
        return velloran::visa::code(Status::ErrorInvalidObject);
    return velloran::visa::code(m_session->setTimeout(std::chrono::milliseconds(ms)));
}

int CScpiSession::GetTimeout() const {
    return m_session ? static_cast<int>(m_session->timeout().count()) : 0;
}

int CScpiSession::OverrideTimeout(int defaultMs) {
    const int previous = GetTimeout();
    const int ms = m_timeoutSetting ? m_timeoutSetting(defaultMs) : defaultMs;
    SetTimeout(ms);
    return previous;
}

int CScpiSession::ReturnToLocal() {
    // The session's own manager knows every transport it was given.
    velloran::visa::ResourceManager fresh;
    velloran::visa::ResourceManager& manager = m_resourceManager ? *m_resourceManager : fresh;
    std::unique_ptr<velloran::visa::Session> local;
    const auto wait = m_session ? m_session->timeout() : std::chrono::milliseconds(2000);
    if (failed(manager.open(m_address, wait, local)) || !local)
        return 0;
    local->setTimeout(wait);
    switch (local->interfaceType()) {
    case InterfaceType::Gpib:
    case InterfaceType::Usb:
    case InterfaceType::Tcpip:
        local->controlRen(velloran::visa::RenMode::AddressGoToLocal);
        break;
    }
    return 0;
}

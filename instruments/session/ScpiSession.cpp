#include "instruments/session/ScpiSession.h"

#include "model/data/Data.h"

#include <chrono>
#include <cmath>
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
    TrimEnd(m_identification); // it is shown inside message texts
    const int opt = WriteCommand("*OPT?");
    ReadResponse(m_options, kOptionsSize);
    return idn == 0 && opt == 0 ? 0 : 1;
}

int CScpiSession::WriteCommand(const char* command) {
    if (!command)
        return 1;
    const std::string text = std::string(command) + "\n";
    if (text.find("INIT:") != std::string::npos)
        Pause(std::chrono::milliseconds(500));
    if (Send(command, text) != 0)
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

int CScpiSession::ReadDefiniteBlock(CData* data) {
    if (!m_session)
        return 1;
    const std::size_t bytes = data ? static_cast<std::size_t>(data->GetSize()) * 16 : 0;
    std::vector<std::byte> block;
    const WaitBudget budget(*this);
    // A block of another size is read off whole, so the session stays in step; one cut by
    // the time-out may still be coming.
    const Status s = m_session->readBlock(block, bytes);
    if (failed(s) && s != Status::ErrorInvalidFormat) {
        FailWait(m_lastCommand, s, budget.Elapsed(),
                 s == Status::ErrorTimeout || s == Status::ErrorAbort);
        return 1;
    }
    if (failed(s) || !data || block.size() != bytes) {
        Fail("The analyzer answered \"" + m_lastCommand + "\" with a block of " +
             std::to_string(block.size() / 16) + " points instead of " +
             std::to_string(bytes / 16) + ".");
        return 1;
    }
    // NaN and infinity are no measurement: the whole block is refused.
    for (std::size_t i = 0; i < bytes; i += 8) {
        double v = 0;
        std::memcpy(&v, block.data() + i, 8);
        if (!std::isfinite(v)) {
            Fail("The analyzer answered \"" + m_lastCommand +
                 "\" with a value that is not a "
                 "finite number at point " +
                 std::to_string(i / 16 + 1) + ".");
            return 1;
        }
    }
    if (bytes > 0)
        std::memcpy(data->GetData(), block.data(), bytes);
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

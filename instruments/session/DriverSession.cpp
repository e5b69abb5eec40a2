#include "instruments/session/DriverSession.h"

#include "instruments/session/ReplyNumber.h"

#include <chrono>
#include <cstring>

using velloran::visa::Status;

CDriverSession::CDriverSession(velloran::clock::Clock& clock) : m_clock(clock) {}

CDriverSession::~CDriverSession() {
    m_session.reset();
    m_resourceManager.reset();
}

void CDriverSession::SetAddress(const char* address) {
    std::memset(m_address, 0, sizeof m_address);
    if (address)
        std::strncpy(m_address, address, kAddressSize - 1);
}

int CDriverSession::OpenVisa() {
    m_resourceManager = std::make_unique<velloran::visa::ResourceManager>();
    const Status s =
        m_resourceManager->open(m_address, std::chrono::milliseconds(kOpenTimeoutMs), m_session);
    if (failed(s) || !m_session) {
        m_session.reset();
        m_resourceManager.reset();
        return 1;
    }
    return 0;
}

Status CDriverSession::ReadReply() {
    m_reply.clear();
    if (!m_session)
        return Status::ErrorInvalidObject;
    return m_session->readMessage(m_reply, kReplySize - 1);
}

int CDriverSession::ReadResponse(char* reply, int size) {
    Status s = ReadReply();
    for (int retry = 0; s == Status::ErrorTimeout && retry < TimeoutRetries(); ++retry)
        s = ReadReply();
    if (failed(s))
        m_reply.clear();
    if (m_reply.find("Nightly") != std::string::npos && m_reply.size() > 100)
        m_reply.resize(100);
    if (reply && size > 0) {
        const std::size_t n = std::min(m_reply.size(), static_cast<std::size_t>(size - 1));
        std::memcpy(reply, m_reply.data(), n);
        reply[n] = '\0';
    }
    return failed(s) ? 1 : 0;
}

int CDriverSession::ReadDouble(double* value) {
    char reply[kReplySize];
    if (ReadResponse(reply, sizeof reply) != 0)
        return 1;
    const auto v = ReplyLeadingDouble(reply);
    if (!v)
        return 1;
    if (value)
        *value = *v;
    return 0;
}

int CDriverSession::ReadInteger(int* value) {
    char reply[kReplySize];
    if (ReadResponse(reply, sizeof reply) != 0)
        return 1;
    const auto v = ReplyLeadingInteger(reply);
    if (!v)
        return 1;
    if (value)
        *value = *v;
    return 0;
}

int CDriverSession::PollCompletion(int maxPolls, std::chrono::milliseconds interval, int replySize,
                                   int* pollsUsed) {
    const std::size_t keep = replySize > 1 ? static_cast<std::size_t>(replySize - 1) : 0;
    int poll = 0;
    int result = 1;
    while (poll < maxPolls) {
        ++poll;
        m_clock.sleep_for(interval);
        const Status s = ReadReply();
        if (s == Status::ErrorConnectionLost || s == Status::ErrorInvalidObject)
            break; // nothing will ever answer
        if (m_reply.size() > keep)
            m_reply.resize(keep);
        if (succeeded(s) && ReplyLeadingInteger(m_reply.c_str()) == 1) {
            result = 0;
            break;
        }
    }
    if (pollsUsed)
        *pollsUsed = poll;
    return result;
}

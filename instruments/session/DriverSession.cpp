#include "instruments/session/DriverSession.h"

#include "instruments/session/ReplyNumber.h"

#include <algorithm>
#include <chrono>
#include <cmath>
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

void CDriverSession::SetWaitLimit(std::chrono::milliseconds limit) {
    m_waitLimit = limit.count() > 0 ? limit : kDefaultWaitLimit;
}

void CDriverSession::SetWaitObserver(WaitObserver cancelled) {
    m_cancelled = std::move(cancelled);
}

bool CDriverSession::WaitCancelled(std::chrono::milliseconds waited) {
    return m_cancelled && m_cancelled(waited);
}

void CDriverSession::Pause(std::chrono::milliseconds pause) {
    constexpr std::chrono::milliseconds kSlice{100};
    std::chrono::milliseconds done{0};
    while (done < pause) {
        const std::chrono::milliseconds slice = std::min(kSlice, pause - done);
        m_clock.sleep_for(slice);
        done += slice;
        if (m_cancelled && done < pause)
            (void)m_cancelled(done);
    }
}

void CDriverSession::SetWaitFailedObserver(WaitFailedObserver failed) {
    m_failed = std::move(failed);
}

CDriverSession::WaitBudget::WaitBudget(CDriverSession& session)
    : m_owner(session), m_clockStart(session.m_clock.now()),
      m_realStart(std::chrono::steady_clock::now()) {}

bool CDriverSession::WaitBudget::Expired() const {
    return Elapsed() >= m_owner.m_waitLimit;
}

std::chrono::milliseconds CDriverSession::WaitBudget::Elapsed() const {
    using std::chrono::duration_cast;
    return std::max(
        duration_cast<std::chrono::milliseconds>(m_owner.m_clock.now() - m_clockStart),
        duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_realStart));
}

namespace {
std::string Lasted(std::chrono::milliseconds waited) {
    if (waited < std::chrono::seconds(1))
        return std::to_string(waited.count()) + " ms";
    return std::to_string(std::chrono::duration_cast<std::chrono::seconds>(waited).count()) + " s";
}
} // namespace

std::string CDriverSession::WaitFailure(const std::string& command, Status status,
                                        std::chrono::milliseconds waited) {
    std::string what = command;
    while (!what.empty() && (what.back() == '\n' || what.back() == '\r'))
        what.pop_back();
    what = "\"" + what + "\"";
    const std::string analyzer = std::string("the analyzer at ") + m_address;
    if (status == Status::ErrorAbort)
        return "The wait for " + analyzer + " to answer " + what + " was cancelled.";
    if (status == Status::ErrorTimeout) {
        const auto lasted = waited.count() > 0 ? std::min(waited, m_waitLimit) : m_waitLimit;
        return "The analyzer at " + std::string(m_address) + " is not answering: " + what +
               " had no reply within " + Lasted(lasted) + ".";
    }
    if (status == Status::ErrorConnectionLost || status == Status::ErrorInvalidObject)
        return "The connection to " + analyzer + " was lost: " + what + " had no reply.";
    return "The analyzer at " + std::string(m_address) + " did not answer " + what + " (" +
           velloran::visa::describe(status) + ").";
}

void CDriverSession::FailWait(const std::string& command, Status status,
                              std::chrono::milliseconds waited, bool replyMayFollow) {
    Fail(WaitFailure(command, status, waited));
    if (replyMayFollow)
        m_outOfStep = true;
    if (status == Status::ErrorConnectionLost && m_session) {
        m_lost = true;
        m_lostTimeout = m_session->timeout();
    }
    if (m_failed)
        m_failed(m_failure);
}

void CDriverSession::BringInStep() {
    if (m_session && !m_outOfStep && !m_lost) {
        // Anything waiting unasked answers no command to come: it is a late or repeated
        // reply, so the one taken last may not have been the analyzer's answer either.
        bool unread = false;
        const Status s = m_session->checkUnread(unread);
        if (s == Status::ErrorConnectionLost) {
            m_lost = true;
            m_lostTimeout = m_session->timeout();
        } else if (unread) {
            // Kept for GetLastFailure; the command to come fails only if it does itself.
            m_outOfStep = true;
            Fail("The analyzer at " + std::string(m_address) + " sent more than its reply to \"" +
                 m_lastCommand + "\".");
        }
    }
    if (!m_outOfStep && !m_lost)
        return;
    m_outOfStep = false;
    if (!m_resourceManager || (!m_session && !m_lost))
        return;
    if (!m_lost && m_session->clearEndsReply() && succeeded(m_session->clear()))
        return;
    // What is still on its way belongs to the old connection and goes with it.
    const auto timeout = m_session ? m_session->timeout() : m_lostTimeout;
    if (m_session && !m_lost) {
        m_lost = true; // until the new connection is made
        m_lostTimeout = timeout;
    }
    m_session.reset();
    std::unique_ptr<velloran::visa::Session> fresh;
    if (failed(
            m_resourceManager->open(m_address, std::chrono::milliseconds(kOpenTimeoutMs), fresh)) ||
        !fresh)
        return;
    fresh->setInterrupt([this](std::chrono::milliseconds waited) { return WaitCancelled(waited); });
    // A new connection answers within one I/O time-out, or it is none: a listener that takes
    // connections but serves nobody would hold each command to the whole wait bound. The
    // time-out is given a floor here, as a short one set for the caller's reads would take a
    // busy analyzer's first reply on a new connection for no answer at all.
    fresh->setTimeout(std::max(timeout, std::chrono::milliseconds(kProbeTimeoutFloorMs)));
    std::string identity;
    if (failed(fresh->writeText(IdentityProbe())) ||
        failed(fresh->readMessage(identity, kReplySize - 1)))
        return;
    fresh->setTimeout(timeout);
    m_session = std::move(fresh);
    m_lost = false;
}

int CDriverSession::Send(const char* command, const std::string& text) {
    BringInStep();
    Sent(command);
    const std::string analyzer = std::string("the analyzer at ") + m_address;
    if (!m_session) {
        if (m_lost) {
            Fail("The connection to " + analyzer + " was lost and could not be made again: \"" +
                 m_lastCommand + "\" was not sent.");
            if (m_failed)
                m_failed(m_failure);
        }
        return 1;
    }
    const Status s = m_session->writeText(text);
    if (succeeded(s))
        return 0;
    if (s == Status::ErrorConnectionLost) {
        m_lost = true;
        m_lostTimeout = m_session->timeout();
        Fail("The connection to " + analyzer + " was lost: \"" + m_lastCommand +
             "\" could not be sent.");
    } else {
        Fail("The analyzer at " + std::string(m_address) + " did not take \"" + m_lastCommand +
             "\" (" + velloran::visa::describe(s) + ").");
    }
    if (m_failed)
        m_failed(m_failure);
    return 1;
}

void CDriverSession::Sent(const char* command) {
    m_lastCommand = command ? command : "";
    while (!m_lastCommand.empty() && (m_lastCommand.back() == '\n' || m_lastCommand.back() == '\r'))
        m_lastCommand.pop_back();
}

void CDriverSession::TrimEnd(char* text) {
    std::size_t n = std::strlen(text);
    while (n > 0 && std::strchr(" \t\r\n", text[n - 1]))
        text[--n] = '\0';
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
    m_session->setInterrupt(
        [this](std::chrono::milliseconds waited) { return WaitCancelled(waited); });
    return 0;
}

Status CDriverSession::ReadReply() {
    m_reply.clear();
    if (!m_session)
        return Status::ErrorInvalidObject;
    return m_session->readMessage(m_reply, kReplySize - 1);
}

Status CDriverSession::ContinueReply() {
    if (!m_session)
        return Status::ErrorInvalidObject;
    std::string more;
    const std::size_t room = kReplySize - 1 - std::min<std::size_t>(m_reply.size(), kReplySize - 1);
    const Status s = m_session->readMessage(more, room);
    m_reply += more;
    return s;
}

int CDriverSession::ReadResponse(char* reply, int size) {
    const WaitBudget budget(*this);
    Status s = ReadReply();
    // Each retry carries on with what came, so a slow reply is read whole, never as its last
    // fragment; the wait's budget ends one that never ends, and the failure leaves the session
    // to be brought back in step before the next command.
    for (int retry = 0; s == Status::ErrorTimeout && retry < TimeoutRetries(); ++retry) {
        if (WaitCancelled(budget.Elapsed())) {
            s = Status::ErrorAbort;
            break;
        }
        if (budget.Expired())
            break;
        s = ContinueReply();
    }
    if (failed(s)) {
        m_reply.clear();
        FailWait(m_lastCommand, s, budget.Elapsed(),
                 s == Status::ErrorTimeout || s == Status::ErrorAbort);
    }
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
    const auto v = ReplyDouble(reply);
    if (!v) {
        Fail(RefusedReply(m_lastCommand, reply));
        return 1;
    }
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
    const std::string command = m_lastCommand;
    const WaitBudget budget(*this);
    int poll = 0;
    int result = 1;
    Status last = Status::ErrorTimeout;
    while (poll < maxPolls) {
        if (WaitCancelled(budget.Elapsed())) {
            last = Status::ErrorAbort;
            break;
        }
        if (budget.Expired())
            break;
        ++poll;
        m_clock.sleep_for(interval);
        const Status s = ReadReply();
        last = s;
        if (s == Status::ErrorConnectionLost || s == Status::ErrorInvalidObject ||
            s == Status::ErrorAbort)
            break; // nothing will ever answer, or the operator gave up
        if (m_reply.size() > keep)
            m_reply.resize(keep);
        if (succeeded(s) && ReplyLeadingInteger(m_reply.c_str()) == 1) {
            result = 0;
            break;
        }
    }
    if (result != 0)
        FailWait(command, failed(last) ? last : Status::ErrorTimeout, budget.Elapsed());
    if (pollsUsed)
        *pollsUsed = poll;
    return result;
}

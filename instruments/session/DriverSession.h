#pragma once

#include "platform/clock/Clock.h"
#include "platform/visa/ResourceManager.h"
#include "platform/visa/Session.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

// The VISA session an instrument driver talks through, and the message I/O common to both
// command-language variants (CScpiSession, CMnemonicSession). One per driver object; calls
// are serialised by the caller. Every deliberate wait goes through the clock given at
// construction, so tests run drivers on virtual time.
class CDriverSession {
public:
    static constexpr int kAddressSize = 100;        // session address, terminator included
    static constexpr int kIdentificationSize = 100; // identification and options reads
    static constexpr int kReplySize = 10000;        // reply buffer of every text read
    static constexpr int kCompletionPolls = 100000;
    static constexpr int kOpenTimeoutMs = 30000;
    static constexpr int kProbeTimeoutFloorMs = 2000;
    // The bound of one wait on the analyzer (a completion poll, a reply with its retries)
    // when none is set: minutes, not the hours the poll counts alone would allow.
    static constexpr std::chrono::milliseconds kDefaultWaitLimit{std::chrono::minutes(10)};

    explicit CDriverSession(velloran::clock::Clock& clock = velloran::clock::realClock());
    virtual ~CDriverSession(); // closes the session, then the resource manager
    CDriverSession(const CDriverSession&) = delete;
    CDriverSession& operator=(const CDriverSession&) = delete;

    // The VISA resource name; at most 99 characters are kept.
    void SetAddress(const char* address);
    const char* GetAddress() const { return m_address; }
    const char* GetIdentification() const { return m_identification; }

    bool IsOpen() const { return m_session != nullptr; }
    velloran::visa::Session* GetSession() { return m_session.get(); }
    velloran::clock::Clock& GetClock() { return m_clock; }

    // The bound of each wait on the analyzer as a whole; zero or less: the default.
    void SetWaitLimit(std::chrono::milliseconds limit);
    std::chrono::milliseconds GetWaitLimit() const { return m_waitLimit; }
    // Asked on the waiting thread at least every 100 ms while a wait lasts (between polls and
    // inside every read or write that waits), with how long it has lasted; true gives the wait
    // up at once. Empty: none.
    using WaitObserver = std::function<bool(std::chrono::milliseconds waited)>;
    void SetWaitObserver(WaitObserver cancelled);
    // True when the observer asks to give up a wait that has lasted `waited`.
    bool WaitCancelled(std::chrono::milliseconds waited);
    // A fixed pause of the command sequence, kept whole: the observer is told every 100 ms
    // (so the windows repaint through a run of pauses), and a cancel it asks for is answered
    // by the wait that follows, not by cutting the pause short.
    void Pause(std::chrono::milliseconds pause);
    // Told on the waiting thread when a wait ends without its answer, with the text
    // LastFailure then holds. Empty: none.
    using WaitFailedObserver = std::function<void(const std::string& failure)>;
    void SetWaitFailedObserver(WaitFailedObserver failed);
    // What the last failed wait or refused reply was, naming its command ("" when none).
    const std::string& LastFailure() const { return m_failure; }
    void Fail(std::string text) { m_failure = std::move(text); }
    // The last command written ("" before any).
    const std::string& LastCommand() const { return m_lastCommand; }

    // The elapsed time of one wait, on both the session's clock (its pauses) and the real one
    // (its reads), so a virtual clock in tests does not stretch the bound.
    class WaitBudget {
    public:
        explicit WaitBudget(CDriverSession& session);
        bool Expired() const;
        std::chrono::milliseconds Elapsed() const;

    private:
        CDriverSession& m_owner;
        velloran::clock::Duration m_clockStart;
        std::chrono::steady_clock::time_point m_realStart;
    };
    // The failure text of a wait for `command` that ended without its answer after `waited`
    // (zero: the whole bound): cancelled, the analyzer at the session address not answering,
    // the connection to it lost, or `status`.
    std::string WaitFailure(const std::string& command, velloran::visa::Status status,
                            std::chrono::milliseconds waited = {});
    // A wait for `command` ended so: its failure text is kept and the observer told. With
    // `replyMayFollow` (a reply read gave up while its reply was late or endless) the session
    // counts as out of step until the next command.
    void FailWait(const std::string& command, velloran::visa::Status status,
                  std::chrono::milliseconds waited = {}, bool replyMayFollow = false);
    // Called before each command: a session out of step is brought back by a device clear,
    // or by a new connection where a clear cannot end a reply (raw sockets); a lost
    // connection is made again to the session address. A new connection that cannot be made
    // leaves no session, and the next command tries again.
    void BringInStep();
    bool OutOfStep() const { return m_outOfStep; }
    bool ConnectionLost() const { return m_lost; }

    // Writes `command` as it is (no format interpretation) in the variant's framing, with
    // its pacing, and waits for completion when the command holds "OPC": 0 written (and
    // completed), 1 not written or not completed.
    virtual int WriteCommand(const char* command) = 0;

    // Reads one whole reply into `reply` (cut to `size` characters, terminator included).
    // A reply holding "Nightly" keeps only its first 100 characters. 0 when a reply
    // arrived; 1 when none did (time-out, lost connection, no session), `reply` then empty.
    // A read retried after a time-out carries on with what arrived: the reply is whole or
    // the read fails, within the wait bound and until the observer cancels.
    int ReadResponse(char* reply, int size);

    // A reply read as a number; 1 and `*value` left as it was when no reply came or it is
    // not one finite number (LastFailure names the command). ReadInteger takes the reply's
    // leading integer.
    int ReadDouble(double* value);
    int ReadInteger(int* value);

    // Completion poll after a command holding "OPC": up to `maxPolls` times, wait `interval`
    // and read a reply (cut to replySize - 1 characters), until its leading integer is 1.
    // 0 on completion; 1 when the polls ran out or the connection is gone. `pollsUsed`, when
    // given, receives the number of polls made (for callers sharing one budget over several
    // waits).
    int PollCompletion(int maxPolls = kCompletionPolls,
                       std::chrono::milliseconds interval = std::chrono::milliseconds(100),
                       int replySize = 300, int* pollsUsed = nullptr);

protected:
    // Opens the resource manager and the session on the address; on failure nothing is
    // kept, so the next attempt opens afresh. 0 open, 1 failed.
    int OpenVisa();
    // One formatted read of a whole message into m_reply; the VISA status.
    velloran::visa::Status ReadReply();
    // The same read continuing the reply in m_reply (after a time-out).
    velloran::visa::Status ContinueReply();
    // Remembers `command` as the one the next reply answers.
    void Sent(const char* command);
    // Brings the session in step, then writes `text` (the framed `command`): 0 written; 1
    // when it could not be, the failure then kept and the observer told (a connection lost
    // now, or one lost before that could not be made again).
    int Send(const char* command, const std::string& text);
    // Trailing blanks and line ends cut off a text read into a buffer.
    static void TrimEnd(char* text);
    // Extra attempts ReadResponse makes while the read times out.
    virtual int TimeoutRetries() const { return 0; }
    // The identification query as written on the wire, with which a new connection is tried.
    virtual std::string IdentityProbe() const = 0;

    velloran::clock::Clock& m_clock;
    std::unique_ptr<velloran::visa::ResourceManager> m_resourceManager;
    std::unique_ptr<velloran::visa::Session> m_session;
    char m_address[kAddressSize] = {};
    char m_identification[kIdentificationSize] = {};
    std::string m_reply; // text of the last read
    std::string m_lastCommand;
    std::string m_failure;
    std::chrono::milliseconds m_waitLimit = kDefaultWaitLimit;
    WaitObserver m_cancelled;
    WaitFailedObserver m_failed;
    bool m_outOfStep = false;
    bool m_lost = false; // the connection went; the next command makes it again
    std::chrono::milliseconds m_lostTimeout{0}; // the I/O time-out the lost session had
};

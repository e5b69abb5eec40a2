/*
 * Sends commands as the base session does, but follows one that contains "OPC" with a wait for the
 * analyzer's answer. WaitForCompletion polls until a reply starts with 1, and gives up on
 * cancellation, a spent wait budget, an abort, too many silent polls or the end of its poll count.
 */
#include "instruments/mnemonic/MnemonicDriverSession.h"

#include "instruments/session/ReplyNumber.h"

#include <chrono>
#include <cstring>

using std::chrono::milliseconds;

int CMnemonicDriverSession::WriteCommand(const char* command) {
    if (!command || !std::strstr(command, "OPC"))
        return CMnemonicSession::WriteCommand(command);
    m_clock.sleep_for(milliseconds(1));
    BringInStep();
    Sent(command);
    if (!m_session || failed(m_session->writeText(command)))
        return 1;
    m_clock.sleep_for(milliseconds(5));
    return WaitForCompletion();
}

int CMnemonicDriverSession::WaitForCompletion() {
    // Copied before polling starts, so a failure names the command that began the wait.
    const std::string command = m_lastCommand;
    const WaitBudget budget(*this);
    int silent = 0;
    for (int poll = 0; poll < kCompletionPolls; ++poll) {
        // Cancellation is reported ahead of an expired budget when both hold.
        const bool cancelled = WaitCancelled(budget.Elapsed());
        if (cancelled || budget.Expired()) {
            FailWait(command,
                     cancelled ? velloran::visa::Status::ErrorAbort
                               : velloran::visa::Status::ErrorTimeout,
                     budget.Elapsed());
            return 1;
        }
        m_clock.sleep_for(milliseconds(100));
        // A silent poll or two is the analyzer's pace, not yet the wait's failure.
        const velloran::visa::Status s = ReadReply();
        if (s == velloran::visa::Status::ErrorAbort) {
            FailWait(command, s, budget.Elapsed());
            return 1;
        }
        if (failed(s)) {
            if (++silent == kSilentPolls) {
                FailWait(command, s, budget.Elapsed());
                return 1;
            }
            continue;
        }
        // Any reply, even one other than 1, restarts the count of silent polls.
        silent = 0;
        if (ReplyLeadingInteger(m_reply.c_str()) == 1)
            return 0;
    }
    return 1;
}

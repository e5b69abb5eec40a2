#include "instruments/mnemonic/MnemonicDriverSession.h"

#include "instruments/session/ReplyNumber.h"

#include <chrono>
#include <cstring>

using std::chrono::milliseconds;

int CMnemonicDriverSession::WriteCommand(const char* command) {
    if (!command || !std::strstr(command, "OPC"))
        return CMnemonicSession::WriteCommand(command);
    m_clock.sleep_for(milliseconds(1));
    if (!m_session || failed(m_session->writeText(command)))
        return 1;
    m_clock.sleep_for(milliseconds(5));
    return WaitForCompletion();
}

int CMnemonicDriverSession::WaitForCompletion() {
    int silent = 0;
    for (int poll = 0; poll < kCompletionPolls; ++poll) {
        m_clock.sleep_for(milliseconds(100));
        char reply[300];
        if (ReadResponse(reply, sizeof reply) != 0) {
            if (++silent == kSilentPolls)
                return 1;
            continue;
        }
        silent = 0;
        if (ReplyLeadingInteger(reply) == 1)
            return 0;
    }
    return 1;
}

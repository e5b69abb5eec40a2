#pragma once

#include "instruments/session/LegacySession.h"

// The legacy session of the drivers, whose completion wait gives up when the analyzer stops
// answering: after kSilentPolls polls in a row without any reply (each a full I/O time-out,
// or at once on a lost connection) instead of after all kCompletionPolls.
class CLegacyDriverSession : public CLegacySession {
public:
    static constexpr int kSilentPolls = 5;

    using CLegacySession::CLegacySession;

    int WriteCommand(const char* command) override;

private:
    int WaitForCompletion();
};

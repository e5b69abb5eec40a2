#pragma once

#include "instruments/session/MnemonicSession.h"

// The mnemonic session of the drivers, whose completion wait gives up when the analyzer stops
// answering: after kSilentPolls polls in a row without any reply (each a full I/O time-out,
// or at once on a lost connection) instead of after all kCompletionPolls.
class CMnemonicDriverSession : public CMnemonicSession {
public:
    static constexpr int kSilentPolls = 5;

    using CMnemonicSession::CMnemonicSession;

    int WriteCommand(const char* command) override;

private:
    int WaitForCompletion();
};

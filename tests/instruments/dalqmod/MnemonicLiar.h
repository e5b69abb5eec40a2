#pragma once
// A mnemonic analyzer that lies, for the tests of both mnemonic drivers: served on a raw
// loopback socket, it answers each command ending in one of its keys with the next of that
// key's replies (the last one again once they are used up). Mnemonic commands carry no line
// end, so the liar matches what it has received so far.
#include "tests/platform/visa/LyingPeer.h"

#include <map>
#include <string>
#include <vector>

namespace velloran::testing {

inline LyingPeer::Script mnemonicLiar(std::map<std::string, std::vector<std::string>> replies,
                                      std::string identification = "VELLORAN DalqmodA LIAR 7.74\n") {
    replies.emplace("OUTPIDEN;", std::vector<std::string>{std::move(identification)});
    return [replies](int fd, int, const std::atomic<bool>& stop) {
        std::map<std::string, std::size_t> used;
        std::string received, c;
        while (LyingPeer::receive(fd, c, 1, stop)) {
            received += c;
            for (const auto& [command, answers] : replies)
                if (received.size() >= command.size() &&
                    received.compare(received.size() - command.size(), command.size(), command) ==
                        0) {
                    received.clear();
                    std::size_t& n = used[command];
                    const std::string& reply = answers[std::min(n++, answers.size() - 1)];
                    if (!LyingPeer::send(fd, reply))
                        return;
                    break;
                }
        }
    };
}

} // namespace velloran::testing

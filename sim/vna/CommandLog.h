#pragma once

#include "platform/clock/Clock.h"

#include <mutex>
#include <string>
#include <vector>

namespace velloran::sim {

// Every primitive the simulator received, in order, stamped with the simulator's clock.
struct LogEntry {
    enum class Kind { Connect, Disconnect, Message, StatusQuery, DeviceClear, RemoteLocal };
    clock::Duration time{};
    Kind kind = Kind::Message;
    int connection = 0; // numbered from 1 in order of arrival (one per HiSLIP session)
    bool hislip = false;
    std::string text; // the message without its final '\n'; the request for RemoteLocal
};

class CommandLog {
public:
    void add(LogEntry entry);
    std::vector<LogEntry> entries() const;
    // Texts of the Message entries only.
    std::vector<std::string> messages() const;
    void clear();

private:
    mutable std::mutex mutex_;
    std::vector<LogEntry> entries_;
};

} // namespace velloran::sim

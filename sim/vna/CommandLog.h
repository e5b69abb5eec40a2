#pragma once

#include "platform/clock/Clock.h"

#include <cstddef>
#include <deque>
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

// The most recent entries, bounded in count and in text bytes so that a simulator that runs
// for days keeps a fixed amount of memory: the oldest entries give way (and are counted),
// the newest one is always kept.
class CommandLog {
public:
    static constexpr std::size_t kDefaultMaxEntries = 100'000;
    static constexpr std::size_t kDefaultMaxTextBytes = std::size_t(16) << 20;

    CommandLog() : CommandLog(kDefaultMaxEntries, kDefaultMaxTextBytes) {}
    CommandLog(std::size_t maxEntries, std::size_t maxTextBytes);

    void add(LogEntry entry);
    std::vector<LogEntry> entries() const;
    // Texts of the Message entries only.
    std::vector<std::string> messages() const;
    // Entries given way to since the last clear.
    std::size_t dropped() const;
    void clear();

private:
    const std::size_t maxEntries_, maxTextBytes_;
    mutable std::mutex mutex_;
    std::deque<LogEntry> entries_;
    std::size_t textBytes_ = 0;
    std::size_t dropped_ = 0;
};

} // namespace velloran::sim

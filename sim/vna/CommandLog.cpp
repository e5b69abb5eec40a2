#include "sim/vna/CommandLog.h"

#include <algorithm>

namespace velloran::sim {

CommandLog::CommandLog(std::size_t maxEntries, std::size_t maxTextBytes)
    : maxEntries_(std::max<std::size_t>(maxEntries, 1)), maxTextBytes_(maxTextBytes) {}

void CommandLog::add(LogEntry entry) {
    std::lock_guard lock(mutex_);
    textBytes_ += entry.text.size();
    entries_.push_back(std::move(entry));
    while (entries_.size() > 1 && (entries_.size() > maxEntries_ || textBytes_ > maxTextBytes_)) {
        textBytes_ -= entries_.front().text.size();
        entries_.pop_front();
        ++dropped_;
    }
}

std::vector<LogEntry> CommandLog::entries() const {
    std::lock_guard lock(mutex_);
    return {entries_.begin(), entries_.end()};
}

std::vector<std::string> CommandLog::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.kind == LogEntry::Kind::Message)
            out.push_back(e.text);
    return out;
}

std::size_t CommandLog::dropped() const {
    std::lock_guard lock(mutex_);
    return dropped_;
}

void CommandLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    textBytes_ = 0;
    dropped_ = 0;
}

} // namespace velloran::sim

#include "sim/vna/CommandLog.h"

namespace velloran::sim {

void CommandLog::add(LogEntry entry) {
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(entry));
}

std::vector<LogEntry> CommandLog::entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}

std::vector<std::string> CommandLog::messages() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const auto& e : entries_)
        if (e.kind == LogEntry::Kind::Message)
            out.push_back(e.text);
    return out;
}

void CommandLog::clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}

} // namespace velloran::sim

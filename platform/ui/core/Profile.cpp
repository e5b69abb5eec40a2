#include "platform/ui/core/Profile.h"

namespace velloran::ui {

std::optional<int> MemoryProfile::ReadInt(const std::string& section,
                                          const std::string& entry) const {
    const auto it = ints_.find({section, entry});
    return it == ints_.end() ? std::nullopt : std::optional<int>(it->second);
}

std::optional<std::string> MemoryProfile::ReadString(const std::string& section,
                                                     const std::string& entry) const {
    const auto it = strings_.find({section, entry});
    return it == strings_.end() ? std::nullopt : std::optional<std::string>(it->second);
}

bool MemoryProfile::WriteInt(const std::string& section, const std::string& entry, int value) {
    strings_.erase({section, entry});
    ints_[{section, entry}] = value;
    return true;
}

bool MemoryProfile::WriteString(const std::string& section, const std::string& entry,
                                const std::string& value) {
    ints_.erase({section, entry});
    strings_[{section, entry}] = value;
    return true;
}

bool MemoryProfile::Remove(const std::string& section, const std::string& entry) {
    const bool removed = ints_.erase({section, entry}) + strings_.erase({section, entry}) != 0;
    return removed;
}

} // namespace velloran::ui

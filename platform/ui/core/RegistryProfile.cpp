#include "platform/ui/core/RegistryProfile.h"

namespace velloran::ui {

std::optional<int> RegistryProfile::ReadInt(const std::string& section,
                                            const std::string& entry) const {
    std::uint32_t value = 0;
    if (profile_.store().getDword(profile_.sectionKey(section), entry, value) !=
        registry::Status::Ok) {
        return std::nullopt;
    }
    return static_cast<int>(value);
}

std::optional<std::string> RegistryProfile::ReadString(const std::string& section,
                                                       const std::string& entry) const {
    std::string value;
    if (profile_.store().getString(profile_.sectionKey(section), entry, value) !=
        registry::Status::Ok) {
        return std::nullopt;
    }
    return value;
}

bool RegistryProfile::WriteInt(const std::string& section, const std::string& entry, int value) {
    return profile_.writeInt(section, entry, value) == registry::Status::Ok;
}

bool RegistryProfile::WriteString(const std::string& section, const std::string& entry,
                                  const std::string& value) {
    return profile_.writeString(section, entry, value) == registry::Status::Ok;
}

bool RegistryProfile::Remove(const std::string& section, const std::string& entry) {
    return profile_.store().removeValue(profile_.sectionKey(section), entry) ==
           registry::Status::Ok;
}

} // namespace velloran::ui

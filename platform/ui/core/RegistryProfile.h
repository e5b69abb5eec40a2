#pragma once

#include "platform/registry/Profile.h"
#include "platform/ui/core/Profile.h"

namespace velloran::ui {

// An application profile kept in the settings store: integers as DWORD values, texts as
// string values, under Software\<root>\<program>\<section>.
class RegistryProfile : public Profile {
public:
    explicit RegistryProfile(registry::Profile profile) : profile_(std::move(profile)) {}

    std::optional<int> ReadInt(const std::string& section, const std::string& entry) const override;
    std::optional<std::string> ReadString(const std::string& section,
                                          const std::string& entry) const override;
    bool WriteInt(const std::string& section, const std::string& entry, int value) override;
    bool WriteString(const std::string& section, const std::string& entry,
                     const std::string& value) override;
    bool Remove(const std::string& section, const std::string& entry) override;

private:
    registry::Profile profile_;
};

} // namespace velloran::ui

#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace velloran::ui {

// An application profile: values by section and entry, as the applications keep their
// preferences, recent files and window layout. Integers and strings are told apart: an entry
// stored as a string reads as missing for GetInt and the other way round.
class Profile {
public:
    virtual ~Profile() = default;

    virtual std::optional<int> ReadInt(const std::string& section,
                                       const std::string& entry) const = 0;
    virtual std::optional<std::string> ReadString(const std::string& section,
                                                  const std::string& entry) const = 0;
    // False when the value could not be stored.
    virtual bool WriteInt(const std::string& section, const std::string& entry, int value) = 0;
    virtual bool WriteString(const std::string& section, const std::string& entry,
                             const std::string& value) = 0;
    virtual bool Remove(const std::string& section, const std::string& entry) = 0;

    int GetInt(const std::string& section, const std::string& entry, int fallback) const {
        return ReadInt(section, entry).value_or(fallback);
    }
    std::string GetString(const std::string& section, const std::string& entry,
                          const std::string& fallback = {}) const {
        return ReadString(section, entry).value_or(fallback);
    }
};

// A profile that lives in memory only: for programs started for a test and for tests.
class MemoryProfile : public Profile {
public:
    std::optional<int> ReadInt(const std::string& section, const std::string& entry) const override;
    std::optional<std::string> ReadString(const std::string& section,
                                          const std::string& entry) const override;
    bool WriteInt(const std::string& section, const std::string& entry, int value) override;
    bool WriteString(const std::string& section, const std::string& entry,
                     const std::string& value) override;
    bool Remove(const std::string& section, const std::string& entry) override;

private:
    using Key = std::pair<std::string, std::string>;
    std::map<Key, int> ints_;
    std::map<Key, std::string> strings_;
};

} // namespace velloran::ui

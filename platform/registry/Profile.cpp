#include "platform/registry/Profile.h"

#include "platform/registry/InstrumentKey.h"

#include <utility>

namespace velloran::registry {

Profile::Profile(std::string root, std::string program, Store store)
    : key_("Software\\" + root + "\\" + program), store_(std::move(store)) {}

Profile Profile::forProgram(std::string_view program, Store store) {
    return Profile(std::string(kSuiteRoot), std::string(program), std::move(store));
}

std::string Profile::sectionKey(std::string_view section) const {
    return key_ + "\\" + std::string(section);
}

int Profile::getInt(std::string_view section, std::string_view entry, int fallback) const {
    std::uint32_t value = 0;
    if (store_.getDword(sectionKey(section), entry, value) != Status::Ok)
        return fallback;
    return static_cast<int>(value);
}

std::string Profile::getString(std::string_view section, std::string_view entry,
                               std::string_view fallback) const {
    std::string value;
    if (store_.getString(sectionKey(section), entry, value) != Status::Ok)
        return std::string(fallback);
    return value;
}

bool Profile::getBinary(std::string_view section, std::string_view entry,
                        std::vector<std::uint8_t>& out) const {
    return store_.getBinary(sectionKey(section), entry, out) == Status::Ok;
}

Status Profile::writeInt(std::string_view section, std::string_view entry, int value) const {
    return store_.setDword(sectionKey(section), entry, static_cast<std::uint32_t>(value));
}

Status Profile::writeString(std::string_view section, std::string_view entry,
                            std::string_view text) const {
    return store_.setString(sectionKey(section), entry, text);
}

Status Profile::writeBinary(std::string_view section, std::string_view entry,
                            std::vector<std::uint8_t> bytes) const {
    return store_.setBinary(sectionKey(section), entry, std::move(bytes));
}

} // namespace velloran::registry

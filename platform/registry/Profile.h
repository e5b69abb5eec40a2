#pragma once

#include "platform/registry/Status.h"
#include "platform/registry/Store.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::registry {

// A program's profile: sections of entries under
// Software\<root>\<program>\<section> of the settings store. Reads never fail:
// an entry that is missing, of another type or unreadable gives the caller's
// default. Writes create the section and report what the store answered.
class Profile {
public:
    // `root` is the profile root ("Corvane\Velloran"), `program` the program's
    // own key below it ("Vudo", "Hubrane").
    Profile(std::string root, std::string program, Store store = Store::user());
    // The profile of one of the suite's programs (root "Corvane\Velloran").
    static Profile forProgram(std::string_view program, Store store = Store::user());

    std::string sectionKey(std::string_view section) const;

    int getInt(std::string_view section, std::string_view entry, int fallback) const;
    std::string getString(std::string_view section, std::string_view entry,
                          std::string_view fallback) const;
    // False (and `out` unchanged) when the entry is not a binary value.
    bool getBinary(std::string_view section, std::string_view entry,
                   std::vector<std::uint8_t>& out) const;

    Status writeInt(std::string_view section, std::string_view entry, int value) const;
    Status writeString(std::string_view section, std::string_view entry,
                       std::string_view text) const;
    Status writeBinary(std::string_view section, std::string_view entry,
                       std::vector<std::uint8_t> bytes) const;

    const Store& store() const { return store_; }

private:
    std::string key_; // Software\<root>\<program>
    Store store_;
};

} // namespace velloran::registry

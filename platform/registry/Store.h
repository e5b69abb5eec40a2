#pragma once

#include "platform/registry/Hive.h"
#include "platform/registry/Status.h"
#include "platform/registry/Value.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::registry {

// The typed per-user settings store that stands in for the registry: one text
// file (StoreFormat.h) shared by every process of the user.
//
// Every read loads the file afresh, so a value written by another process is
// seen at once. Every change runs as read-modify-write under an exclusive
// advisory lock on a lock file beside the store and replaces the file
// atomically (platform/file/AtomicFile.h), so concurrent writers never lose
// each other's values and readers never see half a file. Each change also removes the
// temporaries that writers killed mid-write left behind.
//
// A store file that cannot be parsed (cut short, emptied, damaged) is Corrupt to
// every read. A change keeps the damaged file aside, byte for byte, as
// "<file>.corrupt-<yyyymmdd-hhmmss>" and starts a new store holding only the change;
// it answers Ok and lastError() names the damage and the copy. A change that fails or
// alters nothing leaves the damaged file in place and answers Corrupt. A file written by
// a later version of the format is Corrupt to reads and changes alike and never replaced.
//
// A Store object is only a path; copies are cheap and thread-safe to use.
class Store {
public:
    explicit Store(std::filesystem::path file);

    // $XDG_CONFIG_HOME/Corvane/Velloran/registry.txt, falling back to
    // ~/.config when XDG_CONFIG_HOME is unset, empty or relative.
    static std::filesystem::path defaultPath();
    // The store at defaultPath(), looked up at each call.
    static Store user();

    const std::filesystem::path& path() const { return file_; }

    Status read(Hive& out) const;
    // Applies `change` to the current contents and writes the result when the
    // change returns Ok and altered something.
    Status update(const std::function<Status(Hive&)>& change) const;

    bool keyExists(std::string_view key) const;
    Status getValue(std::string_view key, std::string_view name, Value& out) const;
    Status getString(std::string_view key, std::string_view name, std::string& out) const;
    Status getDword(std::string_view key, std::string_view name, std::uint32_t& out) const;
    Status getBinary(std::string_view key, std::string_view name,
                     std::vector<std::uint8_t>& out) const;
    Status subkeys(std::string_view key, std::vector<std::string>& out) const;
    Status values(std::string_view key, std::vector<Hive::NamedValue>& out) const;

    Status createKey(std::string_view key) const;
    Status setValue(std::string_view key, std::string_view name, Value value) const;
    Status setString(std::string_view key, std::string_view name, std::string_view text) const;
    Status setDword(std::string_view key, std::string_view name, std::uint32_t number) const;
    Status setBinary(std::string_view key, std::string_view name,
                     std::vector<std::uint8_t> bytes) const;
    Status removeValue(std::string_view key, std::string_view name) const;
    Status removeKey(std::string_view key) const;

    // The text behind the last Corrupt or IoError of this thread (file, line, cause), or
    // of the last damaged file that a change of this thread kept aside.
    static const std::string& lastError();
    // What the operator is to be told, once, after a change of any thread of this process
    // kept a damaged store file aside and started a new one: a sentence naming the damage
    // and the copy kept. Empty when nothing was kept aside since the last call.
    static std::string takeSetAsideNotice();

private:
    std::filesystem::path file_;
};

// A DWORD read that counts a missing value, a value of another type and an
// unreadable store as `fallback`, as the suite's toggles expect.
std::uint32_t dwordOr(const Store& store, std::string_view key, std::string_view name,
                      std::uint32_t fallback);

} // namespace velloran::registry

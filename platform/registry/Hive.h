#pragma once

#include "platform/registry/Status.h"
#include "platform/registry/Value.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::registry {

// The in-memory tree of keys and values of one store file. Key paths use the
// backslash as separator ("Software\Corvane\Velloran\Instrument"); keys and value
// names compare without regard to ASCII case and keep the spelling they were
// created with. The empty value name is the key's default value.
//
// Each key holds only its own name, so a key costs memory and time in proportion to its
// own path, however deep it lies; paths deeper or longer than the bounds below are refused.
class Hive {
public:
    // The registry's own bounds: 512 levels, 255 bytes a key name.
    static constexpr std::size_t kMaxDepth = 512;
    static constexpr std::size_t kMaxNameLength = 255;

    struct NamedValue {
        std::string name;
        Value value;
    };

    Hive();
    Hive(const Hive& other);
    Hive& operator=(const Hive& other);
    Hive(Hive&&) noexcept;
    Hive& operator=(Hive&&) noexcept;
    ~Hive();

    // Checks a key path: non-empty components of at most kMaxNameLength bytes, at most
    // kMaxDepth of them, no leading or trailing separator.
    static bool isValidPath(std::string_view path);

    bool keyExists(std::string_view path) const;
    Status get(std::string_view path, std::string_view name, Value& out) const;

    // Creates the key and its parents when missing.
    Status createKey(std::string_view path);
    Status set(std::string_view path, std::string_view name, Value value);
    // Adds values that the key (created when missing) does not hold yet, walking the path
    // once for all of them, as a reader of many values does. A name the key holds already
    // fails the call with InvalidArgument and `duplicate` set to it; the values before it
    // are kept.
    Status addValues(std::string_view path, std::vector<NamedValue> values,
                     std::string& duplicate);
    Status removeValue(std::string_view path, std::string_view name);
    // Removes the key with everything below it.
    Status removeKey(std::string_view path);

    // Direct sub-keys (their last component) and the values of a key, in
    // case-insensitive order.
    Status subkeys(std::string_view path, std::vector<std::string>& out) const;
    Status values(std::string_view path, std::vector<NamedValue>& out) const;

    // Every key, parents before children, with its full path as created.
    std::vector<std::string> allKeys() const;

    // Calls `visit` with the full path (as created), the values and whether the key has
    // sub-keys, for every key, parents before children. The path is only valid during the
    // call; the walk costs the length of the paths it shows, not their sum over the parents.
    void forEachKey(const std::function<void(std::string_view path,
                                             const std::vector<NamedValue>& values,
                                             bool hasSubkeys)>& visit) const;

    bool operator==(const Hive& other) const;

private:
    struct Key;
    Key* find(std::string_view path) const;
    std::unique_ptr<Key> root_;
};

std::string foldCase(std::string_view text);

} // namespace velloran::registry

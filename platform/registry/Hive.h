#pragma once

#include "platform/registry/Status.h"
#include "platform/registry/Value.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::registry {

// The in-memory tree of keys and values of one store file. Key paths use the
// backslash as separator ("Software\Corvane\Velloran\Instrument"); keys and value
// names compare without regard to ASCII case and keep the spelling they were
// created with. The empty value name is the key's default value.
class Hive {
public:
    struct NamedValue {
        std::string name;
        Value value;
    };

    // Checks a key path: non-empty components, no leading or trailing separator.
    static bool isValidPath(std::string_view path);

    bool keyExists(std::string_view path) const;
    Status get(std::string_view path, std::string_view name, Value& out) const;

    // Creates the key and its parents when missing.
    Status createKey(std::string_view path);
    Status set(std::string_view path, std::string_view name, Value value);
    Status removeValue(std::string_view path, std::string_view name);
    // Removes the key with everything below it.
    Status removeKey(std::string_view path);

    // Direct sub-keys (their last component) and the values of a key, in
    // case-insensitive order.
    Status subkeys(std::string_view path, std::vector<std::string>& out) const;
    Status values(std::string_view path, std::vector<NamedValue>& out) const;

    // Every key, parents before children, with its full path as created.
    std::vector<std::string> allKeys() const;

    bool operator==(const Hive& other) const;

private:
    struct Key {
        std::string path;                        // as created
        std::map<std::string, NamedValue> items; // by lower-case name
    };
    std::map<std::string, Key> keys_; // by lower-case path
};

std::string foldCase(std::string_view text);

} // namespace velloran::registry

#pragma once

#include <cstdint>
#include <initializer_list>
#include <map>
#include <string>
#include <utility>

namespace velloran::ui {

// String resources by number. A command's string is "prompt\ntool tip"; either half may be
// missing.
class StringTable {
public:
    StringTable() = default;
    StringTable(std::initializer_list<std::pair<const std::uint32_t, std::string>> rows)
        : rows_(rows) {}

    void Set(std::uint32_t id, std::string text) { rows_[id] = std::move(text); }
    bool Has(std::uint32_t id) const { return rows_.count(id) != 0; }
    // The text of the resource; empty when there is none (a missing resource loads nothing).
    std::string Load(std::uint32_t id) const;
    // The status-bar prompt of a command string: the part before the first line feed.
    std::string Prompt(std::uint32_t id) const;
    // The tool tip of a command string: the part after the first line feed.
    std::string ToolTip(std::uint32_t id) const;
    // Merges another table; its rows win.
    void Merge(const StringTable& other);

private:
    std::map<std::uint32_t, std::string> rows_;
};

} // namespace velloran::ui

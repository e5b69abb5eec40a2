#include "platform/ui/core/StringTable.h"

namespace velloran::ui {

std::string StringTable::Load(std::uint32_t id) const {
    const auto it = rows_.find(id);
    return it == rows_.end() ? std::string() : it->second;
}

std::string StringTable::Prompt(std::uint32_t id) const {
    const std::string text = Load(id);
    return text.substr(0, text.find('\n'));
}

std::string StringTable::ToolTip(std::uint32_t id) const {
    const std::string text = Load(id);
    const auto lf = text.find('\n');
    return lf == std::string::npos ? std::string() : text.substr(lf + 1);
}

void StringTable::Merge(const StringTable& other) {
    for (const auto& [id, text] : other.rows_) {
        rows_[id] = text;
    }
}

} // namespace velloran::ui

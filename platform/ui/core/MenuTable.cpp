#include "platform/ui/core/MenuTable.h"

#include <algorithm>

namespace velloran::ui {

std::string MenuItem::PlainText() const {
    const std::string label = text.substr(0, text.find('\t'));
    std::string plain;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '&') {
            // "&&" is a literal ampersand.
            if (i + 1 < label.size() && label[i + 1] == '&') {
                plain += '&';
                ++i;
            }
            continue;
        }
        plain += label[i];
    }
    return plain;
}

std::string MenuItem::ShortcutText() const {
    const auto tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

namespace {

const MenuItem* FindIn(const std::vector<MenuItem>& items, CommandId id) {
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Command && item.id == id) {
            return &item;
        }
        if (item.kind == MenuItem::Kind::Popup) {
            if (const MenuItem* found = FindIn(item.items, id)) {
                return found;
            }
        }
    }
    return nullptr;
}

bool RemoveIn(std::vector<MenuItem>& items, CommandId id) {
    bool removed = false;
    for (MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Popup) {
            removed = RemoveIn(item.items, id) || removed;
        }
    }
    const auto end = std::remove_if(items.begin(), items.end(), [id](const MenuItem& item) {
        return item.kind == MenuItem::Kind::Command && item.id == id;
    });
    removed = removed || end != items.end();
    items.erase(end, items.end());
    return removed;
}

void CollectIn(const std::vector<MenuItem>& items, std::vector<CommandId>& out) {
    for (const MenuItem& item : items) {
        if (item.kind == MenuItem::Kind::Command) {
            out.push_back(item.id);
        } else if (item.kind == MenuItem::Kind::Popup) {
            CollectIn(item.items, out);
        }
    }
}

} // namespace

const MenuItem* MenuTable::Find(CommandId id) const {
    return FindIn(popups_, id);
}

bool MenuTable::Remove(CommandId id) {
    return RemoveIn(popups_, id);
}

std::vector<CommandId> MenuTable::Commands() const {
    std::vector<CommandId> out;
    CollectIn(popups_, out);
    return out;
}

} // namespace velloran::ui

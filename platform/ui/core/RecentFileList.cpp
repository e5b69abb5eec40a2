#include "platform/ui/core/RecentFileList.h"

#include <algorithm>

namespace velloran::ui {

namespace {
std::string EntryName(int index) {
    return "File" + std::to_string(index + 1);
}

std::string FileNameOf(const std::string& path) {
    const auto slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}
} // namespace

RecentFileList::RecentFileList(int capacity) : capacity_(std::max(1, capacity)) {}

void RecentFileList::Add(const std::string& path) {
    if (path.empty()) {
        return;
    }
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
    entries_.insert(entries_.begin(), path);
    if (static_cast<int>(entries_.size()) > capacity_) {
        entries_.resize(capacity_);
    }
}

void RecentFileList::Remove(int index) {
    if (index >= 0 && index < static_cast<int>(entries_.size())) {
        entries_.erase(entries_.begin() + index);
    }
}

std::string RecentFileList::PathOf(CommandId id) const {
    if (id < kFirstCommand) {
        return {};
    }
    const auto index = static_cast<std::size_t>(id - kFirstCommand);
    return index < entries_.size() ? entries_[index] : std::string();
}

std::string RecentFileList::MenuText(int index) const {
    if (index < 0 || index >= static_cast<int>(entries_.size())) {
        return {};
    }
    std::string name = FileNameOf(entries_[index]);
    // A literal '&' in a file name must not become a mnemonic.
    std::string escaped;
    for (char c : name) {
        escaped += c;
        if (c == '&') {
            escaped += '&';
        }
    }
    return "&" + std::to_string(index + 1) + " " + escaped;
}

void RecentFileList::Load(const Profile& profile) {
    entries_.clear();
    for (int i = 0; i < capacity_; ++i) {
        const std::string path = profile.GetString(kSection, EntryName(i));
        if (!path.empty() && std::find(entries_.begin(), entries_.end(), path) == entries_.end()) {
            entries_.push_back(path);
        }
    }
}

void RecentFileList::Save(Profile& profile) const {
    for (int i = 0; i < capacity_; ++i) {
        if (i < static_cast<int>(entries_.size())) {
            profile.WriteString(kSection, EntryName(i), entries_[i]);
        } else {
            profile.Remove(kSection, EntryName(i));
        }
    }
}

} // namespace velloran::ui

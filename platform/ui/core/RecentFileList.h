#pragma once

#include "platform/ui/core/CommandUi.h"
#include "platform/ui/core/Profile.h"

#include <string>
#include <vector>

namespace velloran::ui {

// The recent-file list of an application: the newest first, no duplicates, at most Capacity
// entries, kept in the profile section "Recent File List" as "File1" ... "FileN".
class RecentFileList {
public:
    static constexpr CommandId kFirstCommand = 57616; // entry i is command 57616 + i
    static constexpr const char* kSection = "Recent File List";

    explicit RecentFileList(int capacity = 8);

    int Capacity() const { return capacity_; }
    const std::vector<std::string>& Entries() const { return entries_; }

    // Puts the path first (moving it when it is already listed); empty paths are ignored.
    void Add(const std::string& path);
    // Removes entry index; nothing when out of range.
    void Remove(int index);
    void Clear() { entries_.clear(); }

    // The entry of a recent-file command, empty when the command names no entry.
    std::string PathOf(CommandId id) const;
    // Menu text of entry index: "&1 name" with the file name (not the folder) of the path.
    std::string MenuText(int index) const;

    void Load(const Profile& profile);
    // Writes every slot: filled ones with their path, the rest removed.
    void Save(Profile& profile) const;

private:
    int capacity_;
    std::vector<std::string> entries_;
};

} // namespace velloran::ui

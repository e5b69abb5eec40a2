#pragma once

#include <string>

namespace velloran::update {

// The download folder is where the installer, run as root, takes its package from: it must
// be a folder that only this user can change. That is, a real folder owned by the user that
// neither the group nor others may write, below folders each owned by the user or by root
// and, where others may write them, sticky (as /tmp is), so no one else can swap a folder on
// the way for their own. Symbolic links on the way are followed and their targets checked.

// Creates what is missing of the folder (mode 0700) and checks it; false with `why` naming
// the folder and the fault.
bool MakePrivateFolder(const std::string& folder, std::string& why);

// Checks an existing folder, as MakePrivateFolder does; false with `why`.
bool IsPrivateFolder(const std::string& folder, std::string& why);

// A regular file (not a link) owned by the user in a private folder; false with `why`.
bool IsPrivateFile(const std::string& file, std::string& why);

} // namespace velloran::update

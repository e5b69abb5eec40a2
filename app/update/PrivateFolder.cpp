/*
 * Decides whether a path can be changed by nobody but the effective user and root, creating the
 * folder first if asked. MakePrivateFolder and IsPrivateFile both rest on IsPrivateFolder, which
 * checks the folder and then each level above it up to the root. The reason for a refusal goes to
 * `why`, which stays untouched on success.
 */
#include "app/update/PrivateFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace velloran::update {

namespace {

bool Fail(std::string& why, const std::string& text) {
    why = text;
    return false;
}

bool OthersMayWrite(const struct stat& st) {
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

} // namespace

bool IsPrivateFolder(const std::string& folder, std::string& why) {
    if (folder.empty() || folder[0] != '/') {
        return Fail(why, "no download folder (the user has no home folder)");
    }
    char resolved[PATH_MAX];
    // Links are resolved first, so the walk below climbs the real parents, not those spelled in
    // the given path.
    if (::realpath(folder.c_str(), resolved) == nullptr) {
        return Fail(why, folder + ": " + std::strerror(errno));
    }
    const std::filesystem::path real(resolved);
    struct stat st {};
    if (::lstat(resolved, &st) != 0 || !S_ISDIR(st.st_mode)) {
        return Fail(why, folder + ": not a folder");
    }
    if (st.st_uid != ::geteuid()) {
        return Fail(why, folder + ": owned by another user");
    }
    if (OthersMayWrite(st)) {
        return Fail(why, folder + ": other users may write in it");
    }
    // For /home/u/dl this checks /home/u, /home and /. The root is its own parent, so the loop
    // must end by the test at its bottom, after the root itself was checked.
    for (std::filesystem::path up = real.parent_path();; up = up.parent_path()) {
        struct stat above {};
        if (::lstat(up.c_str(), &above) != 0) {
            return Fail(why, up.string() + ": " + std::strerror(errno));
        }
        if (above.st_uid != ::geteuid() && above.st_uid != 0) {
            return Fail(why, up.string() + " (above " + folder + "): owned by another user");
        }
        // In a sticky folder others may add entries but not rename or remove this user's.
        if (OthersMayWrite(above) && (above.st_mode & S_ISVTX) == 0) {
            return Fail(why, up.string() + " (above " + folder + "): other users may write in it");
        }
        if (up == up.root_path()) {
            return true;
        }
    }
}

bool MakePrivateFolder(const std::string& folder, std::string& why) {
    if (folder.empty() || folder[0] != '/') {
        return Fail(why, "no download folder (the user has no home folder)");
    }
    // Each missing level is made by this user with no rights for anyone else.
    std::filesystem::path path;
    for (const auto& part : std::filesystem::path(folder)) {
        path /= part;
        // A level that exists is left as it is, whatever its mode; the check at the end judges it.
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            return Fail(why, path.string() + ": " + std::strerror(errno));
        }
    }
    return IsPrivateFolder(folder, why);
}

bool IsPrivateFile(const std::string& file, std::string& why) {
    if (!IsPrivateFolder(std::filesystem::path(file).parent_path().string(), why)) {
        return false;
    }
    // lstat looks at the entry itself, so a link fails the regular-file test even when its target
    // would pass.
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        return Fail(why, file + ": " + std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || OthersMayWrite(st)) {
        return Fail(why, file + ": not a file of this user's alone");
    }
    return true;
}

} // namespace velloran::update

#pragma once
// What every way of replacing a file owes, checked for a given one: the replaced file keeps
// its permission bits, and a full disk leaves the old file whole and nothing beside it.

#include "platform/file/AtomicFile.h"
#include "tests/platform/file/FileTestFolder.h"
#include "tests/platform/file/SmallDisk.h"

#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <string>
#include <sys/stat.h>

namespace velloran::testing {

using Replace =
    std::function<file::WriteResult(const std::filesystem::path& target, const std::string& bytes)>;

// A file of each mode, replaced under umask 022, has that mode still and the new bytes.
inline void expectPermissionsKept(const Replace& replace, std::initializer_list<mode_t> modes) {
    FileTestFolder dir;
    const auto target = dir / "registry.txt";
    const mode_t saved = ::umask(022);
    for (const mode_t mode : modes) {
        FileTestFolder::write(target, "old");
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        const file::WriteResult r = replace(target, "new bytes");
        ASSERT_TRUE(r.ok()) << r.what;
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
        EXPECT_EQ(FileTestFolder::read(target), "new bytes");
    }
    ::umask(saved);
}

// A 1 MiB replacement on a 64 KiB disk: 0 when it failed as a full disk, left the old file
// whole and nothing else in the folder; kNoSmallDisk when no small disk could be had.
inline int replaceOnAFullDisk(const Replace& replace) {
    FileTestFolder dir;
    std::filesystem::create_directories(dir / "disk");
    const auto target = dir / "disk" / "setup.tst";
    return onSmallDisk(dir / "disk", 64 * 1024, [&] {
        FileTestFolder::write(target, "old content");
        const file::WriteResult r = replace(target, std::string(1 << 20, 'n'));
        if (r.ok() || r.replaced || r.error != ENOSPC || r.cause != "the disk is full")
            return 3;
        if (FileTestFolder::read(target) != "old content")
            return 4;
        std::size_t entries = 0;
        for (const auto& e : std::filesystem::directory_iterator(dir / "disk")) {
            (void)e;
            ++entries;
        }
        return entries == 1 ? 0 : 5;
    });
}

} // namespace velloran::testing

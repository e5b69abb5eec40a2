/*
 * Checks how temporaries left by killed writers are recognised and cleared. A temporary's name
 * carries its writer's pid, so the cleanup can parse the pid, ask whether that process exists and
 * remove the file if it does not. Real child processes from TemporaryWriters.h supply one writer
 * that has ended and one that is still waiting.
 */
#include "platform/file/StaleTemporaries.h"

#include "platform/file/TemporaryName.h"
#include "tests/platform/file/FileTestFolder.h"
#include "tests/platform/file/TemporaryWriters.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

using namespace velloran::file;

namespace {

std::string nameOf(const std::filesystem::path& target, long pid, unsigned n) {
    return temporaryName(target, pid, n).filename().string();
}

} // namespace

TEST(TemporaryName, CarriesTheWritersPidAndNothingElseMatches) {
    const std::filesystem::path target = "/some/folder/registry.txt";
    EXPECT_EQ(temporaryName(target, 4711, 2), "/some/folder/registry.txt.tmp-4711-2");
    // The accepted rows reach up to 4294967295, the largest 32-bit unsigned counter. The refused
    // ones cover missing parts, leading zeros, a minus sign, trailing characters, a pid too large
    // for long and a target name that does not match from its first character.
    struct Case {
        const char* name;
        std::optional<long> pid;
    } cases[] = {
        {"registry.txt.tmp-4711-2", 4711},
        {"registry.txt.tmp-1-0", 1},
        {"registry.txt.tmp-4194304-4294967295", 4194304},
        {"registry.txt.tmp-", std::nullopt},
        {"registry.txt.tmp-4711", std::nullopt},
        {"registry.txt.tmp-4711-", std::nullopt},
        {"registry.txt.tmp-04711-2", std::nullopt},
        {"registry.txt.tmp--4711-2", std::nullopt},
        {"registry.txt.tmp-4711-2x", std::nullopt},
        {"registry.txt.tmp-4711-02", std::nullopt},
        {"registry.txt.tmp-99999999999999999999-0", std::nullopt},
        {"other.txt.tmp-4711-2", std::nullopt},
        {"registry.txt.lock", std::nullopt},
        {"registry.txt", std::nullopt},
        {"xregistry.txt.tmp-4711-2", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(temporaryWriter(target, c.name), c.pid) << c.name;
}

TEST(StaleTemporaries, OnlyThoseOfDeadWritersAreRemoved) {
    FileTestFolder dir;
    const auto target = dir / "registry.txt";
    FileTestFolder::write(target, "store");
    const pid_t dead = deadWriter(target);
    ASSERT_GT(dead, 0);
    // deadWriter has already reaped the child, so not even a zombie holds the pid.
    ASSERT_FALSE(processExists(dead));
    LiveWriter live(target);
    ASSERT_GT(live.pid(), 0);
    // A temporary of this process, and a dead writer's temporary of another file.
    FileTestFolder::write(temporaryName(target, ::getpid(), 9), "mine");
    const pid_t otherDead = deadWriter(dir / "other.txt");

    // Four temporaries exist, but just one is both this target's and a dead writer's. Those of the
    // live writer, of this process and of other.txt stay.
    EXPECT_EQ(removeStaleTemporaries(target), 1u);
    // The last number must match what the writer used: 3 in deadWriter, 0 in LiveWriter and 9 for
    // the file written above.
    std::vector<std::string> expected{nameOf(dir / "other.txt", otherDead, 3), "registry.txt",
                                      nameOf(target, ::getpid(), 9), nameOf(target, live.pid(), 0)};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected);

    // Once the live writer is gone, its temporary is stale too.
    const pid_t was = live.pid();
    // end() reaps the child and resets its pid to -1, so the pid had to be saved first.
    live.end();
    EXPECT_EQ(removeStaleTemporaries(target), 1u);
    expected.erase(std::find(expected.begin(), expected.end(), nameOf(target, was, 0)));
    EXPECT_EQ(dir.names(), expected);
    EXPECT_EQ(FileTestFolder::read(target), "store");
}

TEST(StaleTemporaries, ProcessExistsForLiveProcessesOnly) {
    EXPECT_TRUE(processExists(::getpid()));
    EXPECT_TRUE(processExists(1)) << "init exists, whoever may signal it";
    // To kill(), 0 and -1 mean groups of processes, not a single one, so they must not count as
    // existing pids.
    EXPECT_FALSE(processExists(0));
    EXPECT_FALSE(processExists(-1));
    // Cut down to a 32-bit pid_t, 1L << 40 would become 0; the value has to be refused at its full
    // width.
    EXPECT_FALSE(processExists(1L << 40));
}

TEST(StaleTemporaries, MissingFolderRemovesNothing) {
    FileTestFolder dir;
    EXPECT_EQ(removeStaleTemporaries(dir / "nowhere" / "registry.txt"), 0u);
}

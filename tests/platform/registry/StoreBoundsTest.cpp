#include "platform/registry/Store.h"
#include "platform/registry/StoreFormat.h"
#include "tests/platform/registry/StoreFiles.h"
#include "tests/platform/registry/TempDir.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velloran::registry;

namespace {

// "n\n\n..." `depth` names of `length` bytes each.
std::string deepPath(std::size_t depth, std::size_t length) {
    std::string path;
    for (std::size_t i = 0; i < depth; ++i) {
        if (i > 0)
            path += '\\';
        path += std::string(length, static_cast<char>('a' + i % 26));
    }
    return path;
}

std::string storeWithKey(const std::string& path) {
    return "VelloranStore 2\n[" + path + "]\n\"v\"=dword:00000001\nEnd keys=1 values=1\n";
}

// The peak resident memory, in kB, of a child that runs `body` (which answers 0 when sound),
// or -1 when the body failed.
template <class Body> long peakKilobytesOf(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(body());
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return usage.ru_maxrss;
}

} // namespace

TEST(StoreBounds, KeysAreAtMost512LevelsOf255Bytes) {
    struct Case {
        std::size_t depth, length;
        bool valid;
    } cases[] = {
        {512, 255, true}, {513, 1, false}, {1, 256, false}, {10000, 1, false}, {1, 255, true},
    };
    for (const auto& c : cases) {
        const std::string path = deepPath(c.depth, c.length);
        Hive hive;
        EXPECT_EQ(hive.set(path, "v", Value::ofDword(1)) == Status::Ok, c.valid)
            << c.depth << " x " << c.length;
        Hive read;
        std::string error;
        EXPECT_EQ(parseStore(storeWithKey(path), read, error) == Status::Ok, c.valid)
            << c.depth << " x " << c.length << ": " << error;
        if (!c.valid) {
            EXPECT_NE(error.find(c.depth > Hive::kMaxDepth ? "deeper than 512 levels"
                                                           : "longer than 255 bytes"),
                      std::string::npos)
                << error;
        }
    }
}

// The deepest, longest key a store may hold is written once, not once per level above it,
// and reads back whole.
TEST(StoreBounds, TheDeepestKeyIsWrittenInOneLineAndReadBack) {
    const std::string path = deepPath(Hive::kMaxDepth, Hive::kMaxNameLength);
    Hive hive;
    ASSERT_EQ(hive.set(path, "v", Value::ofString("x")), Status::Ok);
    const std::string text = formatStore(hive);
    EXPECT_LT(text.size(), path.size() + 200);
    Hive back;
    std::string error;
    ASSERT_EQ(parseStore(text, back, error), Status::Ok) << error;
    EXPECT_TRUE(back == hive);
    EXPECT_TRUE(back.keyExists(deepPath(Hive::kMaxDepth / 2, Hive::kMaxNameLength)));
    std::vector<std::string> below;
    ASSERT_EQ(back.subkeys(deepPath(Hive::kMaxDepth - 1, Hive::kMaxNameLength), below),
              Status::Ok);
    EXPECT_EQ(below.size(), 1u);
}

// Reading and writing cost memory in proportion to the file: the hostile store (one key
// 10,000 deep) and the deepest legal one (130 kB of key) each stay within some MB of what an
// empty store costs, where they once took hundreds of MB.
TEST(StoreBounds, DeepKeysCostMemoryInProportionToTheFile) {
    TempDir dir;
    const long empty = peakKilobytesOf([&] {
        Store store(dir.path() / "empty.txt");
        return store.setDword("K", "v", 1) == Status::Ok ? 0 : 1;
    });
    ASSERT_GT(empty, 0);
    struct Case {
        const char* what;
        std::string text;
    } cases[] = {
        {"10,000 levels", storeWithKey(deepPath(10000, 1))},
        {"512 levels of 255 bytes", storeWithKey(deepPath(512, 255))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto file = dir.path() / "registry.txt";
        spit(file, c.text);
        const long peak = peakKilobytesOf([&] {
            Store store(file);
            Hive hive;
            store.read(hive);
            // A registration on top, as velloran-regsvr makes one.
            return store.setString("Software\\Classes\\CLSID\\{1}", "", "x") == Status::Ok ? 0
                                                                                        : 1;
        });
        ASSERT_GT(peak, 0);
        // A store that keeps every parent's whole path needs the sum of the prefixes, over
        // 60 MB for the second case; the allowance covers a sanitizer build's own overhead.
        EXPECT_LT(peak - empty, 32 * 1024) << "kB above an empty store's run";
        EXPECT_LT(slurp(file).size(), c.text.size() + 200);
        std::filesystem::remove(file);
        for (const auto& name : namesIn(dir.path(), "registry.txt.corrupt-"))
            std::filesystem::remove(dir.path() / name);
    }
}

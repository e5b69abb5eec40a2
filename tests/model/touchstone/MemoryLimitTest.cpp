// The readers under a memory limit, in a child process whose address space is capped a few
// megabytes above what it already uses: a file whose text alone is larger than that but whose
// values are few is read, since only one line of the text is held at a time; a file whose
// values do not fit is refused as too large, not as a malformed file; a file without line ends
// (1 GiB of one line) is refused by its name after its first megabyte, the version's detection
// as well as both readers.

#include "model/touchstone/TS2Parser.h"
#include "model/touchstone/TSParser.h"
#include "model/touchstone/TSParserException.h"
#include "model/touchstone/TouchstoneLines.h"
#include "model/touchstone/TouchstoneVersion.h"
#include "platform/text/TextFile.h"
#include "tests/model/touchstone/TempFiles.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define VELLORAN_NO_MEMORY_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VELLORAN_NO_MEMORY_LIMIT 1
#endif
#endif

namespace {

using velloran::testing::TempFiles;

constexpr long kHeadroom = 16L << 20; // bytes the child may allocate beyond its start
constexpr long kFileSize = 40L << 20;

enum Outcome {
    kRead = 0,
    kTooLarge = 1,
    kOtherMessage = 2,
    kOtherError = 3,
    kNoLimit = 4,
    kLineTooLong = 5, // refused naming the file and the line's length
};

enum class Reader { kVersion1, kVersion2, kDetect };

// Runs the reader on `path` in a child under the limit; the child's exit status is the outcome.
int ReadUnderLimit(const std::filesystem::path& path, Reader reader) {
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            std::fclose(statm);
        }
        const rlimit limit{static_cast<rlim_t>(pages * sysconf(_SC_PAGESIZE) + kHeadroom),
                           RLIM_INFINITY};
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0)
            _exit(kNoLimit);
        int outcome = kRead;
        try {
            CSnPData set;
            if (reader == Reader::kVersion2)
                TS2Parser().Read(path, set);
            else if (reader == Reader::kVersion1)
                TSParser(2).Read(path, set);
            else
                DetectTouchstoneVersion(path);
        } catch (const velloran::text::FileError& e) {
            const std::string what = e.what();
            outcome = what.rfind(path.string() + ": line ", 0) == 0 &&
                              what.find(" is longer than 1048576 characters") != std::string::npos
                          ? kLineTooLong
                          : kOtherError;
        } catch (const TSParserException& e) {
            outcome = e.message == TSParserException::kTooLarge ? kTooLarge : kOtherMessage;
        } catch (...) {
            outcome = kOtherError;
        }
        _exit(outcome);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

class MemoryLimit : public TempFiles {
protected:
    void SetUp() override {
#ifdef VELLORAN_NO_MEMORY_LIMIT
        GTEST_SKIP() << "the sanitizers reserve more address space than any limit allows";
#endif
        TempFiles::SetUp();
    }
    // `head`, then `line` repeated to about kFileSize bytes, then `tail`.
    std::filesystem::path Make(const std::string& name, const std::string& head,
                               const std::string& line, const std::string& tail,
                               long long* repeats = nullptr) {
        const auto path = dir_ / name;
        std::ofstream out(path, std::ios::binary);
        out << head;
        std::string block;
        while (block.size() < (1u << 16))
            block += line;
        const long long perBlock = static_cast<long long>(block.size() / line.size());
        long long n = 0;
        for (long written = 0; written < kFileSize; written += static_cast<long>(block.size())) {
            out << block;
            n += perBlock;
        }
        out << tail;
        if (repeats)
            *repeats = n;
        return path;
    }
};

TEST_F(MemoryLimit, LongTextWithFewValuesIsReadALineAtATime) {
    const std::string comment = "! " + std::string(78, 'c') + "\n";
    const auto one = Make("comments.s2p", "# GHz S RI R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n", comment,
                          "2 0.1 0 0.9 0 0.9 0 0.1 0\n");
    EXPECT_EQ(ReadUnderLimit(one, Reader::kVersion1), kRead);
    const auto two = Make("comments.ts",
                          "[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 2\n"
                          "[Number of Frequencies] 1\n",
                          comment, "[Network Data]\n1 0.1 0 0.9 0 0.9 0 0.1 0\n[End]\n");
    EXPECT_EQ(ReadUnderLimit(two, Reader::kVersion2), kRead);
}

TEST_F(MemoryLimit, ValuesBeyondMemoryAreTooLarge) {
    // 26 bytes of text give 72 bytes of values (the frequency and four complex numbers).
    const auto one = Make("records.s2p", "# GHz S RI R 50\n", "1 .1 0 .9 0 .9 0 .1 0 \n", "");
    EXPECT_EQ(ReadUnderLimit(one, Reader::kVersion1), kTooLarge);
    long long records = 0;
    const std::string record = "1 .1 0 .9 0 .9 0 .1 0 \n";
    // The count is known only once the records are written: a 2.0 file puts it first, so the
    // records are written once to count them and then behind the header.
    Make("count.txt", "", record, "", &records);
    const auto two = Make("records.ts",
                          "[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 2\n"
                          "[Number of Frequencies] " +
                              std::to_string(records) + "\n[Network Data]\n",
                          record, "[End]\n");
    EXPECT_EQ(ReadUnderLimit(two, Reader::kVersion2), kTooLarge);
}

// 1 GiB without a line end, sparse on the disk: the line is refused by the file's name with
// some megabytes held at most, whichever reader meets it first; after a header the same. A line
// as long as the bound is still read.
TEST_F(MemoryLimit, ALineBeyondTheBoundIsRefusedByTheFilesName) {
    const auto sparse = [this](const std::string& name, const std::string& head) {
        const auto path = dir_ / name;
        std::ofstream(path, std::ios::binary) << head;
        std::filesystem::resize_file(path, std::uintmax_t{1} << 30);
        return path;
    };
    struct Case {
        const char* name;
        std::string head;
        Reader reader;
    } cases[] = {
        {"one line.s2p", "", Reader::kVersion1},
        {"one line.ts", "", Reader::kVersion2},
        {"one line to detect.s2p", "", Reader::kDetect},
        {"after a header.s2p", "# GHz S RI R 50\n1 0.1 0 0.9 0 0.9 0 0.1 0\n", Reader::kVersion1},
        {"after keywords.ts", "[Version] 2.0\n# GHz S RI R 50\n[Number of Ports] 2\n",
         Reader::kVersion2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = sparse(c.name, c.head);
        EXPECT_EQ(ReadUnderLimit(path, c.reader), kLineTooLong);
        std::filesystem::remove(path);
    }
    const std::string longest(TouchstoneLines::kLongestLine - 1, 'c');
    const auto kept = Write("longest line.s2p",
                            "!" + longest + "\n# GHz S RI R 50\n" + "1 0.1 0 0.9 0 0.9 0 0.1 0\n");
    EXPECT_EQ(ReadUnderLimit(kept, Reader::kVersion1), kRead);
    const auto over = Write("over the bound.s2p", "!" + longest + "cc\n# GHz S RI R 50\n" +
                                                      "1 0.1 0 0.9 0 0.9 0 0.1 0\n");
    EXPECT_EQ(ReadUnderLimit(over, Reader::kVersion1), kLineTooLong);
}

} // namespace

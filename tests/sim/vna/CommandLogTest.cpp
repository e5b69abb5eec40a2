/*
 * Checks a log bounded both by its number of entries and by the total bytes of their text. Short
 * texts of known length are added to a small log, and what it kept, in order, is compared with
 * what it counts as dropped. Clearing must reset the entries, the drop count and the byte total
 * together.
 */
#include "sim/vna/CommandLog.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using velloran::sim::CommandLog;
using velloran::sim::LogEntry;

namespace {

std::vector<std::string> texts(const CommandLog& log) {
    std::vector<std::string> out;
    for (const LogEntry& e : log.entries())
        out.push_back(e.text);
    return out;
}

TEST(CommandLog, KeepsTheNewestEntriesWithinItsCountAndTextBytes) {
    struct Case {
        const char* what;
        std::size_t maxEntries, maxTextBytes;
        std::vector<std::string> added;
        std::vector<std::string> kept;
        std::size_t dropped;
    };
    // With 10 bytes allowed, three texts of 4 make 12, so the oldest goes and 8 remain. A total
    // equal to the limit still fits. The newest entry stays even when it alone exceeds the limit.
    const Case cases[] = {
        {"within both", 4, 100, {"a", "b", "c"}, {"a", "b", "c"}, 0},
        {"past the count", 3, 100, {"a", "b", "c", "d", "e"}, {"c", "d", "e"}, 2},
        {"past the text bytes", 100, 10, {"aaaa", "bbbb", "cccc"}, {"bbbb", "cccc"}, 1},
        {"text bytes exactly full", 100, 8, {"aaaa", "bbbb"}, {"aaaa", "bbbb"}, 0},
        {"the newest is kept even alone too long",
         100,
         10,
         {"aa", "bb", std::string(20, 'z')},
         {std::string(20, 'z')},
         2},
        {"a long one gives way to later ones",
         100,
         10,
         {std::string(20, 'z'), "aa", "bb"},
         {"aa", "bb"},
         1},
    };
    for (const Case& c : cases) {
        CommandLog log(c.maxEntries, c.maxTextBytes);
        for (const std::string& t : c.added)
            log.add({{}, LogEntry::Kind::Message, 1, false, t});
        EXPECT_EQ(texts(log), c.kept) << c.what;
        // Each entry added is of kind Message, so messages() must give the same texts as
        // entries().
        EXPECT_EQ(log.messages(), c.kept) << c.what;
        EXPECT_EQ(log.dropped(), c.dropped) << c.what;
    }
}

TEST(CommandLog, ClearStartsAfreshAndForgetsTheCount) {
    // Three entries in a log of two drop one, so the count is not already 0 before clear().
    CommandLog log(2, 100);
    for (const char* t : {"a", "b", "c"})
        log.add({{}, LogEntry::Kind::Message, 1, false, t});
    log.clear();
    EXPECT_TRUE(log.entries().empty());
    EXPECT_EQ(log.dropped(), 0u);
    // The byte count starts afresh too: two entries of the full size fit again.
    CommandLog bytes(100, 8);
    bytes.add({{}, LogEntry::Kind::Message, 1, false, "aaaaaaaa"});
    bytes.clear();
    // Were the 8 cleared bytes still counted, adding these would push "bbbb" out.
    bytes.add({{}, LogEntry::Kind::Message, 1, false, "bbbb"});
    bytes.add({{}, LogEntry::Kind::Message, 1, false, "cccc"});
    EXPECT_EQ(texts(bytes), (std::vector<std::string>{"bbbb", "cccc"}));
    EXPECT_EQ(bytes.dropped(), 0u);
}

} // namespace

/*
 * Feeds a table of chunk sequences through a line framer with a limit of eight bytes and compares
 * the pieces it yields, and whether it still holds an unfinished message, with what each row
 * expects. The pieces pass through a helper that flattens them to strings, so a row's whole result
 * compares as one vector. A framer keeps state from one feed to the next, so each row starts with
 * a new one.
 */
#include "sim/vna/LineFramer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using velloran::sim::LineFramer;

namespace {

// The pieces as short texts: the message, or "<oversized>".
std::vector<std::string> feedAll(LineFramer& framer, const std::vector<std::string>& chunks) {
    std::vector<std::string> out;
    for (const std::string& chunk : chunks)
        for (const LineFramer::Piece& p : framer.feed(chunk))
            out.push_back(p.oversized ? "<oversized>" : p.text);
    return out;
}

TEST(LineFramer, CutsMessagesAtNewlinesAndRefusesLongerThanTheLimit) {
    struct Case {
        const char* what;
        std::vector<std::string> chunks;
        std::vector<std::string> pieces;
        bool holding;
    };
    const std::string eight = "12345678"; // the limit below
    const Case cases[] = {
        {"one message", {"*IDN?\n"}, {"*IDN?"}, false},
        {"several in one receive", {"a\nbb\n\nccc\n"}, {"a", "bb", "", "ccc"}, false},
        {"one across receives", {"*ID", "N", "?\n"}, {"*IDN?"}, false},
        {"an unfinished one is held", {"a\nb"}, {"a"}, true},
        {"exactly the limit", {eight + "\n"}, {eight}, false},
        {"the limit reached across receives", {"1234", "5678", "\n"}, {eight}, false},
        {"one past the limit", {eight + "9\nok\n"}, {"<oversized>", "ok"}, false},
        {"past the limit across receives, told once",
         {"123456", "789", std::string(100, 'x'), "\nok\n"},
         {"<oversized>", "ok"},
         false},
        {"dropped bytes are not held",
         {eight + "9" + std::string(50, 'y')},
         {"<oversized>"},
         false},
        {"two oversized in a row",
         {eight + "9\n" + eight + "9\n"},
         {"<oversized>", "<oversized>"},
         false},
        {"a newline ends the dropping", {eight + "9", "\n", "1234"}, {"<oversized>"}, true},
    };
    for (const Case& c : cases) {
        // The 8 must equal the length of `eight`: the rows build their inputs from it, so that
        // eight bytes and a newline pass whole and nine give one oversized piece.
        LineFramer framer(8);
        EXPECT_EQ(feedAll(framer, c.chunks), c.pieces) << c.what;
        EXPECT_EQ(framer.holding(), c.holding) << c.what;
    }
}

} // namespace

#include "platform/visa/BufferedReader.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>

using velloran::visa::BufferedReader;
using velloran::visa::Status;

namespace {

// What a transport receives, one piece per fill; the message ends after a piece marked so.
// With nothing left to receive a fill times out, as a silent peer does.
struct Peer {
    struct Piece {
        std::string bytes;
        bool end = false;
    };
    std::deque<Piece> pieces;
    int fills = 0;

    Status fill(BufferedReader& reader) {
        ++fills;
        if (pieces.empty())
            return Status::ErrorTimeout;
        const Piece p = pieces.front();
        pieces.pop_front();
        reader.append(std::as_bytes(std::span(p.bytes.data(), p.bytes.size())), p.end);
        return Status::Success;
    }
};

struct Read {
    Status status;
    std::string text;
    bool ended;
};

Read read(BufferedReader& reader, Peer& peer, std::size_t size, std::optional<char> term) {
    std::string buffer(size, '\0');
    std::size_t got = 0;
    bool ended = false;
    const Status s = reader.read(std::as_writable_bytes(std::span(buffer.data(), size)), got, ended,
                                 term, [&] { return peer.fill(reader); });
    return {s, buffer.substr(0, got), ended};
}

} // namespace

TEST(BufferedReader, StopsAtTheBufferTheTerminatorOrTheMessageEnd) {
    struct Case {
        const char* name;
        std::vector<Peer::Piece> pieces;
        std::size_t size;
        std::optional<char> term;
        std::vector<Read> reads; // in turn
    };
    const Case cases[] = {
        {"a reply split across receives",
         {{"+1.5E"}, {"+09"}, {"\n"}},
         100,
         '\n',
         {{Status::SuccessTermChar, "+1.5E+09\n", true}}},
        {"the terminator on the buffer's last byte",
         {{"abc\nxyz\n"}},
         4,
         '\n',
         {{Status::SuccessTermChar, "abc\n", true}, {Status::SuccessTermChar, "xyz\n", true}}},
        {"a block longer than the buffer, then the end of its message",
         {{"0123456789", true}},
         4,
         std::nullopt,
         {{Status::SuccessMaxCount, "0123", false},
          {Status::SuccessMaxCount, "4567", false},
          {Status::Success, "89", true}}},
        {"a block longer than the buffer from a peer that then falls silent",
         {{"0123456789"}},
         8,
         std::nullopt,
         {{Status::SuccessMaxCount, "01234567", false}, {Status::ErrorTimeout, "89", false}}},
        {"the message end wins over a terminator on the same byte",
         {{"ok"}, {"\n", true}},
         100,
         '\n',
         {{Status::Success, "ok\n", true}}},
        {"the message end wins over a full buffer",
         {{"four", true}},
         4,
         '\n',
         {{Status::Success, "four", true}}},
        {"an empty message that ends",
         {{"", true}, {"next\n"}},
         10,
         '\n',
         {{Status::Success, "", true}, {Status::SuccessTermChar, "next\n", true}}},
        {"a terminator inside a message that goes on",
         {{"a\nb"}, {"c", true}},
         10,
         '\n',
         {{Status::SuccessTermChar, "a\n", true}, {Status::Success, "bc", true}}},
        {"a terminator that is not asked for",
         {{"a\nb", true}},
         10,
         std::nullopt,
         {{Status::Success, "a\nb", true}}},
    };
    for (const Case& c : cases) {
        BufferedReader reader;
        Peer peer;
        peer.pieces.assign(c.pieces.begin(), c.pieces.end());
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            const Read r = read(reader, peer, c.size, c.term);
            EXPECT_EQ(r.status, c.reads[i].status) << c.name << ", read " << i;
            EXPECT_EQ(r.text, c.reads[i].text) << c.name << ", read " << i;
            EXPECT_EQ(r.ended, c.reads[i].ended) << c.name << ", read " << i;
        }
        EXPECT_EQ(reader.buffered(), 0u) << c.name;
    }
}

TEST(BufferedReader, ReadsWhatIsBufferedBeforeAskingForMore) {
    BufferedReader reader;
    Peer peer;
    peer.pieces = {{"one\ntwo\n"}};
    EXPECT_EQ(read(reader, peer, 100, '\n').text, "one\n");
    EXPECT_EQ(read(reader, peer, 100, '\n').text, "two\n");
    EXPECT_EQ(peer.fills, 1);
}

TEST(BufferedReader, ClearDropsTheRestAndTheMessageEnd) {
    BufferedReader reader;
    Peer peer;
    peer.pieces = {{"stale reply", true}, {"fresh\n"}};
    EXPECT_EQ(read(reader, peer, 3, std::nullopt).text, "sta");
    reader.clear();
    EXPECT_EQ(reader.buffered(), 0u);
    const Read r = read(reader, peer, 100, '\n');
    EXPECT_EQ(r.status, Status::SuccessTermChar);
    EXPECT_EQ(r.text, "fresh\n");
}

// Small reads of a reply that keeps arriving: every byte once, in order, however the
// delivered bytes are dropped behind the reads.
TEST(BufferedReader, ManySmallReadsKeepTheOrder) {
    BufferedReader reader;
    Peer peer;
    std::string sent;
    for (int i = 0; i < 400; ++i) {
        std::string piece;
        for (int k = 0; k < 1 + i % 7; ++k)
            piece += static_cast<char>('a' + (sent.size() + piece.size()) % 26);
        sent += piece;
        peer.pieces.push_back({piece, i == 399});
    }
    std::string received;
    for (;;) {
        const Read r = read(reader, peer, 3, std::nullopt);
        received += r.text;
        if (r.status != Status::SuccessMaxCount)
            break;
    }
    EXPECT_EQ(received, sent);
}

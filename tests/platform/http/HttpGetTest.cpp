/*
 * Checks HTTPS downloads against a real server on the loopback address. A test places content with
 * Serve, may spoil its delivery with Mark, fetches it through http::Get into a CountingSink or
 * through http::GetText into a string, and then compares outcome, status and bytes. The tests
 * share one server, and its files, marks and request log outlive the test that made them, so a new
 * test should use a path of its own.
 */
#include "platform/http/HttpGet.h"

#include "HttpsPeer.h"

#include <arpa/inet.h>
#include <chrono>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace http = velloran::http;
using velloran::testing::HttpsPeer;

namespace {

// The first call makes the certificates and starts the server, which is slow; later calls reuse
// it. It is stopped when the static object is destroyed at program exit.
HttpsPeer& Peer() {
    static HttpsPeer peer;
    return peer;
}

// A port on 127.0.0.1 where nothing listens.
int ClosedPort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, so the system picks a free one. getsockname then tells which, and
    // closing the socket leaves that port without a listener.
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    close(s);
    return ntohs(address.sin_port);
}

std::string Pattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // i * 7 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern: byte 0 is
        // 0, while byte 256 is (1792 + 1) & 0xFF = 1. A lost or repeated block therefore shows up
        // in the comparison.
        bytes[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    }
    return bytes;
}

// Records what a transfer delivers, so that a test can check the number of Begin calls, the
// announced length, the bytes and the largest single piece. Begin and Take accept whatever comes;
// stopping goes through KeepGoing.
class CountingSink : public http::Sink {
public:
    bool Begin(std::int64_t length) override {
        ++begins;
        contentLength = length;
        return true;
    }
    bool Take(std::string_view bytes) override {
        body.append(bytes);
        largestRead = std::max(largestRead, bytes.size());
        return true;
    }
    // With stopAfter at 0 the transfer is never stopped from here. Otherwise it asks to stop once
    // the body has reached that many bytes.
    bool KeepGoing() override { return stopAfter == 0 || body.size() < stopAfter; }

    int begins = 0;
    // Starting at -2 makes a length of 0 for an empty body distinguishable from Begin never having
    // been called.
    std::int64_t contentLength = -2;
    std::string body;
    std::size_t largestRead = 0;
    std::size_t stopAfter = 0;
};

http::Request Trusting(const std::string& url) {
    http::Request request;
    request.url = url;
    request.certificateFile = Peer().Authority().string();
    return request;
}

} // namespace

struct GetCase {
    const char* name;
    std::string url;
    std::string authority;
    http::Outcome outcome;
    // The HTTP status, or 0 where no answer was received. The cut-short row expects 200 together
    // with Transport, because the status line arrives before the body breaks off.
    long status;
};

TEST(HttpGet, OutcomesOfEachKindOfAnswer) {
    Peer().Serve("/page.html", "<a href=\"v2018\">v2018</a>");
    Peer().Serve("/cut.bin", Pattern(50000));
    Peer().Mark("/cut.bin", "truncate");
    const std::string ca = Peer().Authority().string();
    const GetCase cases[] = {
        {"200", Peer().Url("/page.html"), ca, http::Outcome::Ok, 200},
        {"404", Peer().Url("/missing.html"), ca, http::Outcome::Status, 404},
        {"untrusted certificate", Peer().Url("/page.html"), Peer().StrangerAuthority().string(),
         http::Outcome::Transport, 0},
        {"system authorities only", Peer().Url("/page.html"), "", http::Outcome::Transport, 0},
        {"nothing listens", "https://127.0.0.1:" + std::to_string(ClosedPort()) + "/page.html", ca,
         http::Outcome::Transport, 0},
        {"plain http", "http://" + Peer().HostPort() + "/page.html", ca, http::Outcome::BadUrl, 0},
        {"no URL at all", "not a url", ca, http::Outcome::BadUrl, 0},
        {"cut short", Peer().Url("/cut.bin"), ca, http::Outcome::Transport, 200},
    };
    for (const GetCase& c : cases) {
        SCOPED_TRACE(c.name);
        http::Request request;
        request.url = c.url;
        request.certificateFile = c.authority;
        // Old content must not survive a failed download, so the failing rows below expect an
        // empty string, not "stale".
        std::string text = "stale";
        const http::Result result = http::GetText(request, text);
        EXPECT_EQ(result.outcome, c.outcome) << result.what;
        EXPECT_EQ(result.status, c.status);
        if (c.outcome == http::Outcome::Ok) {
            EXPECT_EQ(text, "<a href=\"v2018\">v2018</a>");
        } else {
            EXPECT_EQ(text, "");
        }
    }
}

TEST(HttpGet, ABodyArrivesWholeInReadsOfAtMost2048Bytes) {
    const std::string bytes = Pattern(300000);
    Peer().Serve("/big.bin", bytes);
    CountingSink sink;
    const http::Result result = http::Get(Trusting(Peer().Url("/big.bin")), sink);
    ASSERT_TRUE(result.ok()) << result.what;
    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(sink.contentLength, 300000);
    EXPECT_EQ(sink.body.size(), bytes.size());
    EXPECT_TRUE(sink.body == bytes);
    EXPECT_LE(sink.largestRead, http::kReadSize);
    // Guards the upper bound above, which a sink that was handed nothing would also meet.
    EXPECT_GT(sink.largestRead, 0u);
}

TEST(HttpGet, AnEmptyBodyStillBeginsWithItsLength) {
    Peer().Serve("/empty.bin", "");
    CountingSink sink;
    ASSERT_TRUE(http::Get(Trusting(Peer().Url("/empty.bin")), sink).ok());
    EXPECT_EQ(sink.begins, 1);
    EXPECT_EQ(sink.contentLength, 0);
}

TEST(HttpGet, ANonOkAnswerNeverReachesTheSink) {
    CountingSink sink;
    const http::Result result = http::Get(Trusting(Peer().Url("/nowhere.bin")), sink);
    EXPECT_EQ(result.outcome, http::Outcome::Status);
    EXPECT_EQ(sink.begins, 0);
    EXPECT_EQ(sink.body, "");
}

TEST(HttpGet, TheSinkStopsATransferInTheMiddle) {
    Peer().Serve("/slow.bin", Pattern(200000));
    Peer().Mark("/slow.bin", "slow");
    CountingSink sink;
    sink.stopAfter = 10000;
    const http::Result result = http::Get(Trusting(Peer().Url("/slow.bin")), sink);
    EXPECT_EQ(result.outcome, http::Outcome::Stopped);
    // The body may pass 10000 by part of the last piece, since the limit is compared after bytes
    // have been appended. Staying under 200000 shows that the transfer ended early.
    EXPECT_GE(sink.body.size(), 10000u);
    EXPECT_LT(sink.body.size(), 200000u);
}

TEST(HttpGet, AsksForAFreshCopy) {
    Peer().Serve("/fresh.html", "x");
    std::string text;
    ASSERT_TRUE(http::GetText(Trusting(Peer().Url("/fresh.html")), text).ok());
    // The server logs a path followed by its Cache-Control value, so this finds the header as the
    // server received it.
    EXPECT_NE(Peer().Requests().find("/fresh.html no-cache"), std::string::npos)
        << Peer().Requests();
}

// A byte every half second passes the stall limit; the total limit ends it, whether the
// server drips or says nothing at all.
TEST(HttpGet, TheTotalTimeLimitEndsADripOrASilence) {
    Peer().Serve("/drip.bin", Pattern(100));
    Peer().Mark("/drip.bin", "drip");
    Peer().Serve("/mute.bin", Pattern(100));
    Peer().Mark("/mute.bin", "mute");
    for (const char* path : {"/drip.bin", "/mute.bin"}) {
        SCOPED_TRACE(path);
        CountingSink sink;
        http::Request request = Trusting(Peer().Url(path));
        request.totalTimeoutMilliseconds = 1500;
        const auto start = std::chrono::steady_clock::now();
        const http::Result result = http::Get(request, sink);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result.outcome, http::Outcome::Transport) << result.what;
        // The lower bound sits a little under the 1500 ms limit to allow for timer tolerance, and
        // the upper one leaves room for a slow machine. At a byte every half second, 100 bytes
        // would take about 50 seconds, so the body must be incomplete.
        EXPECT_GE(took, std::chrono::milliseconds(1400));
        EXPECT_LT(took, std::chrono::milliseconds(4000));
        EXPECT_LT(sink.body.size(), 100u);
    }
}

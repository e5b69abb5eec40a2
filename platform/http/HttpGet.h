#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velloran::http {

// Bytes handed to the sink per read, as the update's transfers count them.
inline constexpr std::size_t kReadSize = 2048;

struct Request {
    std::string url;             // https only; any other scheme fails as BadUrl
    std::string certificateFile; // PEM certificate authorities to trust; empty: the system's
    long connectTimeoutSeconds = 30;
    // A transfer that moves no byte for this long fails, so a stalled server never hangs it.
    long stallTimeoutSeconds = 60;
    // The whole transfer, connection included, fails after this long; 0: no such limit. A
    // server that drips a byte now and then passes the stall limit, not this one.
    long totalTimeoutMilliseconds = 0;
};

enum class Outcome {
    Ok,
    BadUrl,    // the URL cannot be split or names another scheme than https
    Transport, // no connection, name not found, certificate refused, cut short, stalled,
               // over the total time limit
    Status,    // the server answered, with another status than 200
    Stopped,   // the sink asked to stop
    Sink,      // the sink refused the body (a file that cannot be written)
};

struct Result {
    Outcome outcome = Outcome::Transport;
    long status = 0;  // the HTTP status code, 0 when none arrived
    std::string what; // the cause, for the log of a test or a message
    bool ok() const { return outcome == Outcome::Ok; }
};

// Receives a response body with status 200. Called on the thread that runs Get.
class Sink {
public:
    virtual ~Sink() = default;
    // Once, after the headers and before any body byte: the Content-Length, -1 when the
    // response has none. False refuses the body (Outcome::Sink).
    virtual bool Begin(std::int64_t contentLength) = 0;
    // One read of at most kReadSize bytes. False refuses it (Outcome::Sink).
    virtual bool Take(std::string_view bytes) = 0;
    // Asked between reads and while waiting for the server; false stops the transfer after
    // the read in progress (Outcome::Stopped).
    virtual bool KeepGoing() { return true; }
};

// GET for a fresh copy (no cache may answer), without following redirects, through the
// proxy the environment names (never for loopback addresses). The peer's certificate and
// host name are verified.
Result Get(const Request& request, Sink& sink);

// The whole body as text.
Result GetText(const Request& request, std::string& text);

} // namespace velloran::http

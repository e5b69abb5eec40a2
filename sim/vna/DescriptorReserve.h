#pragma once

#include <mutex>
#include <string_view>

namespace velloran::sim {

// Accepts connections with one descriptor held back for the moment the process runs out of
// them. A connection the server cannot take is then accepted on the reserve and closed at
// once, so it leaves the backlog: left there, it would keep the listening socket readable
// and the accept loop spinning. Every accept of the server goes through one reserve, so no
// accept takes the descriptor the reserve has just let go.
class DescriptorReserve {
public:
    DescriptorReserve();
    ~DescriptorReserve();
    DescriptorReserve(const DescriptorReserve&) = delete;
    DescriptorReserve& operator=(const DescriptorReserve&) = delete;

    enum class Outcome {
        Accepted,  // fd is the new connection
        Refused,   // out of descriptors: one waiting connection was told `farewell` and closed
        Nothing,   // no connection was waiting (or it went away first)
        Exhausted, // out of descriptors or memory, without the reserve: try again later
    };
    struct Result {
        Outcome outcome = Outcome::Nothing;
        int fd = -1;
    };

    // One connection from a non-blocking listening socket. `farewell` is sent to a refused
    // connection if it has room at once.
    Result accept(int listenFd, std::string_view farewell);

private:
    std::mutex mutex_;
    int fd_ = -1;
};

} // namespace velloran::sim

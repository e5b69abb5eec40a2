#pragma once

#include <chrono>
#include <string>

namespace velloran::sim {

// A fault the simulator injects into the messages that contain `match` (all messages when
// empty), for the next `times` of them (every one when negative).
struct Fault {
    enum class Kind {
        NoReply,        // the message is carried out, its response never sent
        LateReply,      // the response is held back for `delay` of real time
        WrongBlockSize, // a block response announces and carries `points` points
        ShortBlock,     // a block response loses its last `bytes` bytes (and its line end)
        QueueError,     // `errorCode`,`errorText` enters the error queue before the message
        DropConnection, // the connection is closed when the message arrives, unanswered
        ReplaceReply,   // the response becomes `reply` (terminator added), sent `copies` times
        Drip,           // the response is sent a byte at a time, `delay` of real time apart
        Flood,          // the response is followed by bytes without end and no message end
    };
    // A dripping or flooding response stops at a device clear or when its connection goes,
    // as an instrument's output does.

    Kind kind = Kind::NoReply;
    std::string match;
    int times = 1;
    std::chrono::milliseconds delay{0};
    int points = 0;
    std::size_t bytes = 0;
    int errorCode = 0;
    std::string errorText;
    std::string reply;
    int copies = 1;
};

} // namespace velloran::sim

#pragma once

#include "platform/visa/Attribute.h"
#include "platform/visa/Status.h"
#include "platform/visa/Transport.h"
#include "platform/visa/WaitInterrupt.h"

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velloran::visa {

// A message-based session on one instrument, opened by ResourceManager::open. Formatted I/O
// works on whole messages: a write is one message with END, a formatted read takes exactly
// one message (up to END, or up to '\n' on raw sockets) and never leaves half of it behind.
// Numbers are formatted and parsed in the "C" locale whatever the process locale is.
// The time-out bounds each call as a whole (a reply that drips or never ends fails at it),
// however many pieces the reply comes in. Not thread-safe: the caller serialises all calls.
class Session {
public:
    Session(std::unique_ptr<Transport> transport, std::string resource);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const std::string& resource() const { return resource_; }
    bool isOpen() const { return transport_ != nullptr; }
    void close(); // later calls fail with ErrorInvalidObject

    Status setAttribute(Attribute attribute, std::uint64_t value);
    Status getAttribute(Attribute attribute, std::uint64_t& value) const;
    Status setTimeout(Milliseconds timeout); // negative values are refused
    Milliseconds timeout() const { return timeout_; }
    // The check every wait of this session's calls asks (WaitInterrupt.h); empty: none.
    void setInterrupt(Interrupt check) { interrupt_ = std::move(check); }

    // Raw I/O. write sends all bytes as one message with END; `written` (optional) receives
    // the count sent. read returns up to data.size() bytes: SuccessMaxCount when the buffer
    // filled, Success at END, SuccessTermChar at the termination character (only when
    // TermCharEnabled), ErrorTimeout with `got` set to what arrived before.
    Status write(std::span<const std::byte> data, std::size_t* written = nullptr);
    Status read(std::span<std::byte> data, std::size_t& got);

    // Formatted write: printf conversions, "C" locale; the result is sent as one message.
    Status printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    Status vprintf(const char* format, std::va_list args);
    // Sends `text` unchanged as one message (no format interpretation).
    Status writeText(std::string_view text);

    // Formatted read of one whole message into `text`, without a trailing newline being
    // removed. At most `maxBytes` are kept; the rest of the message is read and dropped, all
    // within the one time-out. ErrorTimeout with `text` holding what came.
    Status readMessage(std::string& text, std::size_t maxBytes = 1u << 20);
    // Formatted read: reads one message, then converts it with scanf conversions in the "C"
    // locale. "%#t" alone takes (int* size, char* buffer): the whole message, cut to
    // *size - 1 characters and zero-terminated, *size set to the length stored. Arguments
    // that get no value are left as they were.
    Status scanf(const char* format, ...); // "%#t" is no C format: no compiler check

    // IEEE 488.2 definite-length block "#<d><n><n bytes>" and the message end after it (the
    // newline, or END). ErrorInvalidFormat, `data` empty, when the reply is no such block or
    // holds more than `maxBytes`: the block is then read off, so the next reply is in step.
    // ErrorTimeout (with what came) when fewer than n bytes arrive.
    Status readBlock(std::vector<std::byte>& data, std::size_t maxBytes);
    // Sends `prefix` (e.g. "CALC:DATA:SDAT "), the block of `data` and a newline as one message.
    Status writeBlock(std::string_view prefix, std::span<const std::byte> data);

    Status readStatusByte(std::uint16_t& status);
    // Looks, without waiting, for bytes the instrument sent that no read has taken, where a
    // read draws no reply of its own (newline-terminated links; elsewhere `unread` is false).
    // What is found is dropped. ErrorConnectionLost when the instrument has closed the link.
    Status checkUnread(bool& unread);
    Status clear();
    // Whether clear() ends a reply the instrument is still sending (Transport::clearEndsReply).
    bool clearEndsReply() const { return transport_ && transport_->clearEndsReply(); }
    Status controlRen(RenMode mode);
    InterfaceType interfaceType() const;

private:
    Status checkOpen() const;
    using Deadline = std::chrono::steady_clock::time_point;
    // What is left of the call's time-out; ErrorTimeout once it has passed.
    static Status left(Deadline deadline, Milliseconds& rest);
    Status readMessageBefore(std::string& text, std::size_t maxBytes, Deadline deadline);

    std::unique_ptr<Transport> transport_;
    std::string resource_;
    Milliseconds timeout_{2000};
    char termChar_ = '\n';
    bool termCharEnabled_ = false;
    InterfaceType interface_ = InterfaceType::Tcpip;
    Interrupt interrupt_;
};

} // namespace velloran::visa

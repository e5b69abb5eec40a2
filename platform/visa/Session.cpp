#include "platform/visa/Session.h"

#include "platform/visa/CLocale.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace velloran::visa {

Session::Session(std::unique_ptr<Transport> transport, std::string resource)
    : transport_(std::move(transport)), resource_(std::move(resource)) {
    if (transport_)
        interface_ = transport_->interfaceType();
}

Session::~Session() = default;

void Session::close() {
    transport_.reset();
}

Status Session::checkOpen() const {
    return transport_ ? Status::Success : Status::ErrorInvalidObject;
}

Status Session::left(Deadline deadline, Milliseconds& rest) {
    rest = std::chrono::ceil<Milliseconds>(deadline - std::chrono::steady_clock::now());
    return rest.count() > 0 ? Status::Success : Status::ErrorTimeout;
}

Status Session::setAttribute(Attribute attribute, std::uint64_t value) {
    if (const Status s = checkOpen(); failed(s))
        return s;
    switch (attribute) {
    case Attribute::TimeoutValue:
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()))
            return Status::ErrorAttributeState;
        timeout_ = Milliseconds(static_cast<std::int64_t>(value));
        return Status::Success;
    case Attribute::TermChar:
        if (value > 255)
            return Status::ErrorAttributeState;
        termChar_ = static_cast<char>(value);
        return Status::Success;
    case Attribute::TermCharEnabled:
        if (value > 1)
            return Status::ErrorAttributeState;
        termCharEnabled_ = value == 1;
        return Status::Success;
    case Attribute::InterfaceType:
        return Status::ErrorAttributeState; // read only
    }
    return Status::ErrorAttributeNotSupported;
}

Status Session::getAttribute(Attribute attribute, std::uint64_t& value) const {
    if (const Status s = checkOpen(); failed(s))
        return s;
    switch (attribute) {
    case Attribute::TimeoutValue:
        value = static_cast<std::uint64_t>(timeout_.count());
        break;
    case Attribute::TermChar:
        value = static_cast<unsigned char>(termChar_);
        break;
    case Attribute::TermCharEnabled:
        value = termCharEnabled_ ? 1 : 0;
        break;
    case Attribute::InterfaceType:
        value = static_cast<std::uint64_t>(interface_);
        break;
    default:
        return Status::ErrorAttributeNotSupported;
    }
    return Status::Success;
}

Status Session::setTimeout(Milliseconds timeout) {
    if (timeout.count() < 0)
        return Status::ErrorAttributeState;
    return setAttribute(Attribute::TimeoutValue, static_cast<std::uint64_t>(timeout.count()));
}

Status Session::write(std::span<const std::byte> data, std::size_t* written) {
    if (written)
        *written = 0;
    if (const Status s = checkOpen(); failed(s))
        return s;
    const ScopedInterrupt guard(&interrupt_);
    const Status s = transport_->write(data, true, timeout_);
    if (succeeded(s) && written)
        *written = data.size();
    return s;
}

Status Session::read(std::span<std::byte> data, std::size_t& got) {
    got = 0;
    if (const Status s = checkOpen(); failed(s))
        return s;
    bool ended = false;
    const auto term = termCharEnabled_ ? std::optional<char>(termChar_) : std::nullopt;
    const ScopedInterrupt guard(&interrupt_);
    return transport_->read(data, got, ended, term, timeout_);
}

Status Session::printf(const char* format, ...) {
    std::va_list args;
    va_start(args, format);
    const Status s = vprintf(format, args);
    va_end(args);
    return s;
}

Status Session::vprintf(const char* format, std::va_list args) {
    if (!format)
        return Status::ErrorInvalidFormat;
    return writeText(formatC(format, args));
}

Status Session::writeText(std::string_view text) {
    return write(std::as_bytes(std::span(text.data(), text.size())));
}

Status Session::readMessage(std::string& text, std::size_t maxBytes) {
    text.clear();
    if (const Status s = checkOpen(); failed(s))
        return s;
    const ScopedInterrupt guard(&interrupt_);
    return readMessageBefore(text, maxBytes, std::chrono::steady_clock::now() + timeout_);
}

Status Session::readMessageBefore(std::string& text, std::size_t maxBytes, Deadline deadline) {
    const auto term = transport_->newlineTerminated() ? std::optional<char>('\n') : std::nullopt;
    std::byte chunk[4096];
    for (;;) {
        Milliseconds rest{};
        if (const Status s = left(deadline, rest); failed(s))
            return s;
        std::size_t got = 0;
        bool ended = false;
        const Status s = transport_->read(chunk, got, ended, term, rest);
        const std::size_t keep = std::min(got, maxBytes - std::min(maxBytes, text.size()));
        text.append(reinterpret_cast<const char*>(chunk), keep);
        if (failed(s))
            return s;
        if (ended)
            return Status::Success;
    }
}

Status Session::scanf(const char* format, ...) {
    if (!format)
        return Status::ErrorInvalidFormat;
    std::string text;
    const Status s = readMessage(text);
    if (failed(s))
        return s;
    std::va_list args;
    va_start(args, format);
    Status result = Status::Success;
    if (std::strcmp(format, "%#t") == 0) {
        int* size = va_arg(args, int*);
        char* buffer = va_arg(args, char*);
        if (!size || !buffer || *size <= 0) {
            result = Status::ErrorInvalidFormat;
        } else {
            const std::size_t n = std::min(text.size(), static_cast<std::size_t>(*size - 1));
            std::memcpy(buffer, text.data(), n);
            buffer[n] = '\0';
            *size = static_cast<int>(n);
        }
    } else if (std::strstr(format, "%t") || std::strstr(format, "#t")) {
        result = Status::ErrorInvalidFormat; // unbounded or mixed forms: refused
    } else {
        scanC(text.c_str(), format, args);
    }
    va_end(args);
    return result;
}

Status Session::readBlock(std::vector<std::byte>& data, std::size_t maxBytes) {
    data.clear();
    if (const Status s = checkOpen(); failed(s))
        return s;
    const ScopedInterrupt guard(&interrupt_);
    // One time-out for the whole block, its header and its end.
    const Deadline deadline = std::chrono::steady_clock::now() + timeout_;
    bool ended = false; // the message ended with the last raw read
    const auto rawRead = [this, deadline, &ended](std::byte* p, std::size_t n, std::size_t& got) {
        got = 0;
        ended = false;
        Milliseconds rest{};
        if (const Status s = left(deadline, rest); failed(s))
            return s;
        return transport_->read({p, n}, got, ended, std::nullopt, rest);
    };
    // Drops what is left of the current message: a reply that is no block.
    const auto dropRest = [this, deadline] {
        std::string rest;
        readMessageBefore(rest, 0, deadline);
    };
    char head[2] = {};
    std::size_t got = 0;
    Status s = rawRead(reinterpret_cast<std::byte*>(head), 2, got);
    if (failed(s))
        return s;
    if (got < 2 || head[0] != '#' || head[1] < '1' || head[1] > '9') {
        if (got == 2 && !ended)
            dropRest();
        return Status::ErrorInvalidFormat;
    }
    const std::size_t digits = static_cast<std::size_t>(head[1] - '0');
    char length[9] = {};
    s = rawRead(reinterpret_cast<std::byte*>(length), digits, got);
    if (failed(s))
        return s;
    if (got < digits)
        return Status::ErrorInvalidFormat; // the message ended inside the length
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (length[i] < '0' || length[i] > '9') {
            if (!ended)
                dropRest();
            return Status::ErrorInvalidFormat;
        }
        bytes = bytes * 10 + static_cast<std::size_t>(length[i] - '0');
    }
    // Only what the caller can take is ever allocated; a longer block is read off in pieces.
    const bool fits = bytes <= maxBytes;
    std::vector<std::byte> buffer(std::min<std::size_t>(bytes, fits ? bytes : 65536));
    for (std::size_t done = 0; done < bytes;) {
        const std::size_t want = std::min(bytes - done, fits ? bytes - done : buffer.size());
        s = rawRead(buffer.data() + (fits ? done : 0), want, got);
        done += got;
        if (failed(s)) {
            if (fits) {
                buffer.resize(done);
                data = std::move(buffer);
            }
            return s;
        }
        if (got < want && done < bytes) {
            // The message ended before the block did.
            if (fits) {
                buffer.resize(done);
                data = std::move(buffer);
            }
            return Status::ErrorInvalidFormat;
        }
    }
    std::byte end{};
    Milliseconds rest{};
    if (!ended && succeeded(left(deadline, rest)))
        transport_->read({&end, 1}, got, ended, std::nullopt, rest); // the message end
    if (!fits)
        return Status::ErrorInvalidFormat;
    data = std::move(buffer);
    return Status::Success;
}

Status Session::writeBlock(std::string_view prefix, std::span<const std::byte> data) {
    const std::string count = std::to_string(data.size());
    std::string message(prefix);
    message += '#';
    message += std::to_string(count.size());
    message += count;
    message.append(reinterpret_cast<const char*>(data.data()), data.size());
    message += '\n';
    return writeText(message);
}

Status Session::readStatusByte(std::uint16_t& status) {
    if (const Status s = checkOpen(); failed(s))
        return s;
    std::uint8_t b = 0;
    const ScopedInterrupt guard(&interrupt_);
    const Status s = transport_->readStatusByte(b, timeout_);
    if (succeeded(s))
        status = b;
    return s;
}

Status Session::checkUnread(bool& unread) {
    unread = false;
    if (const Status s = checkOpen(); failed(s))
        return s;
    if (!transport_->newlineTerminated())
        return Status::Success;
    std::byte chunk[4096];
    for (;;) {
        std::size_t got = 0;
        bool ended = false;
        const Status s = transport_->read(chunk, got, ended, std::nullopt, Milliseconds(0));
        unread = unread || got > 0;
        if (s == Status::ErrorConnectionLost)
            return s;
        if (got < sizeof chunk)
            return Status::Success;
    }
}

Status Session::clear() {
    if (const Status s = checkOpen(); failed(s))
        return s;
    const ScopedInterrupt guard(&interrupt_);
    return transport_->clear(timeout_);
}

Status Session::controlRen(RenMode mode) {
    if (const Status s = checkOpen(); failed(s))
        return s;
    const ScopedInterrupt guard(&interrupt_);
    return transport_->controlRen(mode, timeout_);
}

InterfaceType Session::interfaceType() const {
    return interface_;
}

} // namespace velloran::visa

/*
 * Reassembles USBTMC messages from bulk-OUT bytes, hands each finished message to the personality
 * and sends its reply back in bulk-IN transfers. Incoming bytes gather in stream_, message data in
 * message_ until the end-of-message bit, and replies in output_ until a queued read request claims
 * them. Class requests on the control endpoint read and empty the same buffers, so mutex_ guards
 * them all. Where the analyzer is needed as well, its mutex is taken second; taking the two in the
 * opposite order elsewhere could deadlock.
 */
#include "sim/usbtmc/UsbtmcAnalyzer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace velloran::sim {

namespace {

// Bit 7 of an endpoint address marks the device-to-host direction.
constexpr std::uint8_t kBulkOut = 0x02, kBulkIn = 0x81, kInterrupt = 0x83;

std::uint32_t le32(const std::byte* p) {
    return std::to_integer<std::uint32_t>(p[0]) | std::to_integer<std::uint32_t>(p[1]) << 8 |
           std::to_integer<std::uint32_t>(p[2]) << 16 | std::to_integer<std::uint32_t>(p[3]) << 24;
}

// The second number is the USB transfer type, 2 for bulk and 3 for interrupt. The interrupt packet
// is 2 bytes because a status notification is a tag byte and the status byte.
std::vector<usb::EndpointSpec> endpoints(const UsbtmcAnalyzer::Identity& id) {
    std::vector<usb::EndpointSpec> e = {{kBulkOut, 2, id.bulkPacket, 0},
                                        {kBulkIn, 2, id.bulkPacket, 0}};
    if (id.interruptEndpoint)
        e.push_back({kInterrupt, 3, 2, 1});
    return e;
}

} // namespace

// id_ is declared before device_, so the descriptors can be built from it after the move. The
// handlers capture this, which is why the class cannot be copied.
UsbtmcAnalyzer::UsbtmcAnalyzer(kernel::Kernel& kernel, AnalyzerConfig config,
                               std::unique_ptr<Personality> personality, clock::Clock& clock,
                               Identity id)
    : id_(std::move(id)), analyzer_(std::move(config), clock), personality_(std::move(personality)),
      device_(kernel, usb::deviceDescriptor(id_.vendor, id_.product),
              usb::configurationDescriptor(endpoints(id_), 0xFE, 0x03, 0x01),
              {{1, usb::stringDescriptor("Simulated")},
               {2, usb::stringDescriptor("Analyzer")},
               {3, usb::stringDescriptor(id_.serial)}}) {
    device_.setOutHandler([this](std::uint8_t, std::span<const std::byte> d) { received(d); });
    device_.setControlHandler(
        [this](const usb::SetupPacket& s, std::span<const std::byte>) { return control(s); });
}

// The fixed parts take 29 characters, so a serial of up to 66 fits the buffer whole; snprintf cuts
// anything longer.
std::string UsbtmcAnalyzer::resource() const {
    char buf[96];
    std::snprintf(buf, sizeof buf, "USB0::0x%04X::0x%04X::%s::INSTR", id_.vendor, id_.product,
                  id_.serial.c_str());
    return buf;
}

std::vector<std::string> UsbtmcAnalyzer::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

std::vector<std::string> UsbtmcAnalyzer::controls() const {
    std::lock_guard lock(mutex_);
    return controls_;
}

// A call may bring part of a transfer or several at once; what is incomplete stays in stream_ for
// the next call.
void UsbtmcAnalyzer::received(std::span<const std::byte> data) {
    {
        std::lock_guard lock(mutex_);
        stream_.insert(stream_.end(), data.begin(), data.end());
        // Whole transfers only: header, data, padding to four bytes.
        while (stream_.size() >= 12) {
            const std::uint8_t id = std::to_integer<std::uint8_t>(stream_[0]);
            const std::uint32_t size = le32(stream_.data() + 4);
            // A read request is a bare 12-byte header whose size field is the most the host will
            // accept, so no data or padding follows it.
            if (id == 2) {
                requests_.push_back({std::to_integer<std::uint8_t>(stream_[1]), size});
                stream_.erase(stream_.begin(), stream_.begin() + 12);
                continue;
            }
            // Rounds the data up to a multiple of four: size 5 occupies 8 bytes, so the whole
            // transfer is 20.
            const std::size_t whole = 12 + ((static_cast<std::size_t>(size) + 3) & ~std::size_t{3});
            if (id != 1) {
                stream_.clear(); // not a message the device knows: dropped, as a halt would
                break;
            }
            if (stream_.size() < whole)
                break;
            // Takes size bytes and leaves the padding out; the erase below removes both.
            message_.append(reinterpret_cast<const char*>(stream_.data() + 12), size);
            const bool eom = (std::to_integer<std::uint8_t>(stream_[8]) & 1) != 0;
            stream_.erase(stream_.begin(), stream_.begin() + static_cast<long>(whole));
            // Without the end-of-message bit the text continues in a later transfer, so message_
            // keeps growing.
            if (!eom)
                continue;
            std::string text = std::move(message_);
            message_.clear();
            std::string logged = text;
            // The log loses one trailing newline, while the personality gets the text as it
            // arrived.
            if (!logged.empty() && logged.back() == '\n')
                logged.pop_back();
            messages_.push_back(logged);
            std::optional<std::string> reply;
            {
                std::lock_guard analyzerLock(analyzer_.mutex());
                reply = personality_->handle(text, analyzer_);
            }
            if (reply) {
                output_ += *reply;
                outputEnds_ = true;
            }
        }
    }
    // Runs after the lock above is released, because serveRequests() locks the same non-recursive
    // mutex.
    serveRequests();
}

void UsbtmcAnalyzer::serveRequests() {
    std::vector<std::vector<std::byte>> replies;
    {
        std::lock_guard lock(mutex_);
        // A request that comes before its reply stays queued and is looked at again after the next
        // bulk-OUT data.
        while (!requests_.empty() && !output_.empty()) {
            const Request r = requests_.front();
            requests_.erase(requests_.begin());
            // One request gets one transfer. With 250 bytes waiting and a limit of 100, three
            // requests get 100, 100 and 50, and just the last carries the end-of-message bit.
            const std::size_t n = std::min<std::size_t>(r.max, output_.size());
            const bool eom = n == output_.size() && outputEnds_;
            // The vector starts zeroed, so the reserved header bytes and the padding need no
            // further writes.
            std::vector<std::byte> t(12 + ((n + 3) & ~std::size_t{3}));
            t[0] = std::byte{2};
            t[1] = std::byte{r.tag};
            // The header repeats the tag inverted, as 0x01 and 0xFE, so the host can check it.
            t[2] = static_cast<std::byte>(~r.tag & 0xFF);
            for (int i = 0; i < 4; ++i)
                t[4 + i] = static_cast<std::byte>((n >> (8 * i)) & 0xFF);
            t[8] = eom ? std::byte{1} : std::byte{0};
            std::memcpy(t.data() + 12, output_.data(), n);
            output_.erase(0, n);
            if (output_.empty())
                outputEnds_ = false;
            replies.push_back(std::move(t));
        }
    }
    for (const auto& t : replies)
        device_.queueIn(kBulkIn, t, true);
}

// The first byte of a reply is the USBTMC status, 1 for success. An empty optional means the
// request is not one handled here.
std::optional<usb::Bytes> UsbtmcAnalyzer::control(const usb::SetupPacket& s) {
    std::lock_guard lock(mutex_);
    if (s.requestType == 0xA2 && s.request == 3) { // INITIATE_ABORT_BULK_IN
        // Drops the waiting requests along with the reply, so a later reply cannot go out under an
        // aborted tag.
        requests_.clear();
        output_.clear();
        outputEnds_ = false;
        controls_.push_back("abort in");
        return usb::Bytes{1, static_cast<std::uint8_t>(s.value)};
    }
    if (s.requestType == 0xA2 && s.request == 4) // CHECK_ABORT_BULK_IN_STATUS
        return usb::Bytes{1, 0, 0, 0, 0, 0, 0, 0};
    if (s.requestType != 0xA1)
        return std::nullopt;
    switch (s.request) {
    case 5: // INITIATE_CLEAR
        // Clears both directions, including a half-received message, before the personality resets
        // its own side.
        stream_.clear();
        message_.clear();
        output_.clear();
        outputEnds_ = false;
        requests_.clear();
        {
            std::lock_guard analyzerLock(analyzer_.mutex());
            personality_->deviceClear(analyzer_);
        }
        controls_.push_back("clear");
        return usb::Bytes{1};
    case 6: // CHECK_CLEAR_STATUS
        return usb::Bytes{1, 0};
    case 7: { // GET_CAPABILITIES: USB488 interface with REN control and the status byte
        usb::Bytes caps(24, 0);
        caps[0] = 1;
        caps[2] = 0x00;
        caps[3] = 0x01;
        caps[12] = 0x00;
        caps[13] = 0x02;
        caps[14] = 0x07;
        caps[15] = 0x0F;
        return caps;
    }
    case 128: { // READ_STATUS_BYTE
        std::uint8_t sb;
        {
            std::lock_guard analyzerLock(analyzer_.mutex());
            sb = personality_->statusByte(analyzer_);
        }
        const auto tag = static_cast<std::uint8_t>(s.value & 0x7F);
        // With an interrupt endpoint the status byte travels there and the control reply holds 0
        // in its place; tag 5 is sent as 0x85. Without one, the control reply carries the status
        // byte itself.
        if (id_.interruptEndpoint) {
            const std::byte packet[2] = {static_cast<std::byte>(0x80 | tag), std::byte{sb}};
            // Sent once the control transfer is done, as the device's next interrupt.
            device_.setDelay(kInterrupt, std::chrono::nanoseconds(1));
            device_.queuePacket(kInterrupt, packet);
            return usb::Bytes{1, tag, 0};
        }
        return usb::Bytes{1, tag, sb};
    }
    case 160: // REN_CONTROL
        controls_.push_back(s.value ? "ren on" : "ren off");
        return usb::Bytes{1};
    case 161: // GO_TO_LOCAL
        controls_.push_back("local");
        return usb::Bytes{1};
    case 162: // LOCAL_LOCKOUT
        controls_.push_back("lockout");
        return usb::Bytes{1};
    default:
        return std::nullopt;
    }
}

} // namespace velloran::sim

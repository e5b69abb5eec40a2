/*
 * Models a USB device in memory: it answers control requests from its descriptors or a handler,
 * fills IN transfers from queued packets and passes OUT data to a handler. Transfers that cannot
 * finish yet wait in their endpoint's `pending`, and pump() matches them with packets whenever one
 * of the two is added or a NAK or halt ends. mutex_ guards all this state. Finished transfers are
 * collected in a Completions list under the lock and run after it is released, so a callback may
 * call the device again.
 */
#include "platform/usb/SimulatedDevice.h"

#include <algorithm>
#include <cstring>

namespace velloran::usb {

using namespace kernel::usb;

SimulatedDevice::SimulatedDevice(kernel::Kernel& kernel, Bytes device, Bytes configuration,
                                 std::map<std::uint8_t, Bytes> strings)
    : kernel_(kernel), device_(std::move(device)), configuration_(std::move(configuration)),
      strings_(std::move(strings)) {
    // Byte 7 of a device descriptor is the packet size of endpoint 0; 64 stands in when the
    // descriptor is too short to have it.
    endpoints_[0].maxPacket = device_.size() > 7 ? device_[7] : 64;
    // Endpoints of the first interface, read leniently: a malformed descriptor is for the
    // driver to refuse, not for the device model to mend.
    std::size_t i = configuration_.empty() ? 0 : configuration_[0];
    bool inFirst = false;
    // Starting behind the configuration header, each step advances by the descriptor's own length.
    // A length below 2 ends the walk, as a length of 0 would never advance.
    while (i + 1 < configuration_.size() && configuration_[i] >= 2) {
        const std::uint8_t len = configuration_[i], type = configuration_[i + 1];
        if (type == 4) {
            // The next interface descriptor, be it another interface or an alternate setting of
            // the first, ends the part that is read.
            if (inFirst)
                break;
            inFirst = true;
        } else if (type == 5 && inFirst && i + 6 < configuration_.size()) {
            Endpoint& e = endpoints_[configuration_[i + 2]];
            e.in = (configuration_[i + 2] & 0x80) != 0;
            // Little-endian: the bytes 0x00, 0x02 give 512.
            e.maxPacket =
                static_cast<std::uint16_t>(configuration_[i + 4] | configuration_[i + 5] << 8);
        }
        i += len;
    }
}

SimulatedDevice::~SimulatedDevice() {
    // Transfers still in flight are ended: their owners may be waiting for them.
    Completions out;
    {
        std::lock_guard lock(mutex_);
        for (auto& [a, e] : endpoints_)
            for (Pending& p : e.pending)
                out.emplace_back(std::move(p.done), TransferResult{USBD_STATUS_DEVICE_GONE, p.got});
        endpoints_.clear();
    }
    run(out);
}

// The caller holds mutex_. Unlike endpoints_[address], a lookup here does not create an endpoint;
// the pointer stays valid as others are added, since map nodes do not move.
SimulatedDevice::Endpoint* SimulatedDevice::endpoint(std::uint8_t address) {
    const auto it = endpoints_.find(address);
    return it == endpoints_.end() ? nullptr : &it->second;
}
const SimulatedDevice::Endpoint* SimulatedDevice::endpoint(std::uint8_t address) const {
    const auto it = endpoints_.find(address);
    return it == endpoints_.end() ? nullptr : &it->second;
}

// Counts down the transfers until the one failTransfer() chose. With n = 2 the first call takes
// the count to 1 and passes, the second takes it to 0 and fails; after that nothing more fails
// until it is set again. The caller holds mutex_.
bool SimulatedDevice::takeFailure(UsbdStatus& status) {
    if (failCountdown_ <= 0)
        return false;
    if (--failCountdown_ != 0)
        return false;
    status = failStatus_;
    return true;
}

// Must be called without mutex_, because the callbacks may enter the device again.
void SimulatedDevice::run(Completions& out) {
    for (auto& [done, r] : out)
        if (done)
            done(r);
    out.clear();
}

// Ends a transfer at once through `out`, or after the endpoint's delay through the kernel's
// scheduler. Cancellations, stalls, unplugging and injected failures bypass it and so are not
// delayed.
void SimulatedDevice::finish(Endpoint& e, TransferDone done, TransferResult r, Completions& out) {
    if (e.delay > clock::Duration::zero()) {
        // The closure holds only the callback and the result, not this device, so it does not
        // depend on the device still existing when it runs.
        kernel_.schedule(e.delay, [done = std::move(done), r] { done(r); });
        return;
    }
    out.emplace_back(std::move(done), r);
}

// Two answers are separate here: `handled` false passes the request on to the control handler,
// while `handled` true with nullopt makes control() stall it, as for an unknown descriptor.
std::optional<Bytes> SimulatedDevice::standardRequest(const SetupPacket& s, bool& handled) {
    handled = true;
    if (s.requestType == 0x80 && s.request == 6) {
        // The high byte of the value is the descriptor type and the low byte its index: 0x0302
        // asks for string 2.
        const std::uint8_t type = static_cast<std::uint8_t>(s.value >> 8), index = s.value & 0xFF;
        if (type == 1)
            return device_;
        if (type == 2 && index == 0)
            return configuration_;
        if (type == 3) {
            if (index == 0)
                return languageDescriptor();
            const auto it = strings_.find(index);
            if (it != strings_.end())
                return it->second;
        }
        return std::nullopt;
    }
    if (s.requestType == 0x00 && s.request == 9) {
        selected_ = static_cast<std::uint8_t>(s.value);
        return Bytes{};
    }
    // Clears an endpoint's halt feature; the request's index carries the endpoint address.
    if (s.requestType == 0x02 && s.request == 1 && s.value == 0) {
        if (Endpoint* e = endpoint(static_cast<std::uint8_t>(s.index)))
            e->halted = false;
        return Bytes{};
    }
    // The mask 0x60 picks the request's type bits, zero for standard, so a status query to the
    // device, an interface or an endpoint gets the same two zero bytes.
    if ((s.requestType & 0x60) == 0 && s.request == 0)
        return Bytes{0, 0};
    handled = false;
    return std::nullopt;
}

void SimulatedDevice::control(TransferId id, const SetupPacket& setup, std::span<std::byte> data,
                              TransferDone done) {
    Completions out;
    {
        std::unique_lock lock(mutex_);
        // Logged before the checks, so refused and failed requests appear in controlLog() too.
        controlLog_.push_back(setup);
        Endpoint& e = endpoints_[0];
        UsbdStatus fail = 0;
        if (unplugged_) {
            out.emplace_back(std::move(done), TransferResult{USBD_STATUS_DEVICE_GONE, 0});
        } else if (takeFailure(fail)) {
            out.emplace_back(std::move(done), TransferResult{fail, 0});
        } else if (e.nak) {
            // Held without its setup packet, so it is not answered later: setNak() does not pump
            // endpoint 0 when the NAK ends.
            e.pending.push_back(Pending{id, data, 0, std::move(done)});
        } else {
            bool handled = false;
            std::optional<Bytes> reply = standardRequest(setup, handled);
            if (!handled && controlHandler_) {
                // The handler is copied and called without the lock, so it may queue packets or
                // change the device, even replace itself. `e` stays valid meanwhile because
                // inserting into a map moves no element.
                auto handler = controlHandler_;
                lock.unlock();
                reply = handler(setup, data);
                lock.lock();
            }
            // Without a reply the request is stalled.
            TransferResult r{USBD_STATUS_STALL_PID, 0};
            if (reply) {
                r.status = USBD_STATUS_SUCCESS;
                if (setup.requestType & 0x80) {
                    // A reply is cut to the room given: 18 bytes into a buffer of 8 gives actual 8
                    // and still succeeds.
                    r.actual = std::min(reply->size(), data.size());
                    if (r.actual)
                        std::memcpy(data.data(), reply->data(), r.actual);
                } else {
                    // For a host-to-device request the reply's bytes are ignored; its presence
                    // alone accepts all the data.
                    r.actual = data.size();
                }
            }
            finish(e, std::move(done), r, out);
        }
    }
    run(out);
}

// Moves queued packets into the oldest waiting transfer until transfers or packets run out, or the
// endpoint is NAKing or halted. The caller holds mutex_ and runs `out` afterwards.
void SimulatedDevice::pump(std::uint8_t address, Endpoint& e, Completions& out) {
    (void)address;
    while (!e.pending.empty() && !e.nak && !e.halted && !e.packets.empty()) {
        Pending& p = e.pending.front();
        const Bytes& packet = e.packets.front();
        const std::size_t room = p.data.size() - p.got;
        // A packet is not split across transfers. With 64-byte packets, a 100-byte transfer takes
        // the first and has room for 36; the second is dropped and the transfer ends as an overrun
        // with 64 bytes.
        if (packet.size() > room) {
            e.packets.pop_front();
            // Moved out before pop_front, which destroys the element `p` refers to.
            Pending done = std::move(p);
            e.pending.pop_front();
            finish(e, std::move(done.done), {USBD_STATUS_DATA_OVERRUN, done.got}, out);
            continue;
        }
        if (!packet.empty())
            std::memcpy(p.data.data() + p.got, packet.data(), packet.size());
        p.got += packet.size();
        // Worked out before the packet is popped, since `packet` refers into the queue. A packet
        // below maxPacket ends the transfer early: 64, 64 and 10 bytes finish a 512-byte transfer
        // with 138.
        const bool shortPacket = packet.size() < e.maxPacket;
        e.packets.pop_front();
        // A transfer filled exactly ends without a short packet. If an empty packet follows in the
        // queue, it ends the next transfer with 0 bytes.
        if (shortPacket || p.got == p.data.size()) {
            Pending done = std::move(p);
            e.pending.pop_front();
            finish(e, std::move(done.done), {USBD_STATUS_SUCCESS, done.got}, out);
        }
    }
}

void SimulatedDevice::transfer(TransferId id, std::uint8_t address, std::span<std::byte> data,
                               TransferDone done) {
    Completions out;
    OutHandler handler;
    std::vector<std::byte> sent;
    {
        std::lock_guard lock(mutex_);
        Endpoint* e = endpoint(address);
        UsbdStatus fail = 0;
        if (unplugged_) {
            out.emplace_back(std::move(done), TransferResult{USBD_STATUS_DEVICE_GONE, 0});
        } else if (!e || address == 0 || selected_ == 0) {
            out.emplace_back(std::move(done), TransferResult{USBD_STATUS_INVALID_PARAMETER, 0});
        } else if (e->lengths.push_back(data.size()); takeFailure(fail)) {
            out.emplace_back(std::move(done), TransferResult{fail, 0});
        } else if (e->halted) {
            out.emplace_back(std::move(done), TransferResult{USBD_STATUS_STALL_PID, 0});
        } else if (e->in || e->nak) {
            // An IN transfer is queued behind earlier ones even if packets are waiting, which
            // keeps completions in order; pump() may finish it right away.
            e->pending.push_back(Pending{id, data, 0, std::move(done)});
            pump(address, *e, out);
        } else {
            handler = outHandler_;
            // Copied because the handler runs after the lock is released, and it does not then
            // depend on the caller's buffer.
            sent.assign(data.begin(), data.end());
            finish(*e, std::move(done), {USBD_STATUS_SUCCESS, data.size()}, out);
        }
    }
    // The device takes the data before the host sees the transfer finished.
    if (handler)
        handler(address, sent);
    run(out);
}

// Ends a waiting transfer and reports the bytes it had already received. An id that is not waiting
// has no effect, including one whose completion finish() has already scheduled.
void SimulatedDevice::cancel(TransferId id) {
    Completions out;
    {
        std::lock_guard lock(mutex_);
        for (auto& [a, e] : endpoints_) {
            auto it = std::find_if(e.pending.begin(), e.pending.end(),
                                   [&](const Pending& p) { return p.id == id; });
            if (it != e.pending.end()) {
                out.emplace_back(std::move(it->done),
                                 TransferResult{USBD_STATUS_CANCELED, it->got});
                e.pending.erase(it);
                break;
            }
        }
    }
    run(out);
}

UsbdStatus SimulatedDevice::setConfiguration(std::uint8_t value) {
    std::lock_guard lock(mutex_);
    if (unplugged_)
        return USBD_STATUS_DEVICE_GONE;
    // A stored status of 0 means no refusal. Value 0, which deselects the configuration, is not
    // refused.
    if (value != 0 && refuseConfiguration_)
        return refuseConfiguration_;
    // Byte 5 of the configuration descriptor is its configuration value, the only nonzero one
    // accepted.
    if (value != 0 && (configuration_.size() < 6 || configuration_[5] != value))
        return USBD_STATUS_STALL_PID;
    selected_ = value;
    return USBD_STATUS_SUCCESS;
}

UsbdStatus SimulatedDevice::clearHalt(std::uint8_t address) {
    Completions out;
    {
        std::lock_guard lock(mutex_);
        if (unplugged_)
            return USBD_STATUS_DEVICE_GONE;
        Endpoint* e = endpoint(address);
        if (!e)
            return USBD_STATUS_INVALID_PARAMETER;
        // Packets queued during the halt were kept, so they can now go to waiting transfers.
        e->halted = false;
        pump(address, *e, out);
    }
    run(out);
    return USBD_STATUS_SUCCESS;
}

void SimulatedDevice::queueIn(std::uint8_t address, std::span<const std::byte> bytes,
                              bool zeroLengthEnd) {
    Completions out;
    {
        std::lock_guard lock(mutex_);
        // Creates the endpoint if the descriptors named none at this address.
        Endpoint& e = endpoints_[address];
        const std::size_t size = e.maxPacket ? e.maxPacket : 64;
        // Splits the bytes as the wire would: 150 bytes at a packet size of 64 become 64, 64 and
        // 22.
        for (std::size_t i = 0; i < bytes.size(); i += size) {
            const auto part = bytes.subspan(i, std::min(size, bytes.size() - i));
            Bytes p(part.size());
            std::memcpy(p.data(), part.data(), part.size());
            e.packets.push_back(std::move(p));
        }
        // Data that fills its last packet exactly has no short packet to mark its end, so 128
        // bytes get an empty third one. No bytes at all give a single empty packet.
        if (zeroLengthEnd && bytes.size() % size == 0)
            e.packets.emplace_back();
        pump(address, e, out);
    }
    run(out);
}

// Returns the number of bytes dropped, not packets. Bytes already copied into a waiting transfer
// stay there.
std::size_t SimulatedDevice::dropQueued(std::uint8_t address) {
    std::lock_guard lock(mutex_);
    Endpoint* e = endpoint(address);
    if (!e)
        return 0;
    std::size_t n = 0;
    for (const Bytes& packet : e->packets)
        n += packet.size();
    e->packets.clear();
    return n;
}

// Queues the packet whole, whatever its size, where queueIn() would split it. An empty one ends a
// waiting transfer as a short packet.
void SimulatedDevice::queuePacket(std::uint8_t address, std::span<const std::byte> packet) {
    Completions out;
    {
        std::lock_guard lock(mutex_);
        Endpoint& e = endpoints_[address];
        Bytes p(packet.size());
        if (!packet.empty())
            std::memcpy(p.data(), packet.data(), packet.size());
        e.packets.push_back(std::move(p));
        pump(address, e, out);
    }
    run(out);
}

void SimulatedDevice::setNak(std::uint8_t address, bool nak) {
    Completions out;
    {
        std::lock_guard lock(mutex_);
        Endpoint& e = endpoints_[address];
        e.nak = nak;
        // Endpoint 0 is left out because what waits there are control requests, which packets do
        // not answer.
        if (!nak && address != 0)
            pump(address, e, out);
    }
    run(out);
}

// Halts the endpoint and ends its waiting transfers with the bytes they had. Queued packets are
// kept for after the halt; later transfers stall until it is cleared.
void SimulatedDevice::stall(std::uint8_t address) {
    Completions out;
    {
        std::lock_guard lock(mutex_);
        Endpoint& e = endpoints_[address];
        e.halted = true;
        for (Pending& p : e.pending)
            out.emplace_back(std::move(p.done), TransferResult{USBD_STATUS_STALL_PID, p.got});
        e.pending.clear();
    }
    run(out);
}

void SimulatedDevice::refuseConfiguration(UsbdStatus status) {
    std::lock_guard lock(mutex_);
    // Status 0 lifts the refusal.
    refuseConfiguration_ = status;
}

void SimulatedDevice::setDelay(std::uint8_t address, clock::Duration delay) {
    std::lock_guard lock(mutex_);
    // Applies to transfers that finish from now on; completions already scheduled keep their time.
    endpoints_[address].delay = delay;
}

// Makes the nth transfer from now fail, counting control and other transfers on all endpoints
// together. Zero or less switches it off.
void SimulatedDevice::failTransfer(int n, UsbdStatus status) {
    std::lock_guard lock(mutex_);
    failCountdown_ = n;
    failStatus_ = status;
}

void SimulatedDevice::unplug() {
    Completions out;
    std::vector<std::function<void()>> notices;
    {
        std::lock_guard lock(mutex_);
        // Only the first call acts, so the notices run once.
        if (unplugged_)
            return;
        unplugged_ = true;
        for (auto& [a, e] : endpoints_) {
            for (Pending& p : e.pending)
                out.emplace_back(std::move(p.done), TransferResult{USBD_STATUS_DEVICE_GONE, p.got});
            e.pending.clear();
        }
        // Copied so that they run without the lock, and after the ended transfers have been
        // reported.
        notices = unplugNotices_;
    }
    run(out);
    for (auto& n : notices)
        n();
}

// Must be registered before unplug(), which takes its copy of the notices only once.
void SimulatedDevice::onUnplug(std::function<void()> notice) {
    std::lock_guard lock(mutex_);
    unplugNotices_.push_back(std::move(notice));
}

// A transfer takes its own copy of the handler, so a replacement counts from the next transfer on.
void SimulatedDevice::setOutHandler(OutHandler handler) {
    std::lock_guard lock(mutex_);
    outHandler_ = std::move(handler);
}

// Receives the requests standardRequest() does not handle. It returns the reply, or nullopt to
// stall the request.
void SimulatedDevice::setControlHandler(ControlHandler handler) {
    std::lock_guard lock(mutex_);
    controlHandler_ = std::move(handler);
}

std::vector<SetupPacket> SimulatedDevice::controlLog() const {
    std::lock_guard lock(mutex_);
    return controlLog_;
}

std::vector<std::size_t> SimulatedDevice::transferLengths(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    const Endpoint* e = endpoint(address);
    // An unknown endpoint gives an empty list, just as the queries below give 0 or false for one.
    return e ? e->lengths : std::vector<std::size_t>{};
}

std::size_t SimulatedDevice::pending(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    const Endpoint* e = endpoint(address);
    return e ? e->pending.size() : 0;
}

std::size_t SimulatedDevice::queuedPackets(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    const Endpoint* e = endpoint(address);
    return e ? e->packets.size() : 0;
}

std::uint8_t SimulatedDevice::configuration() const {
    std::lock_guard lock(mutex_);
    // Zero means that no configuration is selected.
    return selected_;
}

bool SimulatedDevice::halted(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    const Endpoint* e = endpoint(address);
    return e && e->halted;
}

std::uint16_t SimulatedDevice::maxPacket(std::uint8_t address) const {
    std::lock_guard lock(mutex_);
    const Endpoint* e = endpoint(address);
    return e ? e->maxPacket : 0;
}

} // namespace velloran::usb

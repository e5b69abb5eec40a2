/*
 * Speaks USBTMC through a kernel driver's file: class requests go out as device controls, messages
 * as bulk transfers. Opening matches the device by its descriptors and takes from its
 * configuration the endpoints that later calls depend on. A read requests one part of a message at
 * a time and serves callers from the stored remainder, so a part can outlast the call that fetched
 * it. Reads and writes draw their tags from one counter, and the tag of the latest input request
 * is kept so that an abort can name it. When an input transfer is given up, the device's reply is
 * aborted and the stored input dropped before the caller gets control back.
 */
#include "platform/visa/UsbTransport.h"

#include "platform/visa/UsbtmcHeader.h"
#include "platform/visa/WaitInterrupt.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>

namespace velloran::visa {

namespace {

// The driver's interface class and device-control codes (its user-mode contract).
constexpr const char* kUsbtmcInterface = "{A9FDBB24-128A-11D5-9961-00108335E361}";
constexpr std::uint32_t kCancelIo = 0x80002004;
constexpr std::uint32_t kWaitInterrupt = 0x80002008;
constexpr std::uint32_t kResetPipe = 0x8000201C;
constexpr std::uint32_t kSendRequest = 0x80002080;
constexpr std::uint32_t kPipeBulkIn = 2, kPipeBulkOut = 3;

// USBTMC and USB488 class requests.
constexpr std::uint8_t kInitiateAbortBulkIn = 3, kCheckAbortBulkInStatus = 4;
constexpr std::uint8_t kInitiateClear = 5, kCheckClearStatus = 6;
constexpr std::uint8_t kReadStatusByte = 128, kRenControl = 160, kGoToLocal = 161,
                       kLocalLockout = 162;
constexpr std::uint8_t kStatusSuccess = 1, kStatusPending = 2;

// Largest message part asked for in one REQUEST_DEV_DEP_MSG_IN.
constexpr std::uint32_t kMaxIn = 1u << 20;

// Shared by the whole process and not owned here. While it is null, open finds no resource.
std::atomic<kernel::Kernel*> installed{nullptr};

std::vector<std::byte> requestBlock(std::uint8_t type, std::uint8_t request, std::uint16_t value,
                                    std::uint16_t index, std::uint16_t length,
                                    const void* data = nullptr) {
    // The first eight bytes are a USB setup packet with its 16-bit fields low byte first: a value
    // of 0x0302 gives b[2] = 0x02 and b[3] = 0x03. The data pointer follows at offset 8, and the
    // bytes after it stay zero.
    std::vector<std::byte> b(24);
    b[0] = std::byte{type};
    b[1] = std::byte{request};
    b[2] = static_cast<std::byte>(value & 0xFF);
    b[3] = static_cast<std::byte>(value >> 8);
    b[4] = static_cast<std::byte>(index & 0xFF);
    b[5] = static_cast<std::byte>(index >> 8);
    b[6] = static_cast<std::byte>(length & 0xFF);
    b[7] = static_cast<std::byte>(length >> 8);
    const auto p = reinterpret_cast<std::uintptr_t>(data);
    std::memcpy(b.data() + 8, &p, sizeof p);
    return b;
}

// A standard descriptor read through the driver; empty on failure.
std::vector<std::byte> descriptor(kernel::UserFile& f, std::uint8_t type, std::uint8_t index,
                                  std::uint16_t language, std::uint16_t length) {
    std::vector<std::byte> out(length);
    // This is the standard GET_DESCRIPTOR request, with the type in the high byte of the value:
    // type 3, index 2 gives 0x0302.
    const auto r = f.control(
        kSendRequest,
        requestBlock(0x80, 6, static_cast<std::uint16_t>(type << 8 | index), language, length),
        out);
    if (!kernel::ntSuccess(r.status))
        return {};
    // A device may return less than was asked for, so callers have to look at the size.
    out.resize(static_cast<std::size_t>(r.information));
    return out;
}

// Reading past the end gives 0, so a short or missing descriptor can be parsed without a bounds
// check at each field.
std::uint8_t u8(const std::vector<std::byte>& b, std::size_t i) {
    return i < b.size() ? std::to_integer<std::uint8_t>(b[i]) : 0;
}

std::string serialOf(kernel::UserFile& f, std::uint8_t index) {
    // Index 0 is how a device says that it has no serial number string.
    if (index == 0)
        return {};
    const auto d = descriptor(f, 3, index, 0x0409, 255);
    std::string s;
    // Two bytes of length and type come before UTF-16 characters, of which the low byte is kept. A
    // descriptor of 8 bytes gives the characters at 2, 4 and 6. The loop stops at the stated
    // length or at the bytes received, whichever is smaller.
    for (std::size_t i = 2; i + 1 < std::min<std::size_t>(d.size(), u8(d, 0)); i += 2)
        s.push_back(static_cast<char>(u8(d, i)));
    return s;
}

bool sameText(const std::string& a, const std::string& b) {
    // The casts matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

enum class Wait { Done, Timeout, Interrupted };

// Waits for `op` in slices, so that the thread's interrupt check is asked while it waits, on
// the kernel's clock.
Wait waitFor(kernel::Kernel& kernel, kernel::Operation& op, Milliseconds timeout) {
    const clock::Duration start = kernel.now();
    const clock::Duration deadline = start + std::chrono::duration_cast<clock::Duration>(timeout);
    for (;;) {
        const clock::Duration left = deadline - kernel.now();
        const clock::Duration slice = std::min<clock::Duration>(left, kInterruptSlice);
        // The remainder can be negative by now, so it is raised to zero. The operation is thus
        // asked at least once, even with a time-out of zero.
        if (op.wait(std::max(slice, clock::Duration::zero())))
            return Wait::Done;
        if (interrupted(std::chrono::duration_cast<Milliseconds>(kernel.now() - start)))
            return Wait::Interrupted;
        if (kernel.now() >= deadline)
            return Wait::Timeout;
    }
}

} // namespace

void UsbTransport::useKernel(kernel::Kernel* kernel) {
    installed.store(kernel);
}

UsbTransport::UsbTransport(kernel::Kernel& kernel, std::unique_ptr<kernel::UserFile> file)
    : kernel_(kernel), file_(std::move(file)) {}

Status UsbTransport::open(const ResourceName& name, Milliseconds, std::unique_ptr<Transport>& out) {
    // A failed open leaves the caller with an empty pointer, not an earlier transport.
    out.reset();
    kernel::Kernel* k = installed.load();
    if (!k)
        return Status::ErrorResourceNotFound;
    for (const std::string& link : k->interfaces().enabled(kUsbtmcInterface)) {
        std::unique_ptr<kernel::UserFile> f;
        // An interface that cannot be opened is passed over, so that one busy device does not hide
        // the others.
        if (!kernel::ntSuccess(kernel::UserFile::open(*k, link, f)))
            continue;
        const auto dev = descriptor(*f, 1, 0, 0, 18);
        if (dev.size() < 18)
            continue;
        // Both numbers are stored low byte first: 0x34 then 0x12 gives 0x1234. Byte 16, used
        // below, is the index of the serial number string.
        const auto vendor = static_cast<std::uint16_t>(u8(dev, 8) | u8(dev, 9) << 8);
        const auto product = static_cast<std::uint16_t>(u8(dev, 10) | u8(dev, 11) << 8);
        if (vendor != name.usbVendor || product != name.usbProduct ||
            !sameText(serialOf(*f, u8(dev, 16)), name.usbSerial))
            continue;
        std::unique_ptr<UsbTransport> t(new UsbTransport(*k, std::move(f)));
        // The interface and its interrupt endpoint, from the configuration.
        const auto head = descriptor(*t->file_, 2, 0, 0, 9);
        // The first nine bytes of the configuration hold its total length. The second request uses
        // it to fetch the interface and endpoint descriptors as well.
        const auto total = static_cast<std::uint16_t>(u8(head, 2) | u8(head, 3) << 8);
        const auto config = descriptor(*t->file_, 2, 0, 0, total);
        bool inInterface = false;
        // Each descriptor starts with its own length and type. A length below 2 ends the walk; a
        // zero would otherwise keep it on the same spot for ever.
        for (std::size_t i = 0; i + 1 < config.size() && u8(config, i) >= 2; i += u8(config, i)) {
            if (u8(config, i + 1) == 4) {
                // Endpoints follow the interface they belong to, so the next interface descriptor,
                // even an alternate setting of the same interface, ends the search.
                if (inInterface)
                    break;
                inInterface = u8(config, i + 2) == name.usbInterface;
                t->interface_ = u8(config, i + 2);
            } else if (inInterface && u8(config, i + 1) == 5 && (u8(config, i + 3) & 3) == 2 &&
                       (u8(config, i + 2) & 0x80)) {
                // Transfer type 2 is bulk and the top address bit means IN, so 0x82 is IN endpoint
                // 2. Abort requests carry this address as their index.
                t->bulkInEndpoint_ = u8(config, i + 2);
            } else if (inInterface && u8(config, i + 1) == 5 && (u8(config, i + 3) & 3) == 3 &&
                       (u8(config, i + 2) & 0x80)) {
                t->hasInterrupt_ = true;
                // Type 3 is an interrupt endpoint. Its packet size, low byte first, sets the
                // buffer size in readStatusByte.
                t->interruptPacket_ =
                    static_cast<std::uint16_t>(u8(config, i + 4) | u8(config, i + 5) << 8);
            }
        }
        out = std::move(t);
        return Status::Success;
    }
    return Status::ErrorResourceNotFound;
}

Status UsbTransport::transfer(bool in, std::span<std::byte> data, std::size_t& moved,
                              Milliseconds timeout) {
    moved = 0;
    std::unique_ptr<kernel::Operation> op;
    const kernel::NtStatus started = in ? file_->readAsync(data, op) : file_->writeAsync(data, op);
    // Without an operation nothing was started, so there is nothing to cancel or wait for.
    if (!op)
        return started == kernel::STATUS_INSUFFICIENT_RESOURCES ? Status::ErrorIo
                                                                : Status::ErrorConnectionLost;
    if (const Wait w = waitFor(kernel_, *op, timeout); w != Wait::Done) {
        // The driver may use the caller's buffer until the operation has ended, so the cancel is
        // followed by a wait without limit. Returning earlier would let it write into memory the
        // caller has freed.
        op->cancel();
        op->wait();
        // A device may still be sending its reply, which the next read would take for its own.
        // Output leaves nothing of that kind to abort.
        if (in)
            abortBulkIn();
        return w == Wait::Interrupted ? Status::ErrorAbort : Status::ErrorTimeout;
    }
    const auto r = op->result();
    moved = static_cast<std::size_t>(r.information);
    // A cancel by the branch above has already returned, so this one came from elsewhere.
    if (r.status == kernel::STATUS_CANCELLED)
        return Status::ErrorTimeout; // the driver's own time-out
    if (r.status == kernel::STATUS_FILE_CLOSED || r.status == kernel::STATUS_DEVICE_NOT_CONNECTED)
        return Status::ErrorConnectionLost;
    return kernel::ntSuccess(r.status) ? Status::Success : Status::ErrorIo;
}

Status UsbTransport::abortBulkIn() {
    std::vector<std::byte> reply(2);
    file_->control(kSendRequest,
                   requestBlock(0xA2, kInitiateAbortBulkIn, lastInTag_, bulkInEndpoint_, 2), reply);
    // At most ten polls, so a device that stays pending cannot hold the caller here. The input is
    // dropped however the polling ends.
    for (int i = 0; i < 10; ++i) {
        const auto r = file_->control(
            kSendRequest, requestBlock(0xA2, kCheckAbortBulkInStatus, 0, bulkInEndpoint_, 8),
            reply);
        if (!kernel::ntSuccess(r.status) ||
            std::to_integer<std::uint8_t>(reply[0]) != kStatusPending)
            break;
    }
    dropInput();
    return Status::Success;
}

void UsbTransport::dropInput() {
    const std::uint32_t pipe = kPipeBulkIn;
    file_->control(kCancelIo, std::as_bytes(std::span(&pipe, 1)), {});
    file_->flush();
    rest_.clear();
    // Must go together with the bytes: if it stayed set with no bytes left, the next read would at
    // once report an empty message.
    restEnds_ = false;
}

Status UsbTransport::write(std::span<const std::byte> data, bool end, Milliseconds timeout) {
    tag_ = nextUsbtmcTag(tag_);
    auto message = usbtmcMessageOut(tag_, data, end);
    std::size_t moved = 0;
    const Status s = transfer(false, message, moved, timeout);
    if (failed(s))
        return s;
    // The count covers the whole framed message with its header, so it is compared with that and
    // not with the caller's data.
    return moved == message.size() ? Status::Success : Status::ErrorIo;
}

Status UsbTransport::read(std::span<std::byte> data, std::size_t& got, bool& ended,
                          std::optional<char> termChar, Milliseconds timeout) {
    got = 0;
    ended = false;
    // One time-out for the whole read, however many transfers the message takes.
    const clock::Duration deadline = kernel_.now() + timeout;
    const auto left = [&] {
        // Rounded up, so 0.4 ms left still gives a wait of 1 ms, and zero or less means the
        // deadline has really been reached.
        return std::chrono::ceil<Milliseconds>(deadline - kernel_.now());
    };
    for (;;) {
        // Stored bytes are served before the device is asked again. The flag alone also counts,
        // for a last part that carried no data.
        if (!rest_.empty() || restEnds_) {
            std::size_t n = std::min(rest_.size(), data.size() - got);
            if (termChar) {
                // Only the bytes that fit are searched. With "12\n34" stored, room for ten and
                // '\n' as the character, n becomes 3 and "34" stays for the next read.
                const auto at = std::find(rest_.begin(), rest_.begin() + static_cast<long>(n),
                                          static_cast<std::byte>(*termChar));
                if (at != rest_.begin() + static_cast<long>(n))
                    n = static_cast<std::size_t>(at - rest_.begin()) + 1;
            }
            if (n)
                std::memcpy(data.data() + got, rest_.data(), n);
            rest_.erase(rest_.begin(), rest_.begin() + static_cast<long>(n));
            got += n;
            const bool hitTerm =
                termChar && n && data[got - 1] == static_cast<std::byte>(*termChar);
            // The end of the message is tested first, so a termination character that is also the
            // last byte gives Success. A message that exactly fills the buffer does too;
            // SuccessMaxCount below means that the end has not been seen.
            if (rest_.empty() && restEnds_) {
                restEnds_ = false;
                ended = true;
                return Status::Success;
            }
            if (hitTerm) {
                ended = true;
                return Status::SuccessTermChar;
            }
            if (got == data.size())
                return Status::SuccessMaxCount;
        }
        // Ask for the next part of the message and take it from the bulk-IN pipe.
        if (left().count() <= 0)
            return Status::ErrorTimeout;
        // No more is requested than the caller has room for, and at most kMaxIn at a time: a
        // buffer of 3 MiB takes at least three requests to fill.
        const auto want =
            static_cast<std::uint32_t>(std::min<std::size_t>(data.size() - got, kMaxIn));
        tag_ = nextUsbtmcTag(tag_);
        const std::uint8_t tag = tag_;
        // Stored before any transfer starts, because a time-out inside transfer aborts by this
        // tag.
        lastInTag_ = tag;
        // The device is given no termination character; the search in the stored bytes above does
        // that work.
        auto request = usbtmcRequestIn(tag, want, std::nullopt);
        std::size_t moved = 0;
        Status s = transfer(false, request, moved, left());
        if (failed(s))
            return s;
        // Leaves room for the header and for up to three bytes that pad the part to a multiple of
        // four: 5 data bytes take 3 more.
        std::vector<std::byte> in(UsbtmcHeader::kBytes + want + 3);
        s = transfer(true, in, moved, left());
        if (failed(s))
            return s;
        const auto part = usbtmcInPayload(std::span(in.data(), moved), tag);
        if (!part) {
            // After a part that does not parse or match the tag, the place in the stream is
            // unknown, so the rest is aborted and the next read starts afresh.
            abortBulkIn();
            return Status::ErrorIo;
        }
        // Nothing is overwritten: bytes are left over above only after a termination character or
        // a full buffer, and both of those return.
        rest_.assign(part->data.begin(), part->data.end());
        restEnds_ = part->endOfMessage;
    }
}

Status UsbTransport::classRequest(std::uint8_t request, std::uint16_t value, std::uint16_t length,
                                  std::vector<std::byte>& reply) {
    reply.assign(length, std::byte{0});
    const auto r =
        file_->control(kSendRequest, requestBlock(0xA1, request, value, interface_, length), reply);
    if (!kernel::ntSuccess(r.status))
        return r.status == kernel::STATUS_DELETE_PENDING ? Status::ErrorConnectionLost
                                                         : Status::ErrorIo;
    // The reply can be shorter than requested, so callers check its size before they index it.
    reply.resize(static_cast<std::size_t>(r.information));
    return Status::Success;
}

Status UsbTransport::readStatusByte(std::uint8_t& status, Milliseconds timeout) {
    // Tags run up to 127 and then start again at 2, so a late packet from the previous query does
    // not match the current one.
    statusTag_ = statusTag_ >= 127 ? 2 : static_cast<std::uint8_t>(statusTag_ + 1);
    std::unique_ptr<kernel::Operation> wait;
    std::vector<std::byte> packet(std::max<std::size_t>(interruptPacket_, 2));
    // The wait is queued before the request goes out, so the answering packet finds a reader
    // however soon it comes.
    if (hasInterrupt_)
        file_->controlAsync(kWaitInterrupt, {}, packet, wait);
    std::vector<std::byte> reply;
    Status s = classRequest(kReadStatusByte, statusTag_, 3, reply);
    if (failed(s) || reply.size() < 3 || std::to_integer<std::uint8_t>(reply[0]) != kStatusSuccess)
        return failed(s) ? s : Status::ErrorIo;
    if (!hasInterrupt_) {
        status = std::to_integer<std::uint8_t>(reply[2]);
        return Status::Success;
    }
    // The status byte comes on the interrupt endpoint, in a packet carrying the tag.
    for (;;) {
        // The operation's destructor cancels a wait that is given up.
        if (!wait)
            return Status::ErrorTimeout;
        if (const Wait w = waitFor(kernel_, *wait, timeout); w != Wait::Done)
            return w == Wait::Interrupted ? Status::ErrorAbort : Status::ErrorTimeout;
        const auto r = wait->result();
        if (!kernel::ntSuccess(r.status) || r.information < 2)
            return Status::ErrorIo;
        // The tag comes back with the top bit set: tag 5 is answered by 0x85. A packet with
        // another first byte is skipped and a new wait is queued.
        if (std::to_integer<std::uint8_t>(packet[0]) == (0x80 | statusTag_)) {
            status = std::to_integer<std::uint8_t>(packet[1]);
            return Status::Success;
        }
        // Emptied first, so that if no new operation is handed back, the test at the top of the
        // loop ends the call.
        wait.reset();
        file_->controlAsync(kWaitInterrupt, {}, packet, wait);
    }
}

Status UsbTransport::clear(Milliseconds timeout) {
    std::vector<std::byte> reply;
    Status s = classRequest(kInitiateClear, 0, 1, reply);
    if (failed(s))
        return s;
    if (reply.empty() || std::to_integer<std::uint8_t>(reply[0]) != kStatusSuccess)
        return Status::ErrorIo;
    const auto start = kernel_.now();
    const auto deadline = start + timeout;
    for (;;) {
        // Nothing else in this loop asks the interrupt check, so it is asked before each poll.
        if (interrupted(std::chrono::duration_cast<Milliseconds>(kernel_.now() - start)))
            return Status::ErrorAbort;
        s = classRequest(kCheckClearStatus, 0, 2, reply);
        if (failed(s) || reply.empty())
            return failed(s) ? s : Status::ErrorIo;
        const auto st = std::to_integer<std::uint8_t>(reply[0]);
        if (st == kStatusSuccess)
            break;
        // The deadline counts only while the device is still pending, and at least one poll is
        // made even with a time-out of zero. Another status is a failure at once.
        if (st != kStatusPending || kernel_.now() >= deadline)
            return st == kStatusPending ? Status::ErrorTimeout : Status::ErrorIo;
    }
    const std::uint32_t out = kPipeBulkOut;
    // In USBTMC a device halts its bulk-OUT endpoint during a clear, so the pipe is reset before
    // the next write.
    file_->control(kResetPipe, std::as_bytes(std::span(&out, 1)), {});
    dropInput(); // the device has dropped its side already
    tag_ = 0;
    return Status::Success;
}

Status UsbTransport::controlRen(RenMode mode, Milliseconds) {
    std::vector<std::byte> reply;
    // The reply is captured by reference. The request passed as the argument has run before the
    // body starts, so the test sees that request's answer.
    auto ok = [&](Status s) {
        if (failed(s))
            return s;
        return !reply.empty() && std::to_integer<std::uint8_t>(reply[0]) == kStatusSuccess
                   ? Status::Success
                   : Status::ErrorIo;
    };
    switch (mode) {
    case RenMode::Deassert:
        return ok(classRequest(kRenControl, 0, 1, reply));
    case RenMode::Assert:
    case RenMode::AssertAddress:
        return ok(classRequest(kRenControl, 1, 1, reply));
    case RenMode::DeassertGoToLocal: {
        // Two requests in a fixed order: go to local, then remote enable off. If the first fails,
        // the second is not sent and the first error is returned.
        const Status s = ok(classRequest(kGoToLocal, 0, 1, reply));
        return failed(s) ? s : ok(classRequest(kRenControl, 0, 1, reply));
    }
    case RenMode::AssertLocalLockout:
    case RenMode::AssertAddressLocalLockout: {
        // Remote enable comes before the lockout; if it fails, the lockout is not attempted.
        const Status s = ok(classRequest(kRenControl, 1, 1, reply));
        return failed(s) ? s : ok(classRequest(kLocalLockout, 0, 1, reply));
    }
    case RenMode::AddressGoToLocal:
        return ok(classRequest(kGoToLocal, 0, 1, reply));
    }
    // Reached only by a mode that matches none of the cases above.
    return Status::ErrorNotSupported;
}

} // namespace velloran::visa

/*
 * Answers USB vendor requests against a flash image held in memory. A control request enters
 * control(), which waits for its turn, runs the request hook, logs the request, checks it with
 * typeFits() and lets answer() act on it; a read chunk then goes to bulk IN, while bulk OUT bytes
 * arrive through received(). Reads and writes share one address pointer, so a host sets the
 * address first and then moves chunks that follow on from one another. pipe_ orders whole
 * requests, mutex_ guards the state, and hooks run with neither held.
 */
#include "sim/usbcal/CalibrationModule.h"

#include "platform/usb/Descriptors.h"

#include <algorithm>
#include <cstring>

namespace velloran::sim {

namespace {

usb::Bytes descriptorOf(const CalibrationModule::Identity& id) {
    usb::Bytes d = usb::deviceDescriptor(id.vendor, id.product);
    // Bytes 12 and 13 of a USB device descriptor are bcdDevice, low byte first: revision 0x0100
    // becomes 00 01.
    d[12] = static_cast<std::uint8_t>(id.revision);
    d[13] = static_cast<std::uint8_t>(id.revision >> 8);
    return d;
}

usb::Bytes configurationOf() {
    return usb::configurationDescriptor(
        {{CalibrationModule::kBulkOut, 2, 512, 0}, {CalibrationModule::kBulkIn, 2, 512, 0}});
}

// Takes the shifts 24, 16, 8 and 0, so 0x41C80000 is appended as 41 C8 00 00.
void putBigEndian(usb::Bytes& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> shift));
}

} // namespace

// identity_ is declared first and so initialized first; the descriptors, strings and memory size
// are then read from the member, as the parameter has been moved from.
CalibrationModule::CalibrationModule(kernel::Kernel& kernel, Identity identity)
    : identity_(std::move(identity)), device_(kernel, descriptorOf(identity_), configurationOf(),
                                              {{1, usb::stringDescriptor("Maker")},
                                               {2, usb::stringDescriptor("Calibration module")},
                                               {3, usb::stringDescriptor(identity_.serial)}}),
      memory_(identity_.memoryBytes, 0xFF), firmware_(26, 0) {
    // Identity fields as the module's maker writes them: texts NUL-terminated.
    const auto field = [&](std::size_t at, const std::string& text, std::size_t size) {
        // The whole field is zeroed before the text is copied, so no 0xFF of the blank image stays
        // behind a short text: the 8-byte default serial is followed by four zeros. There is no
        // bounds check here, so the image must reach past byte 259, and past 443 when a default
        // state address is given.
        std::fill_n(memory_.begin() + static_cast<long>(at), size, 0);
        std::copy_n(text.begin(), std::min(text.size(), size),
                    memory_.begin() + static_cast<long>(at));
    };
    field(240, identity_.model, 20);
    field(100, identity_.serial, 12);
    if (identity_.defaultStateAt) {
        const std::uint32_t at = *identity_.defaultStateAt;
        // The address is stored low byte first: 0x3000 becomes 00 30 00 00 at 440 to 443.
        for (int i = 0; i < 4; ++i)
            memory_[440 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(at >> (8 * i));
        // The state is written only if both its bytes fit in the image; the pointer at 440 is
        // stored either way.
        if (at + 1 < memory_.size()) {
            memory_[at] = static_cast<std::uint8_t>(identity_.defaultState);
            memory_[at + 1] = static_cast<std::uint8_t>(identity_.defaultState >> 8);
        }
    }
    firmware_ = {0, 0x01, 0x25, 0x10, 0x07, 'V', 'X', '-', 'F', 'W', 0, 0, 0,
                 0, 0,    0,    0,    'B',  'O', 'O', 'T', 0,   0,   0, 0, 0};
    // Both handlers capture this, so the module has to stay at one address for as long as the
    // device can call them.
    device_.setControlHandler([this](const usb::SetupPacket& s, std::span<const std::byte> data) {
        return control(s, data);
    });
    device_.setOutHandler(
        [this](std::uint8_t, std::span<const std::byte> data) { received(data); });
}

std::vector<std::uint8_t> CalibrationModule::memory(std::size_t address, std::size_t n) const {
    std::lock_guard lock(mutex_);
    // Bytes past the end of the image read as 0xFF, just like erased flash, and the result has n
    // bytes whatever the address.
    std::vector<std::uint8_t> out(n, 0xFF);
    for (std::size_t i = 0; i < n && address + i < memory_.size(); ++i)
        out[i] = memory_[address + i];
    return out;
}

void CalibrationModule::setMemory(std::size_t address, const std::vector<std::uint8_t>& bytes) {
    std::lock_guard lock(mutex_);
    for (std::size_t i = 0; i < bytes.size() && address + i < memory_.size(); ++i)
        memory_[address + i] = bytes[i];
}

std::uint16_t CalibrationModule::switchState() const {
    std::lock_guard lock(mutex_);
    return switch_;
}
void CalibrationModule::setFirmwareBlock(const std::vector<std::uint8_t>& block26) {
    std::lock_guard lock(mutex_);
    firmware_ = block26;
    // Request 16 sends this block as it is, so a shorter or longer one is padded with zeros or cut
    // to 26 bytes.
    firmware_.resize(26, 0);
}
void CalibrationModule::setClimate(std::uint32_t temperatureBits, std::uint32_t humidityBits) {
    std::lock_guard lock(mutex_);
    temperature_ = temperatureBits;
    humidity_ = humidityBits;
}
void CalibrationModule::setMicrocircuit(std::uint32_t temperatureBits, std::uint8_t condition) {
    std::lock_guard lock(mutex_);
    micro_ = temperatureBits;
    condition_ = condition;
}
std::uint8_t CalibrationModule::heaterByte() const {
    std::lock_guard lock(mutex_);
    return heater_;
}
void CalibrationModule::setHeaterByte(std::uint8_t b) {
    std::lock_guard lock(mutex_);
    heater_ = b;
}
CalibrationModule::LedState CalibrationModule::led(std::uint8_t number) const {
    std::lock_guard lock(mutex_);
    // Looked up with find() so that asking about an LED nobody has set adds no entry.
    const auto it = leds_.find(number);
    return it == leds_.end() ? LedState{} : it->second;
}
void CalibrationModule::setLed(std::uint8_t number, LedState state) {
    std::lock_guard lock(mutex_);
    leds_[number] = state;
}
std::uint32_t CalibrationModule::addressPointer() const {
    std::lock_guard lock(mutex_);
    return pointer_;
}
std::vector<usb::SetupPacket> CalibrationModule::requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}
std::vector<std::vector<std::uint8_t>> CalibrationModule::requestData() const {
    std::lock_guard lock(mutex_);
    return requestData_;
}
std::size_t CalibrationModule::bulkInBytes() const {
    std::lock_guard lock(mutex_);
    return bulkIn_;
}
std::size_t CalibrationModule::bulkOutBytes() const {
    std::lock_guard lock(mutex_);
    return bulkOut_;
}
void CalibrationModule::clearLog() {
    std::lock_guard lock(mutex_);
    // Only the log and the byte counts are reset; memory, address pointer, switch and a pending
    // refusal stay.
    requests_.clear();
    requestData_.clear();
    bulkIn_ = bulkOut_ = 0;
}
void CalibrationModule::refuseNext(std::uint8_t request) {
    std::lock_guard lock(mutex_);
    // One refusal is held at a time: a second call before the first is used replaces it. It
    // matches the request number in either direction.
    refuse_ = request;
}
void CalibrationModule::setStuck(bool stuck) {
    std::lock_guard lock(mutex_);
    stuck_ = stuck;
}
void CalibrationModule::onSwitch(std::function<void(std::uint16_t)> hook) {
    std::lock_guard lock(mutex_);
    switchHook_ = std::move(hook);
}

void CalibrationModule::onRequest(std::function<void(const usb::SetupPacket&)> hook) {
    std::lock_guard lock(mutex_);
    hook_ = std::move(hook);
}

bool CalibrationModule::typeFits(const usb::SetupPacket& s) const {
    const bool in = s.requestType & 0x80;
    // Level 1 has no IN requests at all, so its switch can be set but not read back over USB.
    if (identity_.level == 1)
        return s.requestType == 0x40 && s.request >= 1 && s.request <= 5;
    // From level 2 on, the type must be exactly 0xC1 for IN or 0x41 for OUT.
    if (s.requestType != (in ? 0xC1 : 0x41))
        return false;
    switch (s.request) {
    case 1:
    case 16:
    case 17:
    case 18:
        return true;
    case 2:
    case 3:
    case 4:
    case 5:
        // Even the chunk read (2) is an OUT request: its control stage only names the length, and
        // the data comes over bulk IN.
        return !in;
    case 48:
    case 49:
        return identity_.level >= 3;
    default:
        return false;
    }
}

std::optional<usb::Bytes> CalibrationModule::control(const usb::SetupPacket& s,
                                                     std::span<const std::byte> data) {
    // A device answers its control requests in turn, so a request held by the hook holds
    // the ones behind it, and once it is let go they are applied in the order they came.
    std::unique_lock pipe(pipe_);
    // With pipeServing_ at 5, the request holding ticket 5 runs and ticket 6 waits until the first
    // one's Done raises the count. pipe_ is released while a request runs, so later ones can still
    // line up.
    const std::uint64_t ticket = pipeNext_++;
    pipeTurn_.wait(pipe, [&] { return pipeServing_ == ticket; });
    pipe.unlock();
    // Ends the turn on every way out, stalls included; a turn left open would block all later
    // requests. A hook must therefore not wait for another control request to this module, which
    // could start only after the hook returns.
    struct Done {
        CalibrationModule& m;
        ~Done() {
            {
                std::lock_guard lock(m.pipe_);
                ++m.pipeServing_;
            }
            m.pipeTurn_.notify_all();
        }
    } done{*this};
    std::function<void(const usb::SetupPacket&)> hook;
    {
        std::lock_guard lock(mutex_);
        // Copied so that it runs without mutex_, and can itself call the accessors that lock it.
        hook = hook_;
    }
    if (hook)
        hook(s);
    // Bytes of an earlier chunk nobody took (its reader gone before it read them) are void
    // once a new address or chunk is asked for: the module continues from where delivery
    // stopped. Left queued, they would be the next reader's, the next session's too.
    if (!(s.requestType & 0x80) && (s.request == 2 || s.request == 4)) {
        // With the pointer at 0x1200 and 512 bytes undelivered, it goes back to 0x1000; the min
        // keeps it from wrapping below zero. This happens before the request is checked, so a
        // request 2 or 4 that is then stalled has rewound it too.
        const std::size_t undelivered = device_.dropQueued(kBulkIn);
        std::lock_guard lock(mutex_);
        pointer_ -= static_cast<std::uint32_t>(std::min<std::size_t>(undelivered, pointer_));
    }
    std::optional<usb::Bytes> reply;
    usb::Bytes inData;
    std::function<void(std::uint16_t)> switched;
    std::uint16_t state = 0;
    {
        std::lock_guard lock(mutex_);
        // Logged before any refusal, so stalled requests show up as well. Only OUT requests add to
        // requestData_, with an empty entry if they carry no data, so the two lists do not share
        // indexes once an IN request has come.
        requests_.push_back(s);
        if (!(s.requestType & 0x80)) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
            requestData_.emplace_back(p, p + data.size());
        }
        if (refuse_ == s.request) {
            refuse_.reset();
            return std::nullopt;
        }
        if (!typeFits(s))
            return std::nullopt;
        reply = answer(s, data);
        // The answer to a chunk read is moved aside for bulk IN and the control stage succeeds
        // with no data. The bytes count as bulk IN from here on, whether or not a reader fetches
        // them.
        if (reply && s.request == 2) {
            inData = std::move(*reply);
            reply = usb::Bytes{};
            bulkIn_ += inData.size();
        }
        // Hook and state are copied under the lock, so the hook gets the state this request left.
        // A stuck switch still accepts the request, and the hook then gets the unchanged state.
        if (reply && s.request == 1 && !(s.requestType & 0x80)) {
            switched = switchHook_;
            state = switch_;
        }
    }
    // What the module now connects follows its switch, outside the module's lock.
    if (switched)
        switched(state);
    // The chunk goes out on bulk IN after the request is taken.
    if (!inData.empty()) {
        // Queued while this request still has its turn, so chunks line up in the order they were
        // asked for. A zero-length read queues nothing.
        std::vector<std::byte> chunk(inData.size());
        std::memcpy(chunk.data(), inData.data(), inData.size());
        device_.queueIn(kBulkIn, chunk);
    }
    return reply;
}

// Under the module's lock.
std::optional<usb::Bytes> CalibrationModule::answer(const usb::SetupPacket& s,
                                                    std::span<const std::byte> data) {
    const auto byte = [&](std::size_t i) {
        return i < data.size() ? static_cast<std::uint8_t>(data[i]) : std::uint8_t{0};
    };
    const bool in = s.requestType & 0x80;
    switch (s.request) {
    case 1:
        if (in)
            return usb::Bytes{static_cast<std::uint8_t>(switch_),
                              static_cast<std::uint8_t>(switch_ >> 8)};
        // Level 1 carries the new state in the value field; higher levels send exactly two data
        // bytes, low byte first, so 05 00 sets 0x0005.
        if (identity_.level == 1) {
            if (!stuck_)
                switch_ = s.value;
        } else {
            if (data.size() != 2)
                return std::nullopt;
            if (!stuck_)
                switch_ = static_cast<std::uint16_t>(byte(0) | byte(1) << 8);
        }
        return usb::Bytes{};
    case 2: {
        // The pointer moves on by the full length asked for, even where the image has ended and
        // the chunk is filled up with 0xFF.
        usb::Bytes chunk(s.value, 0xFF);
        for (std::size_t i = 0; i < chunk.size() && pointer_ + i < memory_.size(); ++i)
            chunk[i] = memory_[pointer_ + i];
        pointer_ += s.value;
        return chunk;
    }
    case 3:
        // Replaces what was left of an earlier write chunk instead of adding to it.
        writeExpected_ = s.value;
        return usb::Bytes{};
    case 4:
        // The value field is the high half: value 0x0001 and index 0x2000 give address 0x00012000.
        pointer_ = static_cast<std::uint32_t>(s.value) << 16 | s.index;
        return usb::Bytes{};
    case 5: {
        // Sector 3 covers 0x3000 to 0x3FFF, which by default holds the default state. A sector
        // past the end is accepted and erases nothing.
        const std::size_t from = std::size_t{s.value} * kSectorBytes;
        for (std::size_t i = from; i < from + kSectorBytes && i < memory_.size(); ++i)
            memory_[i] = 0xFF;
        return usb::Bytes{};
    }
    case 16:
        return firmware_;
    case 17: {
        if (s.value != 1 && s.value != 2)
            return std::nullopt;
        // The low byte of the index picks the LED. An unknown one is created with all fields zero,
        // so reading it answers zeros.
        LedState& led = leds_[static_cast<std::uint8_t>(s.index)];
        if (in)
            return s.value == 1 ? usb::Bytes{led.red, led.green, led.blue}
                                : usb::Bytes{led.blinking, static_cast<std::uint8_t>(led.period),
                                             static_cast<std::uint8_t>(led.period >> 8)};
        if (data.size() != 3)
            return std::nullopt;
        if (s.value == 1) {
            led.red = byte(0);
            led.green = byte(1);
            led.blue = byte(2);
        } else {
            led.blinking = byte(0);
            // The data 01 F4 01 means blinking 1 and period 0x01F4, or 500.
            led.period = static_cast<std::uint16_t>(byte(1) | byte(2) << 8);
        }
        return usb::Bytes{};
    }
    case 18: {
        if (!in)
            return std::nullopt;
        usb::Bytes out;
        putBigEndian(out, temperature_);
        putBigEndian(out, humidity_);
        return out;
    }
    case 48: {
        if (!in || s.index != 1)
            return std::nullopt;
        usb::Bytes out;
        putBigEndian(out, micro_);
        return out;
    }
    case 49:
        // Value 1 reads the condition and any other value the heater byte, but a write is taken
        // for value 0 only.
        if (in)
            return usb::Bytes{s.value == 1 ? condition_ : heater_};
        if (s.value != 0 || data.size() != 1)
            return std::nullopt;
        heater_ = byte(0);
        return usb::Bytes{};
    default:
        return std::nullopt;
    }
}

void CalibrationModule::received(std::span<const std::byte> data) {
    std::lock_guard lock(mutex_);
    // With 512 bytes expected, a transfer of 600 stores 512; the other 88 neither reach memory nor
    // move the pointer, yet count in bulkOut_. A chunk may come in several transfers, as
    // writeExpected_ keeps the remainder. Bytes replace the old ones whether or not the sector was
    // erased.
    const std::size_t n = std::min(data.size(), writeExpected_);
    for (std::size_t i = 0; i < n; ++i)
        if (pointer_ + i < memory_.size())
            memory_[pointer_ + i] = static_cast<std::uint8_t>(data[i]);
    pointer_ += static_cast<std::uint32_t>(n);
    writeExpected_ -= n;
    bulkOut_ += data.size();
}

} // namespace velloran::sim

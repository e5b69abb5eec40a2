/*
 * Keeps the process's module list and finds modules by index or by name. Enumeration goes through
 * three interface classes on the bus, opens the members whose hardware id matches, reads their
 * model, serial and stored default switch state, and appends them to the list. List and name map
 * are rebuilt from scratch under the process lock, at start and from the listener, so an index
 * holds only until the next rebuild. A process-wide holder keeps the instance and can start it on
 * first use.
 */
#include "usbcal/VexadrvrApp.h"

#include "usbcal/AnsiText.h"
#include "usbcal/ModuleMemory.h"
#include "usbcal/ModuleOperations.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace velloran::usbcal {

namespace {

// Module-memory fields read at enumeration.
constexpr std::uint32_t kSerialAddress = 100, kSerialBytes = 12;
constexpr std::uint32_t kNameAddress = 240, kNameBytes = 20;
constexpr std::uint32_t kDefaultStatePointer = 440;

// True when the first n bytes are all 0xFF; one other byte makes the field count as written.
// Passing n lets the 12-byte serial share the 20-byte buffer type.
bool blank(const std::array<char, kNameBytes>& field, std::size_t n) {
    return std::all_of(field.begin(), field.begin() + static_cast<long>(n),
                       [](char c) { return static_cast<unsigned char>(c) == 0xFF; });
}

// A name's model: up to its first comma, when the comma is not its first character.
std::wstring cutAt(const std::wstring& text, const std::wstring& mark) {
    // With "," as the mark, "AB12,x" becomes "AB12", while ",x" has it at position 0 and stays
    // whole.
    const auto at = text.find(mark);
    return at != std::wstring::npos && at > 0 ? text.substr(0, at) : text;
}

// Never destroyed: the library's end, run at process exit, still finds it.
struct Holder {
    // Guards app and firstUse. It is not held while firstUse runs, because installApp takes it as
    // well.
    std::mutex mutex;
    std::shared_ptr<VexadrvrApp> app;
    std::function<void()> firstUse; // until it has run
    std::mutex starting;            // held while it runs
};
Holder& holder() {
    static Holder* const h = new Holder;
    return *h;
}

} // namespace

VexadrvrApp::VexadrvrApp(ModuleBus& bus, HardwareIds ids, std::shared_ptr<ISyncObject> lock)
    : bus_(bus), ids_(std::move(ids)), lock_(std::move(lock)) {}

// The listener goes first and before the hold is taken: its thread calls into this object and may
// be waiting for the same lock.
VexadrvrApp::~VexadrvrApp() {
    destroyDeviceChangeListener();
    Hold hold(*lock_);
    modules_.clear();
    names_.clear();
    count_ = 0;
}

void VexadrvrApp::start() {
    enumerateModules();
    createDeviceChangeListener();
}

void VexadrvrApp::enumerateModules() {
    Hold hold(*lock_);
    enumerateLocked();
}

// The process lock is taken before listenerMutex_, here and in destroyDeviceChangeListener; keep
// that order. listening() takes just the inner mutex, so it does not wait for a rebuild.
void VexadrvrApp::createDeviceChangeListener() {
    Hold hold(*lock_);
    std::lock_guard guard(listenerMutex_);
    if (!listener_)
        listener_ = std::make_unique<DeviceChangeListener>(
            bus_, [this](const std::atomic<bool>& stopped) { rebuildFromListener(stopped); });
}

void VexadrvrApp::destroyDeviceChangeListener() {
    std::unique_ptr<DeviceChangeListener> gone;
    {
        Hold hold(*lock_);
        std::lock_guard guard(listenerMutex_);
        gone = std::move(listener_);
        if (gone)
            gone->stop();
    }
    // Joined outside the lock: the thread may be waiting for it to rebuild (and then will not).
    gone.reset();
}

bool VexadrvrApp::listening() const {
    std::lock_guard guard(listenerMutex_);
    return listener_ != nullptr;
}

void VexadrvrApp::rebuildFromListener(const std::atomic<bool>& stopped) {
    Hold hold(*lock_);
    // Tested after the lock is obtained, since the stop may have come while this thread was
    // waiting for it.
    if (!stopped)
        enumerateLocked();
}

std::uint64_t VexadrvrApp::rebuilds() const {
    std::lock_guard guard(rebuildMutex_);
    return rebuilds_;
}

bool VexadrvrApp::waitForRebuilds(std::uint64_t atLeast, std::chrono::milliseconds limit) const {
    std::unique_lock guard(rebuildMutex_);
    return rebuilt_.wait_for(guard, limit, [&] { return rebuilds_ >= atLeast; });
}

Device* VexadrvrApp::lookUp(long long index) {
    // The range is checked before narrowing, so an index such as 4294967296 is refused and not
    // wrapped to 0.
    if (index < 0 || index >= kMaxModules || index >= static_cast<long long>(modules_.size()))
        return nullptr;
    return modules_[static_cast<std::size_t>(index)].get();
}

int VexadrvrApp::indexOfNamedModule(const char* model, const char* serial) {
    CancellableHold hold(*lock_);
    return hold.held() ? indexOfNamedLocked(model, serial) : -1;
}

int VexadrvrApp::indexOfNamedLocked(const char* model, const char* serial) const {
    if (!model || !serial)
        return -1;
    // The comma is cut first: "AB12 User 3,x" becomes "AB12 User 3", then "AB12".
    const std::wstring m = cutAt(cutAt(ansiToWide(model), L","), L" User ");
    const auto it = names_.find({m, ansiToWide(serial)});
    return it == names_.end() ? -1 : it->second;
}

// The caller must hold lock_. Clearing the list destroys its devices, so a Device pointer from
// lookUp must not be kept beyond the hold it was obtained under.
void VexadrvrApp::enumerateLocked() {
    names_.clear();
    modules_.clear();
    for (int c = 0; c < 3; ++c)
        enumerateInterfaceClass(c);
    // Set once the list is complete: moduleCount() takes no lock and reports the old count while a
    // rebuild runs.
    count_ = static_cast<int>(modules_.size());
    {
        std::lock_guard guard(rebuildMutex_);
        ++rebuilds_;
    }
    rebuilt_.notify_all();
}

void VexadrvrApp::enumerateInterfaceClass(int interfaceClass) {
    // The limit spans all three classes, which keeps the highest index at 126 and within the name
    // map's uint8_t.
    if (modules_.size() >= kMaxModules)
        return;
    for (const auto& member : bus_.members(interfaceClass)) {
        if (!member.hardwareId)
            continue;
        const auto protocol = matchHardwareId(*member.hardwareId, ids_);
        if (!protocol)
            continue;
        auto d = std::make_unique<Device>(member.path, interfaceClass,
                                          makeDriverWrapper(interfaceClass), bus_);
        d->setProtocol(protocol->newProtocol, protocol->sensor, protocol->revision);
        // A module that cannot be opened is left out, while one whose name or serial is unreadable
        // or blank is still listed, reachable by index alone.
        if (!d->open())
            continue;
        std::array<char, kNameBytes> name{};
        std::array<char, kNameBytes> serial{};
        auto* nameBytes = reinterpret_cast<std::byte*>(name.data());
        auto* serialBytes = reinterpret_cast<std::byte*>(serial.data());
        if (readMemory(*d, nameBytes, kNameBytes, kNameAddress) == kOk &&
            readMemory(*d, serialBytes, kSerialBytes, kSerialAddress) == kOk &&
            !blank(name, kNameBytes) && !blank(serial, kSerialBytes)) {
            // The last byte is overwritten, so a full field still ends in NUL: at most 19
            // characters of name and 11 of serial are kept.
            name[kNameBytes - 1] = 0;
            serial[kSerialBytes - 1] = 0;
            const std::wstring model = cutAt(ansiToWide(untilNul(name.data(), kNameBytes)), L",");
            // The current size is the index this device gets from the push_back below. A later
            // module with the same model and serial takes over the entry, though both stay listed.
            names_[{model, ansiToWide(untilNul(serial.data(), kSerialBytes))}] =
                static_cast<std::uint8_t>(modules_.size());
            std::array<std::uint8_t, 4> pointer{};
            std::array<std::uint8_t, 2> state{};
            if (readMemory(*d, reinterpret_cast<std::byte*>(pointer.data()), 4,
                           kDefaultStatePointer) == kOk) {
                // Little-endian: bytes 10 02 00 00 (hex) give 0x210, address 528. The top byte is
                // made unsigned before its shift, so 0x80 and above does not reach an int's sign
                // bit.
                const std::uint32_t at = pointer[0] | pointer[1] << 8 | pointer[2] << 16 |
                                         static_cast<std::uint32_t>(pointer[3]) << 24;
                if (readMemory(*d, reinterpret_cast<std::byte*>(state.data()), 2, at) == kOk)
                    setSwitchState(*d, static_cast<std::uint32_t>(state[0] | state[1] << 8));
            }
        }
        d->close();
        modules_.push_back(std::move(d));
        if (modules_.size() >= kMaxModules)
            return;
    }
}

std::shared_ptr<VexadrvrApp> currentApp() {
    // The start's own calls see what is installed so far.
    static thread_local bool starting = false;
    Holder& h = holder();
    {
        std::lock_guard guard(h.mutex);
        // `starting` is set on just the thread running firstUse; without it, a nested call would
        // block on h.starting, which that thread already holds.
        if (h.app || !h.firstUse || starting)
            return h.app;
    }
    // Callers that arrive during the start wait here, then find its result in the second check.
    std::lock_guard start(h.starting);
    std::function<void()> firstUse;
    {
        std::lock_guard guard(h.mutex);
        if (h.app || !h.firstUse)
            return h.app;
        // Copied, not moved: callers that come meanwhile must still see firstUse set, or they
        // would return null instead of waiting.
        firstUse = h.firstUse;
    }
    starting = true;
    firstUse(); // installs the instance
    starting = false;
    std::lock_guard guard(h.mutex);
    // Once cleared, a later installApp(nullptr) does not bring on another start.
    h.firstUse = {};
    return h.app;
}

void startOnFirstUse(std::function<void()> start) {
    std::lock_guard guard(holder().mutex);
    holder().firstUse = std::move(start);
}

std::shared_ptr<VexadrvrApp> installApp(std::shared_ptr<VexadrvrApp> app) {
    std::lock_guard guard(holder().mutex);
    // The old instance goes back to the caller, so dropping its last reference, which joins the
    // listener thread, happens outside the holder's mutex.
    std::swap(holder().app, app);
    return app;
}

} // namespace velloran::usbcal

#pragma once

#include "usbcal/Device.h"
#include "usbcal/DeviceChangeListener.h"
#include "usbcal/HardwareIds.h"
#include "usbcal/ModuleBus.h"
#include "usbcal/ProcessLock.h"
#include "usbcal/Status.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace velloran::usbcal {

// The library's state in one process: the module list (index = position, at most 127), the
// name map from {model, serial} to index, the process lock and the device-change listener.
// Every operation on a module runs under one hold of the lock, from its look-up to its end.
class VexadrvrApp {
public:
    static constexpr int kMaxModules = 127;
    using NameMap = std::map<std::pair<std::wstring, std::wstring>, std::uint8_t>;

    VexadrvrApp(ModuleBus& bus, HardwareIds ids, std::shared_ptr<ISyncObject> lock);
    // Stops the listener, then drops the list (closing any open module).
    ~VexadrvrApp();
    VexadrvrApp(const VexadrvrApp&) = delete;
    VexadrvrApp& operator=(const VexadrvrApp&) = delete;

    // The library's start: enumerate, then listen for device changes.
    void start();
    // Rebuilds the list and the name map from scratch, under the lock.
    void enumerateModules();
    // Starts the listener unless one runs.
    void createDeviceChangeListener();
    // Ends the automatic rebuilds; nothing when there is no listener.
    void destroyDeviceChangeListener();
    bool listening() const;

    // Number of listed modules; takes no lock.
    int moduleCount() const { return count_.load(); }
    // Index of the module named by model (cut before a comma, then before " User ", either
    // at a position greater than 0) and serial; -1 when unknown or a text is null, or when
    // the calling thread's cancel check ended the wait for the lock.
    int indexOfNamedModule(const char* model, const char* serial);

    // Runs `op` on the module at `index` under the lock; 1 when the index is out of range
    // (negative, 127 or more, or not below the count), kCancelled when the calling thread's
    // cancel check ended the wait for the lock.
    template <typename Op> int withModule(long long index, Op&& op) {
        CancellableHold hold(*lock_);
        if (!hold.held())
            return kCancelled;
        Device* d = lookUp(index);
        return d ? op(*d) : kNoModule;
    }
    // The same for a named module: the name's look-up and the operation under one hold.
    template <typename Op> int withNamedModule(const char* model, const char* serial, Op&& op) {
        CancellableHold hold(*lock_);
        if (!hold.held())
            return kCancelled;
        const int index = indexOfNamedLocked(model, serial);
        Device* d = index < 0 ? nullptr : lookUp(index);
        return d ? op(*d) : kNoModule;
    }

    // Completed rebuilds (the one at start included); waits until `atLeast` are done or
    // `limit` has passed, and says whether they are.
    std::uint64_t rebuilds() const;
    bool waitForRebuilds(std::uint64_t atLeast, std::chrono::milliseconds limit) const;

    ISyncObject& lock() { return *lock_; }

private:
    Device* lookUp(long long index);
    int indexOfNamedLocked(const char* model, const char* serial) const;
    void enumerateLocked();
    void enumerateInterfaceClass(int interfaceClass);
    void rebuildFromListener(const std::atomic<bool>& stopped);

    ModuleBus& bus_;
    HardwareIds ids_;
    std::shared_ptr<ISyncObject> lock_;
    std::vector<std::unique_ptr<Device>> modules_;
    NameMap names_;
    std::atomic<int> count_{0};

    mutable std::mutex listenerMutex_; // guards listener_ (changed under the process lock)
    std::unique_ptr<DeviceChangeListener> listener_;

    mutable std::mutex rebuildMutex_;
    mutable std::condition_variable rebuilt_;
    std::uint64_t rebuilds_ = 0;
};

// The process-wide instance the exports serve; install() replaces it and returns the old one
// (the library's start and end, or a test that runs the exports on its own bus).
// The first currentApp() with no instance installed runs `start` (once; callers that come
// meanwhile wait for it), which installs the instance: the library starts on first use.
std::shared_ptr<VexadrvrApp> currentApp();
std::shared_ptr<VexadrvrApp> installApp(std::shared_ptr<VexadrvrApp> app);
void startOnFirstUse(std::function<void()> start);

} // namespace velloran::usbcal

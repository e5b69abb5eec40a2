#pragma once

#include "usbcal/ModuleBus.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velloran::usbcal {

// A thread that runs `rebuild` after the bus reports a device change. Changes that arrive
// while a rebuild runs lead to one more rebuild. `rebuild` gets the stop flag, to be tested
// once it holds the process lock: a listener stopped meanwhile rebuilds nothing.
class DeviceChangeListener {
public:
    using Rebuild = std::function<void(const std::atomic<bool>& stopped)>;
    DeviceChangeListener(ModuleBus& bus, Rebuild rebuild);
    // Stops and joins the thread; call it without holding the process lock.
    ~DeviceChangeListener();
    DeviceChangeListener(const DeviceChangeListener&) = delete;
    DeviceChangeListener& operator=(const DeviceChangeListener&) = delete;

    // Marks the listener stopped at once (the thread ends at the destructor).
    void stop();

private:
    struct Shared {
        std::mutex mutex;
        std::condition_variable wake;
        bool changed = false;
        std::atomic<bool> stopped{false};
    };
    void run();

    ModuleBus& bus_;
    Rebuild rebuild_;
    std::shared_ptr<Shared> shared_ = std::make_shared<Shared>();
    int watch_ = 0;
    std::thread thread_;
};

} // namespace velloran::usbcal

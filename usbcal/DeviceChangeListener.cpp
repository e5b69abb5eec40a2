/*
 * Runs the rebuild callback on its own thread when the bus reports a change. A notice only sets a
 * flag and wakes the thread, so several notices before a rebuild collapse into one.
 */
#include "usbcal/DeviceChangeListener.h"

namespace velloran::usbcal {

DeviceChangeListener::DeviceChangeListener(ModuleBus& bus, Rebuild rebuild)
    : bus_(bus), rebuild_(std::move(rebuild)) {
    // The notice holds its own share of the state: it may still run after unwatch().
    watch_ = bus_.watch([shared = shared_] {
        {
            std::lock_guard lock(shared->mutex);
            shared->changed = true;
        }
        shared->wake.notify_one();
    });
    thread_ = std::thread([this] { run(); });
}

DeviceChangeListener::~DeviceChangeListener() {
    stop();
    bus_.unwatch(watch_);
    // The join relies on the stop() above: without it the thread would wait forever.
    if (thread_.joinable())
        thread_.join();
}

void DeviceChangeListener::stop() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->stopped = true;
    }
    shared_->wake.notify_one();
}

void DeviceChangeListener::run() {
    for (;;) {
        {
            std::unique_lock lock(shared_->mutex);
            shared_->wake.wait(lock, [&] { return shared_->changed || shared_->stopped; });
            if (shared_->stopped)
                return;
            shared_->changed = false;
        }
        // Runs without the mutex, so a notice can set the flag again during a rebuild.
        rebuild_(shared_->stopped);
    }
}

} // namespace velloran::usbcal

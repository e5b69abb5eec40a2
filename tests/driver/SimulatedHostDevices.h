#pragma once
// The machine's USB devices for a test: simulated devices listed with their descriptor ids,
// each open counted, so that a test sees which devices a host opened and whether it gave them
// back.

#include "platform/usb/HostDevices.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace hosttest {

using namespace velloran;

class SimulatedHostDevices final : public usb::HostDevices {
public:
    // `device` stays the test's; it is listed under `key` until pulled.
    void add(std::uint64_t key, std::uint16_t vendor, std::uint16_t product, bool usbtmc,
             usb::UsbDevice& device) {
        std::lock_guard lock(mutex_);
        auto e = std::make_shared<Entry>();
        e->candidate = {key, vendor, product, usbtmc};
        e->device = &device;
        entries_[key] = std::move(e);
    }
    std::vector<Candidate> present() override {
        std::lock_guard lock(mutex_);
        std::vector<Candidate> out;
        for (const auto& [key, e] : entries_)
            out.push_back(e->candidate);
        return out;
    }
    std::unique_ptr<usb::UsbDevice> open(std::uint64_t key) override {
        std::lock_guard lock(mutex_);
        const auto it = entries_.find(key);
        if (it == entries_.end())
            return nullptr;
        ++it->second->opens;
        ++it->second->openNow;
        return std::make_unique<Borrowed>(it->second);
    }
    void watch(Arrival) override {}
    void unwatch() override {}

    int opens(std::uint64_t key) { return entry(key)->opens.load(); }
    int openNow(std::uint64_t key) { return entry(key)->openNow.load(); }

private:
    struct Entry {
        Candidate candidate;
        usb::UsbDevice* device = nullptr;
        std::atomic<int> opens{0}, openNow{0};
    };
    // What open() hands out: the test's device, given back when destroyed.
    struct Borrowed final : usb::UsbDevice {
        explicit Borrowed(std::shared_ptr<Entry> e) : e(std::move(e)) {}
        ~Borrowed() override { --e->openNow; }
        void control(usb::TransferId id, const usb::SetupPacket& s, std::span<std::byte> data,
                     usb::TransferDone done) override {
            e->device->control(id, s, data, std::move(done));
        }
        void transfer(usb::TransferId id, std::uint8_t endpoint, std::span<std::byte> data,
                      usb::TransferDone done) override {
            e->device->transfer(id, endpoint, data, std::move(done));
        }
        void cancel(usb::TransferId id) override { e->device->cancel(id); }
        usb::UsbdStatus setConfiguration(std::uint8_t value) override {
            return e->device->setConfiguration(value);
        }
        usb::UsbdStatus clearHalt(std::uint8_t endpoint) override {
            return e->device->clearHalt(endpoint);
        }
        std::shared_ptr<Entry> e;
    };
    std::shared_ptr<Entry> entry(std::uint64_t key) {
        std::lock_guard lock(mutex_);
        return entries_.at(key);
    }
    std::mutex mutex_;
    std::map<std::uint64_t, std::shared_ptr<Entry>> entries_;
};

} // namespace hosttest

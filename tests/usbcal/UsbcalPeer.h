#pragma once
// The library's instance on a rack of simulated calibration modules under kusbtmc, with the
// process lock in a private runtime folder.

#include "sim/usbcal/ModuleRack.h"
#include "usbcal/KernelModuleBus.h"
#include "usbcal/VexadrvrApp.h"
#include "usbcal/vexlink.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace usbcaltest {

using namespace velloran;
using Identity = sim::CalibrationModule::Identity;
using Bytes = std::vector<std::uint8_t>;

// A module of generation 1, 2 or 3 (the test hardware ids) with the given revision digits;
// the simulated module answers at `level`.
inline Identity generation(int gen, std::uint16_t revision, int level) {
    Identity id;
    id.product = static_cast<std::uint16_t>(0x0C00 + gen);
    id.revision = revision;
    id.level = level;
    return id;
}
inline Identity levelOne() {
    return generation(1, 0x0100, 1);
}
inline Identity levelTwo() {
    return generation(2, 0x0103, 2);
}
inline Identity levelThree() {
    return generation(3, 0x0260, 3);
}

// A private $XDG_RUNTIME_DIR for the lock file, removed at the end.
struct RuntimeFolder {
    RuntimeFolder() {
        char name[] = "/tmp/vexlink-test-XXXXXX";
        path = ::mkdtemp(name);
        ::setenv("XDG_RUNTIME_DIR", path.c_str(), 1);
    }
    ~RuntimeFolder() { std::filesystem::remove_all(path); }
    std::string path;
};

struct UsbcalPeer {
    UsbcalPeer() = default;
    ~UsbcalPeer() { stop(); }
    UsbcalPeer(const UsbcalPeer&) = delete;
    UsbcalPeer& operator=(const UsbcalPeer&) = delete;

    // Starts the library's instance (enumeration and listener) and makes the exports serve it.
    void start(std::shared_ptr<usbcal::ISyncObject> lock = nullptr) {
        if (!lock)
            lock = std::make_shared<usbcal::FileLock>();
        app = std::make_shared<usbcal::VexadrvrApp>(bus, usbcal::HardwareIds::testValues(),
                                                    std::move(lock));
        app->start();
        usbcal::installApp(app);
    }
    void stop() {
        usbcal::installApp(nullptr);
        app.reset();
    }
    sim::CalibrationModule* plug(Identity id) {
        auto* m = rack.plug(std::move(id));
        EXPECT_NE(m, nullptr);
        return m;
    }
    // Waits for the listener's rebuild after a change (the limit only guards against a hang).
    bool rebuiltAfter(std::uint64_t before) {
        return app->waitForRebuilds(before + 1, std::chrono::seconds(20));
    }
    // Waits through rebuilds until the list holds `count` modules (a rebuild that began
    // before the last change is followed by one more).
    bool settlesAt(int count) {
        for (int i = 0; i < 50 && app->moduleCount() != count; ++i)
            if (!rebuiltAfter(app->rebuilds()))
                return false;
        return app->moduleCount() == count;
    }

    RuntimeFolder runtime;
    sim::ModuleRack rack;
    usbcal::KernelModuleBus bus{rack.kernel()};
    std::shared_ptr<usbcal::VexadrvrApp> app;
};

// A caller's cancel check (SetWaitCancelCheck) that ends every wait from a moment on, and
// counts how often it was asked.
struct CancelAt {
    std::chrono::steady_clock::time_point at = std::chrono::steady_clock::time_point::max();
    int asked = 0;
    static int check(void* self, int) {
        auto* c = static_cast<CancelAt*>(self);
        ++c->asked;
        return std::chrono::steady_clock::now() >= c->at ? 1 : 0;
    }
};

// Vendor requests as (request type, request, value, index, length) for comparison.
struct Request {
    int type, request, value, index, length;
    bool operator==(const Request&) const = default;
};
inline std::vector<Request> vendorRequests(const sim::CalibrationModule& m) {
    std::vector<Request> out;
    for (const auto& s : m.requests())
        out.push_back({s.requestType, s.request, s.value, s.index, s.length});
    return out;
}
inline std::ostream& operator<<(std::ostream& o, const Request& r) {
    return o << "{0x" << std::hex << r.type << std::dec << ", " << r.request << ", " << r.value
             << ", " << r.index << ", " << r.length << "}";
}

// Bytes that encode their address: (a * 7 + a / 256) mod 256.
inline Bytes addressPattern(std::size_t from, std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(((from + i) * 7 + (from + i) / 256) & 0xFF);
    return b;
}

} // namespace usbcaltest

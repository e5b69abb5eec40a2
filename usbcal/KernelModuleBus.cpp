/*
 * Finds and opens modules through the driver's device interface. Listing and opening both pass the
 * opened file to serve, so the requests of either run on a KernelHandle whose wait can end early.
 * Those handles share stranded_, which takes over the threads of requests the driver has not given
 * back.
 */
#include "usbcal/KernelModuleBus.h"

#include "driver/Kusbtmc.h"
#include "platform/kernel/UserFile.h"
#include "usbcal/DriverWrapper.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace velloran::usbcal {

// Can block: if no handle still shares stranded_, its destruction joins the threads left there.
KernelModuleBus::~KernelModuleBus() = default;

// Joins only threads that have already ended, so a request still held by the driver does not delay
// a new open.
std::unique_ptr<KernelHandle> KernelModuleBus::serve(std::unique_ptr<kernel::UserFile> file) {
    stranded_->joinEnded();
    try {
        return std::make_unique<KernelHandle>(std::move(file), stranded_, limit_);
    } catch (const std::exception&) {
        return nullptr; // no thread to be had: the path is not openable now
    }
}

std::optional<std::string> KernelModuleBus::hardwareId(const std::string& link) {
    std::unique_ptr<kernel::UserFile> file;
    // The interface appears while the driver still finishes the start: a device that is not
    // serving yet is given a little time (up to a second), as arrivals come after the start.
    kernel::NtStatus s = kernel::STATUS_DELETE_PENDING;
    // Only STATUS_DELETE_PENDING is tried again; another status ends the loop at once. 200
    // attempts with 199 sleeps of 5 ms make about 995 ms.
    for (int attempt = 0; attempt < 200 && s == kernel::STATUS_DELETE_PENDING; ++attempt) {
        if (attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        s = kernel::UserFile::open(kernel_, link, file);
    }
    if (!kernel::ntSuccess(s) || !file)
        return std::nullopt;
    const std::unique_ptr<KernelHandle> handle = serve(std::move(file));
    if (!handle)
        return std::nullopt;
    std::array<std::byte, 18> descriptor{};
    ZebDriverWrapperRev2Native block;
    // The standard USB request for the device descriptor: device to host, GET_DESCRIPTOR, type 1
    // index 0, 18 bytes.
    block.init({0x80, 6, 0x0100, 0, 18}, descriptor.data());
    const auto r = handle->controlResult(block.controlCode(), block.inBuffer(), descriptor);
    // The last field used is at bytes 12 and 13, so a shorter answer than 14 bytes cannot give an
    // id.
    if (!r || !kernel::ntSuccess(r->status) || r->information < 14)
        return std::nullopt;
    // Descriptor words are little-endian: bytes 1a 1e give 0x1e1a.
    const auto word = [&](std::size_t at) {
        return static_cast<unsigned>(descriptor[at]) | static_cast<unsigned>(descriptor[at + 1])
                                                           << 8;
    };
    char id[64];
    // Vendor, product and device release sit at 8, 10 and 12. The "usb\" prefix puts the vendor
    // part at position 4, as matchHardwareId needs a position above 0.
    std::snprintf(id, sizeof id, "usb\\vid_%04x&pid_%04x&rev_%04x", word(8), word(10), word(12));
    return std::string(id);
}

std::vector<ModuleBus::Member> KernelModuleBus::members(int interfaceClass) {
    std::vector<Member> out;
    if (interfaceClass != 2)
        return out;
    // A device whose id cannot be read is still listed, with an empty id.
    for (const auto& link : kernel_.interfaces().enabled(driver::kInterfaceGuid))
        out.push_back({link, hardwareId(link)});
    return out;
}

// Share mode and open flags have no effect here. Unlike hardwareId, this tries once and does not
// wait for a starting device.
std::unique_ptr<ModuleHandle> KernelModuleBus::open(const std::string& path, int interfaceClass,
                                                    std::uint32_t, std::uint32_t,
                                                    bool process32Bit) {
    if (interfaceClass != 2)
        return nullptr;
    std::unique_ptr<kernel::UserFile> file;
    if (!kernel::ntSuccess(kernel::UserFile::open(kernel_, path, file, process32Bit)) || !file)
        return nullptr;
    return serve(std::move(file));
}

// The kind of change is not looked at, so the callback has to list the members again to learn what
// changed. The result is what unwatch takes.
int KernelModuleBus::watch(std::function<void()> changed) {
    return kernel_.interfaces().watch(
        [changed = std::move(changed)](kernel::DeviceInterfaces::Change, const std::string& guid,
                                       const std::string&) {
            if (guid == driver::kInterfaceGuid)
                changed();
        });
}

void KernelModuleBus::unwatch(int handle) {
    kernel_.interfaces().unwatch(handle);
}

} // namespace velloran::usbcal

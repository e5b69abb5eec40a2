/*
 * Makes and frees USB request blocks in the kernel's pool, either with just a header filled in or
 * as a select-configuration request built from raw interface descriptors.
 */
#include "platform/kernel/Urb.h"

#include "platform/kernel/Kernel.h"

namespace velloran::kernel::usb {

Urb* allocateUrb(Kernel& kernel, std::uint16_t function, std::uint16_t length, PoolTag tag) {
    Urb* u = kernel.pool().make<Urb>(tag);
    if (u) {
        u->header.function = function;
        u->header.length = length;
    }
    return u;
}

void freeUrb(Kernel& kernel, Urb* urb, PoolTag tag) {
    kernel.pool().destroy(urb, tag);
}

Urb* createConfigurationRequest(Kernel& kernel, const std::uint8_t* configuration,
                                const std::vector<const std::uint8_t*>& interfaces) {
    void* p = kernel.pool().allocate(PoolType::Paged, sizeof(Urb), kConfigurationRequestTag);
    if (!p)
        return nullptr;
    Urb* u = new (p) Urb;
    u->header.function = URB_FUNCTION_SELECT_CONFIGURATION;
    // The length is the platform's block size, not sizeof(Urb).
    u->header.length = kSelectConfigurationUrbBytes;
    u->select.configuration = configuration;
    for (const std::uint8_t* d : interfaces) {
        InterfaceInformation info;
        // Offsets follow the standard USB interface descriptor: bytes 09 04 01 00 02 give
        // interface 1, setting 0 and two blank pipe records.
        info.interfaceNumber = d[2];
        info.alternateSetting = d[3];
        info.pipes.resize(d[4]);
        u->select.interfaces.push_back(std::move(info));
    }
    return u;
}

} // namespace velloran::kernel::usb

/*
 * Carries module memory over control requests and bulk transfers: an address is sent once, then
 * each chunk is announced by a control request and moved by a bulk transfer. readModuleData works
 * in whole blocks and calls readMemory for those the device's cache lacks. writeModuleData and
 * eraseSector empty that cache once the module has been opened and tried, so later reads fetch the
 * memory afresh.
 */
#include "usbcal/ModuleMemory.h"

#include "usbcal/HardwareIds.h"
#include "usbcal/Status.h"
#include "usbcal/VendorRequest.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <vector>

namespace velloran::usbcal {

namespace {

// The address travels as two 16-bit halves, high half first: 0x00123456 goes as 0x0012 and 0x3456.
bool sendAddress(Device& d, std::uint32_t address) {
    return d.controlRequest(hostToDeviceType(d.level()), nullptr, SetAddress,
                            static_cast<std::uint16_t>(address >> 16),
                            static_cast<std::uint16_t>(address), 0);
}

// Modules of revisions below 210 need a pause after a write before they answer again.
void settleAfterWrite(const Device& d) {
    if (d.revision().empty() || leadingNumber(d.revision()) >= 210)
        return;
    // This spins for 4 ms, so the calling thread stays busy and the module stays open meanwhile.
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(4000);
    while (std::chrono::steady_clock::now() < until) {
    }
}

} // namespace

int readMemory(Device& d, std::byte* buffer, std::uint32_t length, std::uint32_t address) {
    if (!sendAddress(d, address))
        return kRequestFailed;
    const std::uint32_t chunk = chunkSize(d.level());
    std::uint32_t done = 0;
    while (done < length) {
        // A chunk is at most 32768 bytes, so the count fits 16 bits. On level 1, 40000 bytes go as
        // 32768 and then 7232.
        const auto n = static_cast<std::uint16_t>(std::min(length - done, chunk));
        if (!d.controlRequest(hostToDeviceType(d.level()), nullptr, ReadChunk, n, 0, 0))
            return kReadFailed;
        const auto got = d.bulkRead(buffer + done, n);
        // An empty transfer must end the read, since done would not advance and the loop would not
        // finish.
        if (!got || *got == 0)
            return kReadFailed;
        // A short transfer advances by what arrived and the next request asks for the rest. The
        // address is not sent again, so the module has to continue where it stopped.
        done += std::min<std::uint32_t>(*got, n);
    }
    return kOk;
}

int writeMemory(Device& d, const std::byte* data, std::uint32_t length, std::uint32_t address) {
    if (!sendAddress(d, address))
        return kRequestFailed;
    const int level = d.level();
    const std::uint32_t chunk = chunkSize(level);
    std::array<std::byte, 4096> tail{};
    const std::byte* from = data;
    std::uint32_t remaining = length;
    bool padded = false;
    while (remaining > 0) {
        // On level 2 and up a short last chunk is sent from tail: of 5000 bytes, 4096 go first,
        // then the remaining 904 followed by 3192 bytes of 0xFF. Once from points into tail, a
        // partial bulk write leaves less than a chunk again; padded stops that rest from being
        // copied over itself and filled up a second time.
        if (remaining < chunk && level >= 2 && !padded) {
            std::fill(tail.begin(), tail.end(), std::byte{0xFF});
            std::memcpy(tail.data(), from, remaining);
            from = tail.data();
            remaining = static_cast<std::uint32_t>(tail.size());
            padded = true;
        }
        const auto n = static_cast<std::uint16_t>(std::min(remaining, chunk));
        if (!d.controlRequest(hostToDeviceType(level), nullptr, WriteChunk, n, 0, 0))
            return kWriteFailed;
        const auto put = d.bulkWrite(from, n);
        if (!put || *put == 0)
            return kWriteFailed;
        const std::uint32_t moved = std::min<std::uint32_t>(*put, n);
        from += moved;
        remaining -= moved;
    }
    return kOk;
}

int readModuleData(Device& d, std::byte* buffer, std::uint32_t length, std::uint32_t offset) {
    if (length == 0)
        return kOk;
    // A range past the last address would wrap to the start of the memory.
    if (!rangeFits(offset, length) || !buffer)
        return kReadFailed;
    // On level 2, offset 4000 and length 200 touch blocks 0 and 1: block 0 gives its bytes 4000 to
    // 4095 (96), block 1 its bytes 0 to 103 (104). Using length - 1 keeps the sum within 32 bits
    // for a range ending at 0xFFFFFFFF.
    const std::uint32_t b = blockSize(d.level());
    const std::uint32_t first = offset / b;
    const std::uint32_t last = (offset + (length - 1)) / b;
    const std::uint32_t end = offset + (length - 1); // last address wanted
    std::size_t copied = 0;
    CloseAtExit closer(d);
    for (std::uint64_t k = first; k <= last; ++k) {
        // With 1024-byte blocks the highest block number is 0x3FFFFF, so the signed key cannot
        // overflow.
        const auto key = static_cast<std::int32_t>(k);
        auto it = d.cache().find(key);
        if (it == d.cache().end()) {
            // The module is opened when a block is missing, so a range held wholly in the cache
            // needs no USB traffic.
            if (!d.open())
                return kNoModule;
            std::vector<std::byte> block(b);
            const int r = readMemory(d, block.data(), b, static_cast<std::uint32_t>(k * b));
            // A failed block is not cached, but blocks before it stay cached and already copied to
            // buffer.
            if (r != kOk)
                return r;
            it = d.cache().emplace(key, std::move(block)).first;
        }
        const std::uint64_t blockStart = k * b;
        const std::uint64_t from = std::max<std::uint64_t>(offset, blockStart) - blockStart;
        const std::uint64_t to = std::min<std::uint64_t>(end, blockStart + b - 1) - blockStart;
        const std::size_t n = static_cast<std::size_t>(to - from + 1);
        std::memcpy(buffer + copied, it->second.data() + from, n);
        copied += n;
    }
    return kOk;
}

int writeModuleData(Device& d, const std::byte* data, std::uint32_t length, std::uint32_t address) {
    // Refused before anything is sent when the range, or on level 2 and 3 the whole chunk
    // it is padded to, would wrap past the last address onto the module's identity.
    const std::uint64_t extent =
        d.level() >= 2 && length ? (std::uint64_t{length} + 4095) / 4096 * 4096 : length;
    // On level 2, 4096 bytes at 0xFFFFF000 just fit, while 4097 bytes round up to 8192 and are
    // refused. A zero length passes even with null data; then the address alone is sent.
    if (!rangeFits(address, extent) || (length && !data))
        return kWriteFailed;
    if (!d.open())
        return kWriteNoModule;
    const int result = writeMemory(d, data, length, address);
    settleAfterWrite(d);
    d.close();
    // The cache is emptied after a failed write too, because earlier chunks may already have
    // changed the module.
    d.cache().clear();
    return result;
}

// The cache is emptied whether or not the module accepts the request, but stays as it is when the
// module cannot be opened.
int eraseSector(Device& d, std::uint32_t sector) {
    if (!d.open())
        return kNoModule;
    const bool ok = d.controlRequest(hostToDeviceType(d.level()), nullptr, Erase,
                                     static_cast<std::uint16_t>(sector & 0xFF), 0, 0);
    d.close();
    d.cache().clear();
    return ok ? kOk : kRequestFailed;
}

int isDataInThisBlock(const std::byte* data, std::uint32_t length) {
    // Null data counts as blank, as does a zero length, whose range is empty.
    if (!data)
        return 0;
    return std::any_of(data, data + length, [](std::byte b) { return b != std::byte{0xFF}; }) ? 1
                                                                                              : 0;
}

} // namespace velloran::usbcal

/*
 * Moves control and bulk traffic for one module over a bus handle. open() obtains the handle with
 * the wrapper's parameters, and transfers fail until it has succeeded. For a control request the
 * wrapper first lays out the driver's block, which the handle then sends.
 */
#include "usbcal/Device.h"

namespace velloran::usbcal {

Device::Device(std::string path, int interfaceClass, std::shared_ptr<DriverWrapper> wrapper,
               ModuleBus& bus)
    : path_(std::move(path)), class_(interfaceClass), wrapper_(std::move(wrapper)), bus_(bus) {}

Device::~Device() {
    close();
}

bool Device::open() {
    if (handle_)
        return true;
    if (!wrapper_)
        return false;
    // The last argument is true only for the 16-byte block in a 32-bit process; the 12-, 20- and
    // 24-byte blocks give false.
    handle_ = bus_.open(path_, class_, wrapper_->shareMode(), wrapper_->openFlags(),
                        wrapper_->blockBytes() == 16 && sizeof(void*) == 4);
    return handle_ != nullptr;
}

void Device::close() {
    handle_.reset();
}

bool Device::controlRequest(std::uint8_t requestType, void* data, std::uint8_t request,
                            std::uint16_t value, std::uint16_t index, std::uint16_t length) {
    if (!handle_ || (length && !data))
        return false;
    // init() must come first, since it sets the block and output size read below. For
    // host-to-device requests that size is 0, and the data is reached only through the pointer in
    // the block.
    wrapper_->init({requestType, request, value, index, length}, data);
    const std::span<std::byte> out(static_cast<std::byte*>(wrapper_->outBuffer()),
                                   wrapper_->outSize());
    return handle_->control(wrapper_->controlCode(), wrapper_->inBuffer(), out);
}

std::optional<std::uint16_t> Device::bulkRead(std::byte* buffer, std::uint16_t n) {
    if (!handle_)
        return std::nullopt;
    const auto got = handle_->read({buffer, n});
    if (!got)
        return std::nullopt;
    return static_cast<std::uint16_t>(*got);
}

std::optional<std::uint16_t> Device::bulkWrite(const std::byte* data, std::uint16_t n) {
    if (!handle_)
        return std::nullopt;
    const auto put = handle_->write({data, n});
    if (!put)
        return std::nullopt;
    return static_cast<std::uint16_t>(*put);
}

void Device::setProtocol(bool newProtocol, bool sensor, std::string revision) {
    newProtocol_ = newProtocol;
    sensor_ = sensor;
    revision_ = std::move(revision);
}

} // namespace velloran::usbcal

#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace velloran::usbcal {

// The six fields of a USB control request as the module code states it.
struct ControlSetup {
    std::uint8_t requestType = 0; // bit 7: device to host
    std::uint8_t request = 0;
    std::uint16_t value = 0, index = 0, length = 0;
};

// Turns a control request into the device-control call of one driver: its control code, its
// request block and the output buffer. To add a driver, derive from this class, fill the
// block in init() and give the open parameters of its device path. One instance serves one
// module; it holds only the last request's block.
class DriverWrapper {
public:
    virtual ~DriverWrapper() = default;

    // Fills the block; the output length is `length` for device-to-host requests, else 0.
    // `data` may be null when length is 0.
    void init(const ControlSetup& setup, void* data);
    std::span<const std::byte> inBuffer() const { return {block_.data(), blockBytes()}; }
    std::size_t inSize() const { return blockBytes(); }
    void* outBuffer() const { return data_; }
    std::uint16_t outSize() const { return outLength_; }

    virtual std::uint32_t shareMode() const = 0;
    virtual std::uint32_t openFlags() const = 0;
    virtual std::uint32_t controlCode() const = 0;
    virtual std::size_t blockBytes() const = 0;

protected:
    virtual void fill(const ControlSetup& setup, void* data) = 0;
    void put8(std::size_t at, std::uint8_t v) { block_[at] = std::byte{v}; }
    void put16(std::size_t at, std::uint16_t v);
    void put32(std::size_t at, std::uint32_t v);
    void put64(std::size_t at, std::uint64_t v);
    // The data pointer as the 32-bit layouts carry it: its low 32 bits.
    static std::uint32_t pointer32(const void* p);

private:
    std::array<std::byte, 24> block_{};
    void* data_ = nullptr;
    std::uint16_t outLength_ = 0;
};

// Interface class 0 (an outside driver): 12-byte block without the request type.
class BrunkDriverWrapper final : public DriverWrapper {
public:
    std::uint32_t shareMode() const override { return 3; }
    std::uint32_t openFlags() const override { return 0x60000080; }
    std::uint32_t controlCode() const override { return 0x00222000; }
    std::size_t blockBytes() const override { return 12; }

private:
    void fill(const ControlSetup& s, void* data) override;
};

// Interface class 1 (an outside driver): 20-byte block of 32-bit fields.
class ZebDriverWrapperRev1 final : public DriverWrapper {
public:
    std::uint32_t shareMode() const override { return 0; }
    std::uint32_t openFlags() const override { return 0x40000000; }
    std::uint32_t controlCode() const override { return 0x80002064; }
    std::size_t blockBytes() const override { return 20; }

private:
    void fill(const ControlSetup& s, void* data) override;
};

// Interface class 2 (kusbtmc's send request) from a 32-bit process: the 16-byte block.
class ZebDriverWrapperRev2 final : public DriverWrapper {
public:
    std::uint32_t shareMode() const override { return 0; }
    std::uint32_t openFlags() const override { return 0x40000000; }
    std::uint32_t controlCode() const override { return 0x80002080; }
    std::size_t blockBytes() const override { return 16; }

private:
    void fill(const ControlSetup& s, void* data) override;
};

// Interface class 2 from a 64-bit process: kusbtmc's native 24-byte block (the pointer whole
// at offset 8, the direction byte at 16).
class ZebDriverWrapperRev2Native final : public DriverWrapper {
public:
    std::uint32_t shareMode() const override { return 0; }
    std::uint32_t openFlags() const override { return 0x40000000; }
    std::uint32_t controlCode() const override { return 0x80002080; }
    std::size_t blockBytes() const override { return 24; }

private:
    void fill(const ControlSetup& s, void* data) override;
};

// The wrapper this process uses for interface class 0, 1 or 2 (nullptr for any other).
std::shared_ptr<DriverWrapper> makeDriverWrapper(int interfaceClass);

} // namespace velloran::usbcal

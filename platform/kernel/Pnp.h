#pragma once

#include <array>
#include <cstdint>

namespace velloran::kernel {

// Plug-and-play minor functions.
enum PnpMinor : std::uint8_t {
    IRP_MN_START_DEVICE = 0x00,
    IRP_MN_REMOVE_DEVICE = 0x02,
    IRP_MN_STOP_DEVICE = 0x04,
    IRP_MN_QUERY_DEVICE_RELATIONS = 0x07,
    IRP_MN_QUERY_CAPABILITIES = 0x09,
    IRP_MN_SURPRISE_REMOVAL = 0x17,
};

// Power minor functions.
enum PowerMinor : std::uint8_t {
    IRP_MN_WAIT_WAKE = 0x00,
    IRP_MN_POWER_SEQUENCE = 0x01,
    IRP_MN_SET_POWER = 0x02,
    IRP_MN_QUERY_POWER = 0x03,
};

// System power states S0 (working, 1) to S5 (shutdown, 6); device power states D0 (1) to D3 (4).
enum SystemPower : std::uint32_t {
    PowerSystemUnspecified = 0,
    PowerSystemWorking = 1,
    PowerSystemSleeping1 = 2,
    PowerSystemSleeping2 = 3,
    PowerSystemSleeping3 = 4,
    PowerSystemHibernate = 5,
    PowerSystemShutdown = 6,
};
enum DevicePower : std::uint32_t {
    PowerDeviceUnspecified = 0,
    PowerDeviceD0 = 1,
    PowerDeviceD1 = 2,
    PowerDeviceD2 = 3,
    PowerDeviceD3 = 4,
};
enum class PowerType : std::uint32_t { System = 0, Device = 1 };

// The platform's 64-byte device capabilities record.
struct DeviceCapabilities {
    std::uint16_t size = 0;
    std::uint16_t version = 0;
    std::uint32_t flags = 0; // bit 4 Removable, bit 9 SurpriseRemovalOK, others as the bus sets
    std::uint32_t address = 0;
    std::uint32_t uiNumber = 0;
    std::array<std::uint32_t, 7> deviceState{}; // by system state, index 0 unused
    std::uint32_t systemWake = 0;
    std::uint32_t deviceWake = 0;
    std::uint32_t d1Latency = 0, d2Latency = 0, d3Latency = 0;
};
static_assert(sizeof(DeviceCapabilities) == 64);
inline constexpr std::uint32_t kCapRemovable = 1u << 4;
inline constexpr std::uint32_t kCapSurpriseRemovalOk = 1u << 9;

} // namespace velloran::kernel

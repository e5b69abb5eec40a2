#pragma once

#include "platform/kernel/Device.h"
#include "platform/kernel/Irql.h"
#include "platform/kernel/NtStatus.h"
#include "platform/kernel/Pnp.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace velloran::kernel {

class Irp;

using CompletionRoutine = NtStatus (*)(DeviceObject* device, Irp& irp, void* context);
// Called with the cancel spin lock held; the routine releases it (ioReleaseCancelSpinLock
// with irp.cancelIrql).
using CancelRoutine = void (*)(DeviceObject* device, Irp& irp);

// Control bits of a stack location.
inline constexpr std::uint8_t SL_PENDING_RETURNED = 0x01;
inline constexpr std::uint8_t SL_INVOKE_ON_CANCEL = 0x20;
inline constexpr std::uint8_t SL_INVOKE_ON_SUCCESS = 0x40;
inline constexpr std::uint8_t SL_INVOKE_ON_ERROR = 0x80;

inline constexpr std::uint32_t IOCTL_INTERNAL_USB_SUBMIT_URB = 0x00220003;

// A memory descriptor: the caller's buffer, mapped to a system address on demand.
struct Mdl {
    std::byte* base = nullptr;
    std::size_t length = 0;
    std::byte* mapped = nullptr;
};

struct PowerState {
    PowerType type = PowerType::System;
    std::uint32_t state = 0; // SystemPower or DevicePower
};

// One driver's view of a request.
struct StackLocation {
    std::uint8_t major = 0, minor = 0, control = 0;
    DeviceObject* device = nullptr;
    FileObject* file = nullptr;
    struct {
        std::uint32_t length = 0;
    } rw;
    struct {
        std::uint32_t outputLength = 0, inputLength = 0, code = 0;
    } ioctl;
    void* argument1 = nullptr; // the URB of an internal device control
    PowerState power;
    DeviceCapabilities* capabilities = nullptr;
    CompletionRoutine completion = nullptr;
    void* context = nullptr;
};

struct IoStatusBlock {
    NtStatus status = STATUS_SUCCESS;
    std::uint64_t information = 0;
};

enum class Mode { Kernel, User };

// A request travelling down a device stack and completed back up it. Locations are
// numbered from the bottom; a new request has no current location until it is sent.
class Irp {
public:
    explicit Irp(int stackSize)
        : stack_(static_cast<std::size_t>(stackSize)), current_(stackSize) {}

    StackLocation& current() { return stack_[static_cast<std::size_t>(current_)]; }
    StackLocation& next() { return stack_[static_cast<std::size_t>(current_ - 1)]; }
    int stackCount() const { return static_cast<int>(stack_.size()); }
    int currentIndex() const { return current_; }

    // The current location copied to the next one, without its completion routine.
    void copyCurrentToNext();
    // The next driver gets the current location as it stands.
    void skipCurrent() { ++current_; }
    void setCompletion(CompletionRoutine routine, void* context, bool onSuccess, bool onError,
                       bool onCancel);
    void markPending() { current().control |= SL_PENDING_RETURNED; }

    IoStatusBlock ioStatus;
    std::byte* systemBuffer = nullptr;
    Mdl* mdl = nullptr;
    Mode requestorMode = Mode::Kernel;
    bool pendingReturned = false;
    std::atomic<bool> cancel{false};
    std::atomic<CancelRoutine> cancelRoutine{nullptr};
    Irql cancelIrql = Irql::Passive;
    DeviceObject* cancelDevice = nullptr; // current device when the cancel routine was set
    void* driverContext[4] = {};
    // Runs when completion has passed the top location (the originator's part).
    std::function<void(Irp&)> onComplete;

private:
    friend NtStatus ioCallDriver(DeviceObject& device, Irp& irp);
    friend void ioCompleteRequest(Irp& irp);
    std::vector<StackLocation> stack_;
    int current_;
};

// A request from pool memory (nullptr when the allocation fails), and its release.
Irp* ioAllocateIrp(Kernel& kernel, int stackSize);
void ioFreeIrp(Kernel& kernel, Irp* irp);

// Sends the request to `device` with the next location as its current one.
NtStatus ioCallDriver(DeviceObject& device, Irp& irp);
// Runs completion routines from the current location upward; a routine returning
// STATUS_MORE_PROCESSING_REQUIRED stops the walk (the request then belongs to its driver).
void ioCompleteRequest(Irp& irp);

// Marks the request cancelled and calls its cancel routine, when one is set, with the cancel
// spin lock held. True when a cancel routine was called.
bool ioCancelIrp(Kernel& kernel, Irp& irp);
CancelRoutine ioSetCancelRoutine(Irp& irp, CancelRoutine routine);
Irql ioAcquireCancelSpinLock(Kernel& kernel);
void ioReleaseCancelSpinLock(Kernel& kernel, Irql old);

// The system address of a descriptor's buffer, mapped once; nullptr when mapping fails.
std::byte* mmGetSystemAddress(Kernel& kernel, Mdl& mdl);

} // namespace velloran::kernel

/*
 * Ties the driver's source files together around one DeviceExtension per device, which the
 * routines take directly or reach from the device object. Request handling enters with acquireIo
 * and leaves with releaseIo, and an interrupt wait and its transfer each hold a count of their
 * own. Stop and removal first clear started, then wait for the count to reach zero before they
 * free the device's buffers.
 */
#pragma once
// The driver's routines, shared by its source files.

#include "driver/DeviceExtension.h"
#include "driver/Kusbtmc.h"

namespace velloran::driver {

inline DeviceExtension& extensionOf(kernel::DeviceObject& d) {
    return d.ext<DeviceExtension>();
}
// Both must hold: started is cleared by stop and removal, while a power-down changes devicePower
// and leaves started set.
inline bool serving(const DeviceExtension& e) {
    return e.started.load() && e.devicePower.load() == kernel::PowerDeviceD0;
}
kernel::NtStatus completeRequest(kernel::Irp& irp, kernel::NtStatus status,
                                 std::uint64_t information = 0);

// Outstanding-I/O count.
void acquireIo(DeviceExtension& e);
// The count does not go below zero: a release at 0 leaves 0 and sets the event again.
void releaseIo(DeviceExtension& e);
// Waits until every dispatched request and transfer has called releaseIo.
void waitNoOutstandingIo(DeviceExtension& e);

// On return the lower drivers are done but the request is not completed; the caller has to do
// that.
kernel::NtStatus forwardAndWait(DeviceExtension& e, kernel::Irp& irp);
// Hands the request over; irp must not be touched afterwards.
kernel::NtStatus passDown(DeviceExtension& e, kernel::Irp& irp);
// Cancels after 120 seconds, then still waits for completion, so the URB is the caller's again on
// return.
kernel::NtStatus submitUrbSync(DeviceExtension& e, kernel::usb::Urb& urb);
kernel::NtStatus submitRequestUrbSync(DeviceExtension& e, kernel::usb::Urb& urb);

// Dispatch routines.
kernel::NtStatus addDevice(kernel::DriverObject& driver, kernel::DeviceObject& pdo);
kernel::NtStatus dispatchCreate(kernel::DeviceObject& d, kernel::Irp& irp);
kernel::NtStatus dispatchClose(kernel::DeviceObject& d, kernel::Irp& irp);
kernel::NtStatus dispatchRead(kernel::DeviceObject& d, kernel::Irp& irp);
kernel::NtStatus dispatchWrite(kernel::DeviceObject& d, kernel::Irp& irp);
kernel::NtStatus dispatchFlush(kernel::DeviceObject& d, kernel::Irp& irp);
kernel::NtStatus dispatchDeviceControl(kernel::DeviceObject& d, kernel::Irp& irp);
kernel::NtStatus dispatchPower(kernel::DeviceObject& d, kernel::Irp& irp);
kernel::NtStatus dispatchPnp(kernel::DeviceObject& d, kernel::Irp& irp);

// Plug and play.
kernel::NtStatus startDevice(DeviceExtension& e, kernel::Irp& irp);
kernel::NtStatus queryCapabilities(DeviceExtension& e, kernel::Irp& irp);
kernel::NtStatus stopDevice(DeviceExtension& e, kernel::Irp& irp);
kernel::NtStatus removeDevice(DeviceExtension& e, kernel::Irp& irp);
kernel::NtStatus surpriseRemoval(DeviceExtension& e, kernel::Irp& irp);
void freeDeviceBuffers(DeviceExtension& e);

// Bulk transfers.
kernel::NtStatus bulkTransfer(DeviceExtension& e, kernel::Irp& irp, std::uint32_t pipe,
                              std::byte* systemBuffer, kernel::Mdl* mdl, std::uint32_t length,
                              std::uint32_t timeoutSeconds);

// Interrupt-IN data.
kernel::NtStatus createEventQueue(DeviceExtension& e, kernel::FileObject* owner);
kernel::NtStatus waitInterrupt(DeviceExtension& e, kernel::Irp& irp, std::uint32_t pipe);

// Device control helpers.
kernel::NtStatus resetPipes(DeviceExtension& e, std::uint32_t selector, bool abort);
kernel::NtStatus sendRequest(DeviceExtension& e, kernel::Irp& irp);

// Wake.
bool armWake(DeviceExtension& e, std::uint32_t systemWake);
void disarmWake(DeviceExtension& e);
void rearmWake(DeviceExtension& e);

} // namespace velloran::driver

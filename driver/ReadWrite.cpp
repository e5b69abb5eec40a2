// Create, read, write and flush.
#include "driver/Routines.h"
#include "platform/kernel/Kernel.h"

namespace velloran::driver {

using namespace kernel;

namespace {

// The first four data bytes of a number value; anything else (missing, a text, fewer than
// four bytes) is no time-out.
std::uint32_t timeoutValue(DeviceExtension& e, const char* name) {
    const auto v = e.kernel.registry().query(e.pdo, name);
    if (!v || v->type == DeviceRegistry::Type::String || v->data.size() < 4)
        return 0;
    return static_cast<std::uint32_t>(v->data[0]) | static_cast<std::uint32_t>(v->data[1]) << 8 |
           static_cast<std::uint32_t>(v->data[2]) << 16 |
           static_cast<std::uint32_t>(v->data[3]) << 24;
}

} // namespace

NtStatus dispatchCreate(DeviceObject& d, Irp& irp) {
    DeviceExtension& e = extensionOf(d);
    acquireIo(e);
    FileObject* file = irp.current().file;
    if (file)
        file->context = nullptr;
    NtStatus status = STATUS_SUCCESS;
    if (!serving(e) || !file) {
        status = STATUS_DELETE_PENDING;
    } else if (auto* ctx = e.kernel.pool().make<OpenContext>(kPoolTag); !ctx) {
        status = STATUS_INSUFFICIENT_RESOURCES;
    } else {
        file->context = ctx;
        ctx->readTimeout = timeoutValue(e, kTimeoutReadValue);
        ctx->writeTimeout = timeoutValue(e, kTimeoutWriteValue);
        if (e.interruptIn != kNoPipe)
            status = createEventQueue(e, file);
        if (!ntSuccess(status)) {
            // A handle that fails to open is never closed: its context goes now.
            e.kernel.pool().destroy(ctx, kPoolTag);
            file->context = nullptr;
        }
    }
    completeRequest(irp, status);
    releaseIo(e);
    return status;
}

namespace {

NtStatus readOrWrite(DeviceObject& d, Irp& irp, bool read) {
    DeviceExtension& e = extensionOf(d);
    acquireIo(e);
    NtStatus status;
    auto* ctx =
        irp.current().file ? static_cast<OpenContext*>(irp.current().file->context) : nullptr;
    if (serving(e) && ctx) {
        status = bulkTransfer(e, irp, read ? e.bulkIn : e.bulkOut, nullptr, irp.mdl,
                              irp.current().rw.length, read ? ctx->readTimeout : ctx->writeTimeout);
    } else {
        status = completeRequest(irp, STATUS_FILE_CLOSED);
    }
    releaseIo(e);
    return status;
}

} // namespace

NtStatus dispatchRead(DeviceObject& d, Irp& irp) {
    return readOrWrite(d, irp, true);
}

NtStatus dispatchWrite(DeviceObject& d, Irp& irp) {
    return readOrWrite(d, irp, false);
}

NtStatus dispatchFlush(DeviceObject& d, Irp& irp) {
    DeviceExtension& e = extensionOf(d);
    acquireIo(e);
    for (std::uint32_t k = 0; k < e.pipeCount; ++k) {
        ReadAhead& ra = e.readAhead[k];
        // A buffer in use by a read is that read's; only a free one is discarded.
        if (ra.base && ra.lock && ra.lock->wait(clock::Duration::zero()) == STATUS_SUCCESS) {
            ra.residual = 0;
            ra.position = ra.base;
            ra.lock->set();
        }
    }
    completeRequest(irp, STATUS_SUCCESS);
    releaseIo(e);
    return STATUS_SUCCESS;
}

} // namespace velloran::driver

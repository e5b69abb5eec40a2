/*
 * Issues user-mode style requests to a device stack and collects their results. UserFile::start
 * builds each request together with the Operation that owns it, then sends it; completion calls
 * Operation::finish, which stores the result and signals an event. The blocking calls go through
 * run, which waits for that event, while the asynchronous ones hand the Operation to the caller.
 */
#include "platform/kernel/UserFile.h"

#include "platform/kernel/Kernel.h"

#include <algorithm>
#include <cstring>

namespace velloran::kernel {

Operation::Operation(Kernel& kernel, Irp* irp, std::span<std::byte> output)
    : kernel_(kernel), irp_(irp), output_(output),
      finished_(kernel, Event::Type::Notification, false) {}

Operation::~Operation() {
    if (!finished_.signalled()) {
        cancel();
        // The completion callback holds a raw pointer to this object, and the request may refer to
        // its buffer and MDL, so it has to finish before the members go away.
        finished_.wait();
    }
    ioFreeIrp(kernel_, irp_);
}

bool Operation::wait(std::optional<clock::Duration> timeout) {
    // A timeout gives false and leaves the request in progress; the caller may wait again.
    return finished_.wait(timeout) == STATUS_SUCCESS;
}

void Operation::cancel() {
    if (!finished_.signalled())
        ioCancelIrp(kernel_, *irp_);
}

void Operation::finish(Irp& irp) {
    result_ = {irp.ioStatus.status, irp.ioStatus.information};
    if (!system_.empty() && ntSuccess(result_.status)) {
        // Only a successful device control copies back, limited by three sizes: with 64 bytes in,
        // 16 out and information 20, 16 bytes are copied while the result still reports 20.
        const std::size_t n = std::min<std::size_t>(
            {output_.size(), system_.size(), static_cast<std::size_t>(result_.information)});
        if (n)
            std::memcpy(output_.data(), system_.data(), n);
    }
    // Signalled last, because a waiter reads the result and the output as soon as it wakes.
    finished_.set();
}

UserFile::UserFile(Kernel& kernel, DeviceObject& top) : kernel_(kernel), top_(top) {
    ++top_.openHandles;
}

UserFile::~UserFile() {
    // The close request goes out while this handle still counts as open on the device.
    close();
    --top_.openHandles;
}

NtStatus UserFile::open(Kernel& kernel, const std::string& link, std::unique_ptr<UserFile>& file,
                        bool process32Bit) {
    file.reset();
    DeviceObject* pdo = kernel.interfaces().device(link);
    if (!pdo)
        return STATUS_NO_SUCH_DEVICE;
    std::unique_ptr<UserFile> f(new UserFile(kernel, ioGetAttachedDevice(*pdo)));
    f->file_.device = &f->top_;
    f->file_.process32Bit = process32Bit;
    const IoResult r = f->run(IRP_MJ_CREATE, 0, {}, {}, false);
    // open_ is still false here, so destroying f sends no close for a create that failed; it only
    // takes the handle count back.
    if (!ntSuccess(r.status))
        return r.status;
    f->open_ = true;
    file = std::move(f);
    return STATUS_SUCCESS;
}

NtStatus UserFile::start(std::uint8_t major, std::uint32_t code, std::span<const std::byte> in,
                         std::span<std::byte> out, bool direct, std::unique_ptr<Operation>& op) {
    op.reset();
    Irp* irp = ioAllocateIrp(kernel_, top_.stackSize);
    if (!irp)
        return STATUS_INSUFFICIENT_RESOURCES;
    std::unique_ptr<Operation> o(new Operation(kernel_, irp, out));
    irp->requestorMode = Mode::User;
    StackLocation& s = irp->next();
    s.major = major;
    s.file = &file_;
    if (major == IRP_MJ_DEVICE_CONTROL) {
        s.ioctl.code = code;
        s.ioctl.inputLength = static_cast<std::uint32_t>(in.size());
        s.ioctl.outputLength = static_cast<std::uint32_t>(out.size());
        // One buffer serves both directions, so it takes the larger size: 8 bytes in and 32 out
        // give 32 bytes, the input followed by zeros.
        o->system_.assign(std::max(in.size(), out.size()), std::byte{0});
        if (!in.empty())
            std::memcpy(o->system_.data(), in.data(), in.size());
        irp->systemBuffer = o->system_.empty() ? nullptr : o->system_.data();
    } else if (direct) {
        const std::size_t n = major == IRP_MJ_READ ? out.size() : in.size();
        s.rw.length = static_cast<std::uint32_t>(n);
        if (n) {
            // Reads and writes describe the caller's own memory instead of copying it, so that
            // memory must outlive the operation. A zero length leaves the MDL unset.
            o->mdl_.base = major == IRP_MJ_READ ? out.data() : const_cast<std::byte*>(in.data());
            o->mdl_.length = n;
            irp->mdl = &o->mdl_;
        }
    }
    irp->ioStatus.status = STATUS_SUCCESS;
    // Moving the unique_ptr into op later does not move the Operation, so this pointer stays
    // valid.
    Operation* raw = o.get();
    irp->onComplete = [raw](Irp& r) { raw->finish(r); };
    ioCallDriver(top_, *irp);
    op = std::move(o);
    // Returned even if the request has already completed; the driver's status is found in the
    // operation's result.
    return STATUS_PENDING;
}

IoResult UserFile::run(std::uint8_t major, std::uint32_t code, std::span<const std::byte> in,
                       std::span<std::byte> out, bool direct) {
    std::unique_ptr<Operation> op;
    const NtStatus s = start(major, code, in, out, direct, op);
    // A null operation means that nothing was sent, so s is the final status.
    if (!op)
        return {s, 0};
    op->wait();
    return op->result();
}

IoResult UserFile::read(std::span<std::byte> data) {
    return run(IRP_MJ_READ, 0, {}, data, true);
}
IoResult UserFile::write(std::span<const std::byte> data) {
    return run(IRP_MJ_WRITE, 0, data, {}, true);
}
IoResult UserFile::flush() {
    return run(IRP_MJ_FLUSH_BUFFERS, 0, {}, {}, false);
}
IoResult UserFile::control(std::uint32_t code, std::span<const std::byte> in,
                           std::span<std::byte> out) {
    return run(IRP_MJ_DEVICE_CONTROL, code, in, out, false);
}

NtStatus UserFile::readAsync(std::span<std::byte> data, std::unique_ptr<Operation>& op) {
    return start(IRP_MJ_READ, 0, {}, data, true, op);
}
NtStatus UserFile::writeAsync(std::span<const std::byte> data, std::unique_ptr<Operation>& op) {
    return start(IRP_MJ_WRITE, 0, data, {}, true, op);
}
NtStatus UserFile::controlAsync(std::uint32_t code, std::span<const std::byte> in,
                                std::span<std::byte> out, std::unique_ptr<Operation>& op) {
    return start(IRP_MJ_DEVICE_CONTROL, code, in, out, false, op);
}

NtStatus UserFile::close() {
    if (!open_)
        return STATUS_SUCCESS;
    // The system closes every handle: a close it cannot build at once is built again.
    for (;;) {
        std::unique_ptr<Operation> op;
        start(IRP_MJ_CLOSE, 0, {}, {}, false, op);
        if (op) {
            op->wait();
            // Cleared whatever status the close returned, so a later close, including the
            // destructor's, sends nothing.
            open_ = false;
            return op->result().status;
        }
    }
}

} // namespace velloran::kernel

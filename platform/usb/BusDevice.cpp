#include "platform/usb/BusDevice.h"

#include "platform/kernel/Urb.h"

#include <thread>

namespace velloran::usb {

using namespace kernel;
using namespace kernel::usb;

namespace {

BusDevice& busOf(DeviceObject& d) {
    return **static_cast<BusDevice**>(d.extension);
}

NtStatus completeWith(Irp& irp, NtStatus status) {
    irp.ioStatus.status = status;
    ioCompleteRequest(irp);
    return status;
}

NtStatus ntFromUsbd(UsbdStatus s) {
    if (!usbdError(s))
        return STATUS_SUCCESS;
    if (s == USBD_STATUS_CANCELED)
        return STATUS_CANCELLED;
    if (s == USBD_STATUS_DEVICE_GONE)
        return STATUS_DEVICE_NOT_CONNECTED;
    if (s == USBD_STATUS_INVALID_URB_FUNCTION || s == USBD_STATUS_INVALID_PARAMETER)
        return STATUS_INVALID_PARAMETER;
    return STATUS_UNSUCCESSFUL;
}

// The request type (direction, type, recipient) and, for standard requests, the request
// that a control function stands for. Vendor and class functions take the request from the
// block and the direction from its transfer flags.
struct ControlForm {
    bool known = false;
    std::uint8_t requestType = 0;
    int request = -1; // -1: from the block
    bool fixedDirection = false;
};

ControlForm controlForm(std::uint16_t f) {
    switch (f) {
    case URB_FUNCTION_GET_DESCRIPTOR_FROM_DEVICE:
        return {true, 0x80, 6, true};
    case URB_FUNCTION_SET_DESCRIPTOR_TO_DEVICE:
        return {true, 0x00, 7, true};
    case URB_FUNCTION_SET_FEATURE_TO_DEVICE:
        return {true, 0x00, 3, true};
    case URB_FUNCTION_SET_FEATURE_TO_INTERFACE:
        return {true, 0x01, 3, true};
    case URB_FUNCTION_SET_FEATURE_TO_ENDPOINT:
        return {true, 0x02, 3, true};
    case URB_FUNCTION_SET_FEATURE_TO_OTHER:
        return {true, 0x03, 3, true};
    case URB_FUNCTION_CLEAR_FEATURE_TO_DEVICE:
        return {true, 0x00, 1, true};
    case URB_FUNCTION_CLEAR_FEATURE_TO_INTERFACE:
        return {true, 0x01, 1, true};
    case URB_FUNCTION_CLEAR_FEATURE_TO_ENDPOINT:
        return {true, 0x02, 1, true};
    case URB_FUNCTION_CLEAR_FEATURE_TO_OTHER:
        return {true, 0x03, 1, true};
    case URB_FUNCTION_GET_STATUS_FROM_DEVICE:
        return {true, 0x80, 0, true};
    case URB_FUNCTION_GET_STATUS_FROM_INTERFACE:
        return {true, 0x81, 0, true};
    case URB_FUNCTION_GET_STATUS_FROM_ENDPOINT:
        return {true, 0x82, 0, true};
    case URB_FUNCTION_GET_STATUS_FROM_OTHER:
        return {true, 0x83, 0, true};
    case URB_FUNCTION_GET_DESCRIPTOR_FROM_ENDPOINT:
        return {true, 0x82, 6, true};
    case URB_FUNCTION_SET_DESCRIPTOR_TO_ENDPOINT:
        return {true, 0x02, 7, true};
    case URB_FUNCTION_GET_DESCRIPTOR_FROM_INTERFACE:
        return {true, 0x81, 6, true};
    case URB_FUNCTION_SET_DESCRIPTOR_TO_INTERFACE:
        return {true, 0x01, 7, true};
    case URB_FUNCTION_GET_CONFIGURATION:
        return {true, 0x80, 8, true};
    case URB_FUNCTION_GET_INTERFACE:
        return {true, 0x81, 10, true};
    case URB_FUNCTION_VENDOR_DEVICE:
        return {true, 0x40};
    case URB_FUNCTION_VENDOR_INTERFACE:
        return {true, 0x41};
    case URB_FUNCTION_VENDOR_ENDPOINT:
        return {true, 0x42};
    case URB_FUNCTION_VENDOR_OTHER:
        return {true, 0x43};
    case URB_FUNCTION_CLASS_DEVICE:
        return {true, 0x20};
    case URB_FUNCTION_CLASS_INTERFACE:
        return {true, 0x21};
    case URB_FUNCTION_CLASS_ENDPOINT:
        return {true, 0x22};
    case URB_FUNCTION_CLASS_OTHER:
        return {true, 0x23};
    default:
        return {};
    }
}

} // namespace

BusDevice::BusDevice(Kernel& kernel, UsbDevice& device)
    : kernel_(kernel), device_(device), driver_(kernel) {
    for (auto& r : driver_.majorFunction)
        r = &BusDevice::dispatch;
    // The bus's own objects are not the function driver's: the pool's failure counter is
    // not drawn for them.
    pdo_ = new DeviceObject(kernel, &driver_);
    pdo_->extension = new BusDevice*(this);
    pdo_->flags = 0;
    caps_.deviceState = {0,
                         PowerDeviceD0,
                         PowerDeviceD3,
                         PowerDeviceD3,
                         PowerDeviceD3,
                         PowerDeviceD3,
                         PowerDeviceD3};
    caps_.deviceWake = PowerDeviceD0;
    caps_.systemWake = PowerSystemUnspecified;
}

BusDevice::~BusDevice() {
    kernel_.settle();
    std::vector<TransferId> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, f] : inFlight_)
            ids.push_back(id);
    }
    for (TransferId id : ids)
        device_.cancel(id);
    wake(STATUS_CANCELLED);
    kernel_.settle();
    delete static_cast<BusDevice**>(pdo_->extension);
    delete pdo_;
}

void BusDevice::setCapabilities(const DeviceCapabilities& caps) {
    std::lock_guard lock(mutex_);
    caps_ = caps;
}

void BusDevice::setWaitWakeAnswer(std::optional<NtStatus> status) {
    std::lock_guard lock(mutex_);
    waitWakeAnswer_ = status;
}

bool BusDevice::waitWakeHeld() const {
    std::lock_guard lock(mutex_);
    return waitWake_ != nullptr;
}

std::vector<std::uint32_t> BusDevice::devicePowerStates() const {
    std::lock_guard lock(mutex_);
    return deviceStates_;
}

std::vector<std::uint8_t> BusDevice::pnpRequests() const {
    std::lock_guard lock(mutex_);
    return pnpLog_;
}

std::size_t BusDevice::transfersInFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_.size();
}

NtStatus BusDevice::dispatch(DeviceObject& d, Irp& irp) {
    BusDevice& self = busOf(d);
    switch (irp.current().major) {
    case IRP_MJ_INTERNAL_DEVICE_CONTROL:
        if (irp.current().ioctl.code != IOCTL_INTERNAL_USB_SUBMIT_URB)
            return completeWith(irp, STATUS_INVALID_DEVICE_REQUEST);
        return self.submit(irp);
    case IRP_MJ_PNP:
        return self.pnp(irp);
    case IRP_MJ_POWER:
        return self.power(irp);
    default:
        return completeWith(irp, irp.ioStatus.status);
    }
}

NtStatus BusDevice::submit(Irp& irp) {
    auto* urb = static_cast<Urb*>(irp.current().argument1);
    if (!urb)
        return completeWith(irp, STATUS_INVALID_PARAMETER);
    const std::uint16_t f = urb->header.function;
    auto refuse = [&](UsbdStatus s) {
        urb->header.status = s;
        return completeWith(irp, ntFromUsbd(s));
    };
    switch (f) {
    case URB_FUNCTION_SELECT_CONFIGURATION:
        if (urb->header.length < 24)
            return refuse(USBD_STATUS_INVALID_PARAMETER);
        return completeWith(irp, selectConfiguration(*urb));
    case URB_FUNCTION_ABORT_PIPE:
    case URB_FUNCTION_SYNC_RESET_PIPE_AND_CLEAR_STALL: {
        if (urb->header.length < kPipeRequestUrbBytes)
            return refuse(USBD_STATUS_INVALID_PARAMETER);
        std::uint8_t ep = 0;
        {
            std::lock_guard lock(mutex_);
            const auto it = pipes_.find(urb->transfer.pipe);
            if (it == pipes_.end())
                ep = 0xFF;
            else
                ep = it->second;
        }
        if (ep == 0xFF)
            return refuse(USBD_STATUS_INVALID_PARAMETER);
        if (f == URB_FUNCTION_ABORT_PIPE) {
            abortPipe(ep);
            urb->header.status = USBD_STATUS_SUCCESS;
            return completeWith(irp, STATUS_SUCCESS);
        }
        return refuse(device_.clearHalt(ep));
    }
    case URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER:
        if (urb->header.length < kBulkTransferUrbBytes)
            return refuse(USBD_STATUS_INVALID_PARAMETER);
        return startTransfer(irp, *urb, false);
    default:
        if (!controlForm(f).known || urb->header.length < kControlTransferUrbBytes)
            return refuse(USBD_STATUS_INVALID_URB_FUNCTION);
        return startTransfer(irp, *urb, true);
    }
}

NtStatus BusDevice::selectConfiguration(Urb& urb) {
    if (!urb.select.configuration) {
        // Deconfiguring ends every transfer on the pipes that go away.
        std::vector<TransferId> ids;
        {
            std::lock_guard lock(mutex_);
            pipes_.clear();
            for (const auto& [id, f] : inFlight_)
                if (f.endpoint != 0)
                    ids.push_back(id);
        }
        for (TransferId id : ids)
            device_.cancel(id);
        urb.header.status = device_.setConfiguration(0);
        return ntFromUsbd(urb.header.status);
    }
    // The bus reads the configuration itself and refuses what it cannot walk.
    const std::uint8_t* c = urb.select.configuration;
    const std::size_t total = static_cast<std::size_t>(c[2] | c[3] << 8);
    std::map<std::pair<int, int>, std::vector<const std::uint8_t*>> endpoints;
    std::pair<int, int> current{-1, -1};
    for (std::size_t i = 0; i + 2 <= total;) {
        const std::uint8_t len = c[i], type = c[i + 1];
        if (len < 2 || i + len > total) {
            urb.header.status = USBD_STATUS_INVALID_PARAMETER;
            return STATUS_INVALID_PARAMETER;
        }
        if (type == 4 && len >= 9)
            current = {c[i + 2], c[i + 3]};
        else if (type == 5 && len >= 7 && current.first >= 0)
            endpoints[current].push_back(c + i);
        i += len;
    }
    const UsbdStatus s = device_.setConfiguration(c[5]);
    urb.header.status = s;
    if (usbdError(s))
        return ntFromUsbd(s);
    std::lock_guard lock(mutex_);
    pipes_.clear();
    urb.select.handle = reinterpret_cast<ConfigurationHandle>(this);
    for (InterfaceInformation& info : urb.select.interfaces) {
        const auto& eps = endpoints[{info.interfaceNumber, info.alternateSetting}];
        info.handle = static_cast<std::uintptr_t>(info.interfaceNumber + 1);
        info.pipes.resize(eps.size());
        for (std::size_t k = 0; k < eps.size(); ++k) {
            const std::uint8_t* e = eps[k];
            PipeInformation& p = info.pipes[k];
            p.endpointAddress = e[2];
            p.pipeType = e[3] & 3;
            p.maximumPacketSize = static_cast<std::uint16_t>(e[4] | (e[5] & 0x07) << 8);
            p.interval = e[6];
            p.handle = static_cast<PipeHandle>(0x1000 + e[2]);
            if (p.maximumTransferSize == 0)
                p.maximumTransferSize = 4096;
            pipes_[p.handle] = e[2];
        }
    }
    return STATUS_SUCCESS;
}

NtStatus BusDevice::startTransfer(Irp& irp, Urb& urb, bool control) {
    std::uint8_t ep = 0;
    std::byte* buffer = control ? urb.control.buffer : urb.transfer.buffer;
    Mdl* mdl = control ? urb.control.mdl : urb.transfer.mdl;
    const std::uint32_t length = control ? urb.control.transferLength : urb.transfer.transferLength;
    if (!buffer && mdl)
        buffer = mdl->mapped ? mdl->mapped : mdl->base;
    if (!buffer && length) {
        urb.header.status = USBD_STATUS_INVALID_PARAMETER;
        return completeWith(irp, STATUS_INVALID_PARAMETER);
    }
    if (!control) {
        std::lock_guard lock(mutex_);
        const auto it = pipes_.find(urb.transfer.pipe);
        if (it == pipes_.end()) {
            urb.header.status = USBD_STATUS_INVALID_PARAMETER;
            ep = 0xFF;
        } else {
            ep = it->second;
        }
    }
    if (ep == 0xFF)
        return completeWith(irp, STATUS_INVALID_PARAMETER);
    TransferId id;
    {
        std::lock_guard lock(mutex_);
        id = nextId_++;
        inFlight_[id] = InFlight{&irp, &urb, {}, ep};
    }
    irp.driverContext[0] = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
    irp.markPending();
    ioSetCancelRoutine(irp, &BusDevice::cancelTransfer);
    if (irp.cancel.load() && ioSetCancelRoutine(irp, nullptr)) {
        finishTransfer(id, {USBD_STATUS_CANCELED, 0});
        return STATUS_PENDING;
    }
    const std::span<std::byte> data(buffer, length);
    auto done = [this, id](TransferResult r) { finishTransfer(id, r); };
    if (control) {
        const ControlForm form = controlForm(urb.header.function);
        SetupPacket s;
        const bool in = form.fixedDirection
                            ? (form.requestType & 0x80) != 0
                            : (urb.control.transferFlags & USBD_TRANSFER_DIRECTION_IN);
        s.requestType = static_cast<std::uint8_t>((form.requestType & 0x7F) | (in ? 0x80 : 0));
        s.request =
            form.request >= 0 ? static_cast<std::uint8_t>(form.request) : urb.control.request;
        s.value = urb.control.value;
        s.index = urb.control.index;
        s.length = static_cast<std::uint16_t>(length);
        device_.control(id, s, data, done);
    } else {
        device_.transfer(id, ep, data, done);
    }
    return STATUS_PENDING;
}

void BusDevice::finishTransfer(TransferId id, TransferResult r) {
    InFlight f;
    {
        std::lock_guard lock(mutex_);
        const auto it = inFlight_.find(id);
        if (it == inFlight_.end())
            return;
        f = std::move(it->second);
        inFlight_.erase(it);
    }
    ioSetCancelRoutine(*f.irp, nullptr);
    f.urb->header.status = r.status;
    if (f.urb->header.function == URB_FUNCTION_BULK_OR_INTERRUPT_TRANSFER)
        f.urb->transfer.transferLength = static_cast<std::uint32_t>(r.actual);
    else
        f.urb->control.transferLength = static_cast<std::uint32_t>(r.actual);
    f.irp->ioStatus.information = 0;
    f.irp->ioStatus.status = ntFromUsbd(r.status);
    DispatchScope atDispatch;
    ioCompleteRequest(*f.irp);
}

void BusDevice::cancelTransfer(DeviceObject* d, Irp& irp) {
    // Read before the cancel lock goes: the request may complete at once after it.
    const auto id = static_cast<TransferId>(reinterpret_cast<std::uintptr_t>(irp.driverContext[0]));
    BusDevice& self = busOf(*d);
    ioReleaseCancelSpinLock(self.kernel_, irp.cancelIrql);
    self.device_.cancel(id);
}

void BusDevice::abortPipe(std::uint8_t ep) {
    std::vector<TransferId> ids;
    {
        std::lock_guard lock(mutex_);
        for (const auto& [id, f] : inFlight_)
            if (f.endpoint == ep && ep != 0)
                ids.push_back(id);
    }
    for (TransferId id : ids)
        device_.cancel(id);
}

NtStatus BusDevice::pnp(Irp& irp) {
    StackLocation& s = irp.current();
    {
        std::lock_guard lock(mutex_);
        pnpLog_.push_back(s.minor);
    }
    switch (s.minor) {
    case IRP_MN_START_DEVICE:
        return completeWith(irp, startStatus_.load());
    case IRP_MN_QUERY_CAPABILITIES:
        if (s.capabilities) {
            std::lock_guard lock(mutex_);
            DeviceCapabilities c = caps_;
            c.size = s.capabilities->size;
            c.version = s.capabilities->version;
            c.address = 1;
            c.uiNumber = 1;
            *s.capabilities = c;
        }
        return completeWith(irp, STATUS_SUCCESS);
    case IRP_MN_STOP_DEVICE:
    case IRP_MN_REMOVE_DEVICE:
    case IRP_MN_SURPRISE_REMOVAL:
        return completeWith(irp, STATUS_SUCCESS);
    default:
        return completeWith(irp, irp.ioStatus.status);
    }
}

NtStatus BusDevice::power(Irp& irp) {
    StackLocation& s = irp.current();
    if (s.minor == IRP_MN_WAIT_WAKE) {
        ++waitWakes_;
        std::unique_lock lock(mutex_);
        if (waitWakeAnswer_ || waitWake_) {
            const NtStatus answer = waitWakeAnswer_ ? *waitWakeAnswer_ : STATUS_UNSUCCESSFUL;
            lock.unlock();
            return completeWith(irp, answer);
        }
        waitWake_ = &irp;
        irp.markPending();
        ioSetCancelRoutine(irp, &BusDevice::cancelWaitWake);
        if (irp.cancel.load() && ioSetCancelRoutine(irp, nullptr)) {
            waitWake_ = nullptr;
            lock.unlock();
            completeWith(irp, STATUS_CANCELLED);
        }
        return STATUS_PENDING;
    }
    if (s.minor == IRP_MN_SET_POWER && s.power.type == PowerType::Device) {
        std::lock_guard lock(mutex_);
        deviceStates_.push_back(s.power.state);
    }
    return completeWith(irp, STATUS_SUCCESS);
}

void BusDevice::cancelWaitWake(DeviceObject* d, Irp& irp) {
    BusDevice& self = busOf(*d);
    ioReleaseCancelSpinLock(self.kernel_, irp.cancelIrql);
    {
        std::lock_guard lock(self.mutex_);
        if (self.waitWake_ != &irp)
            return;
        self.waitWake_ = nullptr;
    }
    completeWith(irp, STATUS_CANCELLED);
}

bool BusDevice::wake(NtStatus status) {
    Irp* irp = nullptr;
    {
        std::lock_guard lock(mutex_);
        if (!waitWake_ || !ioSetCancelRoutine(*waitWake_, nullptr))
            return false;
        irp = waitWake_;
        waitWake_ = nullptr;
    }
    DispatchScope atDispatch;
    completeWith(*irp, status);
    return true;
}

} // namespace velloran::usb

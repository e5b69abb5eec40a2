/*
 * Carries out USB transfers with libusb's asynchronous calls and reports each result through the
 * caller's callback. control() and transfer() prepare a libusb transfer and a Pending, and
 * submit() hands both to libusb with the Pending as user data. The event thread of LibusbContext
 * drives the completions: callback() takes the Pending back, removes the transfer from inFlight_
 * and calls `done`. mutex_ guards inFlight_, which the destructor waits to see empty before it
 * closes the handle.
 */
#include "platform/usb/LibusbDevice.h"

#include <cstring>
#include <libusb.h>
#include <vector>

namespace velloran::usb {

using namespace kernel::usb;

// What one transfer needs until it completes. libusb holds it as a raw pointer in user_data, and
// exactly one place takes ownership back: callback() after a successful submission, or submit()
// when libusb refuses it.
struct LibusbDevice::Pending {
    LibusbDevice* device;
    TransferId id;
    TransferDone done;
    // The caller's memory, not a copy: it must stay valid until `done` runs. Bulk and interrupt
    // transfers use it directly as libusb's buffer.
    std::span<std::byte> data;
    std::vector<unsigned char> buffer; // setup packet and data of a control transfer
    bool control = false;
};

LibusbContext::LibusbContext() {
    // On failure no thread is started, so the destructor finds nothing to join and no context to
    // exit.
    if (libusb_init(&context_) != 0) {
        context_ = nullptr;
        return;
    }
    events_ = std::thread([this] {
        while (!stopping_.load()) {
            // The wait is limited to 100000 microseconds, so the loop looks at stopping_ at least
            // about every 0.1 s even when no transfer completes.
            timeval tv{0, 100000};
            libusb_handle_events_timeout_completed(context_, &tv, nullptr);
        }
    });
}

LibusbContext::~LibusbContext() {
    // The thread uses context_, so it must have ended before libusb_exit frees it.
    stopping_ = true;
    if (events_.joinable())
        events_.join();
    if (context_)
        libusb_exit(context_);
}

// One switch serves both kinds of code because they do not overlap: transfer statuses are zero or
// positive, libusb error codes negative. Anything not listed, such as LIBUSB_TRANSFER_ERROR,
// counts as a device that does not respond.
UsbdStatus LibusbDevice::usbdStatus(int s) {
    switch (s) {
    case LIBUSB_TRANSFER_COMPLETED:
        return USBD_STATUS_SUCCESS;
    case LIBUSB_TRANSFER_STALL:
        return USBD_STATUS_STALL_PID;
    case LIBUSB_TRANSFER_CANCELLED:
        return USBD_STATUS_CANCELED;
    case LIBUSB_TRANSFER_NO_DEVICE:
        return USBD_STATUS_DEVICE_GONE;
    case LIBUSB_TRANSFER_OVERFLOW:
        return USBD_STATUS_DATA_OVERRUN;
    case LIBUSB_TRANSFER_TIMED_OUT:
        return USBD_STATUS_DEV_NOT_RESPONDING;
    case LIBUSB_ERROR_NO_DEVICE:
        return USBD_STATUS_DEVICE_GONE;
    case LIBUSB_ERROR_PIPE:
        return USBD_STATUS_STALL_PID;
    case LIBUSB_ERROR_NO_MEM:
        return USBD_STATUS_NO_MEMORY;
    case LIBUSB_ERROR_INVALID_PARAM:
        return USBD_STATUS_INVALID_PARAMETER;
    default:
        return USBD_STATUS_DEV_NOT_RESPONDING;
    }
}

std::unique_ptr<LibusbDevice> LibusbDevice::open(LibusbContext& context, libusb_device* device) {
    (void)context;
    libusb_device_handle* h = nullptr;
    if (libusb_open(device, &h) != 0)
        return nullptr;
    // Must come before the claim below, since libusb detaches the kernel driver at the moment an
    // interface is claimed.
    libusb_set_auto_detach_kernel_driver(h, 1);
    std::unique_ptr<LibusbDevice> d(new LibusbDevice(h));
    libusb_config_descriptor* c = nullptr;
    if (libusb_get_active_config_descriptor(device, &c) == 0 && c) {
        if (c->bNumInterfaces > 0 && c->interface[0].num_altsetting > 0) {
            // Only the first alternate setting of the first interface is read. The low two
            // attribute bits are the transfer type: 2 is bulk, 3 interrupt. endpointType() takes
            // an address not recorded here for bulk.
            const libusb_interface_descriptor& alt = c->interface[0].altsetting[0];
            for (int i = 0; i < alt.bNumEndpoints; ++i)
                d->types_[alt.endpoint[i].bEndpointAddress] = alt.endpoint[i].bmAttributes & 3;
        }
        libusb_free_config_descriptor(c);
    }
    // A failed claim does not fail the opening; setConfiguration() tries again while claimed_ is
    // false.
    d->claimed_ = libusb_claim_interface(h, 0) == 0;
    return d;
}

LibusbDevice::~LibusbDevice() {
    std::vector<libusb_transfer*> left;
    {
        std::lock_guard lock(mutex_);
        for (auto& [id, t] : inFlight_)
            left.push_back(t);
    }
    for (libusb_transfer* t : left)
        libusb_cancel_transfer(t);
    // Completions run on the event thread; wait until every one has been delivered.
    for (;;) {
        std::lock_guard lock(mutex_);
        if (inFlight_.empty())
            break;
    }
    if (claimed_)
        libusb_release_interface(handle_, 0);
    libusb_close(handle_);
}

void LibusbDevice::callback(libusb_transfer* t) {
    // Owns the Pending from here on, so it is freed when the callback returns, after `done` has
    // run.
    std::unique_ptr<Pending> p(static_cast<Pending*>(t->user_data));
    TransferResult r{usbdStatus(t->status), static_cast<std::size_t>(t->actual_length)};
    // libusb's actual_length leaves out the setup packet, so the data starts
    // LIBUSB_CONTROL_SETUP_SIZE bytes into the buffer while r.actual needs no correction.
    if (p->control && r.actual)
        std::memcpy(p->data.data(), p->buffer.data() + LIBUSB_CONTROL_SETUP_SIZE,
                    std::min(r.actual, p->data.size()));
    {
        // Once the entry is gone the destructor may finish, so p->device must not be touched after
        // this block.
        std::lock_guard lock(p->device->mutex_);
        p->device->inFlight_.erase(p->id);
    }
    libusb_free_transfer(t);
    // Runs last and without the lock, so the callback may submit or cancel other transfers on this
    // device.
    p->done(r);
}

void LibusbDevice::submit(TransferId id, libusb_transfer* t, std::unique_ptr<Pending> p) {
    // Kept as a copy because the Pending, with its own `done`, belongs to libusb's callback once
    // the submission succeeds.
    TransferDone done = p->done;
    t->user_data = p.release();
    {
        std::lock_guard lock(mutex_);
        // Recorded before the submission: the completion can run before libusb_submit_transfer
        // returns, and an entry added after it would never be erased and would keep the destructor
        // waiting.
        inFlight_[id] = t;
    }
    const int rc = libusb_submit_transfer(t);
    // After a success `t` may already be freed by callback(), so it is touched again only on
    // failure, when libusb does not call back.
    if (rc != 0) {
        std::unique_ptr<Pending> back(static_cast<Pending*>(t->user_data));
        {
            std::lock_guard lock(mutex_);
            inFlight_.erase(id);
        }
        libusb_free_transfer(t);
        done({usbdStatus(rc), 0});
    }
}

void LibusbDevice::control(TransferId id, const SetupPacket& s, std::span<std::byte> data,
                           TransferDone done) {
    libusb_transfer* t = libusb_alloc_transfer(0);
    if (!t) {
        done({USBD_STATUS_NO_MEMORY, 0});
        return;
    }
    auto p = std::make_unique<Pending>(Pending{this, id, std::move(done), data, {}, true});
    // The buffer lives in the Pending and so lasts as long as the transfer. It holds the setup
    // packet followed by the data.
    p->buffer.assign(LIBUSB_CONTROL_SETUP_SIZE + data.size(), 0);
    libusb_fill_control_setup(p->buffer.data(), s.requestType, s.request, s.value, s.index,
                              static_cast<std::uint16_t>(data.size()));
    // Only a host-to-device request (bit 7 clear) has data to send; for the other direction
    // callback() copies the reply out.
    if (!(s.requestType & 0x80) && !data.empty())
        std::memcpy(p->buffer.data() + LIBUSB_CONTROL_SETUP_SIZE, data.data(), data.size());
    // The setup packet must be filled in first, because libusb takes the transfer's length from
    // it. This call also sets user_data to null, so submit() must follow it. A timeout of 0 means
    // none: a silent device holds the transfer until it is cancelled.
    libusb_fill_control_transfer(t, handle_, p->buffer.data(), &LibusbDevice::callback, nullptr, 0);
    submit(id, t, std::move(p));
}

std::uint8_t LibusbDevice::endpointType(std::uint8_t endpoint) {
    std::lock_guard lock(mutex_);
    const auto it = types_.find(endpoint);
    return it == types_.end() ? static_cast<std::uint8_t>(LIBUSB_TRANSFER_TYPE_BULK) : it->second;
}

void LibusbDevice::transfer(TransferId id, std::uint8_t endpoint, std::span<std::byte> data,
                            TransferDone done) {
    libusb_transfer* t = libusb_alloc_transfer(0);
    if (!t) {
        done({USBD_STATUS_NO_MEMORY, 0});
        return;
    }
    auto p = std::make_unique<Pending>(Pending{this, id, std::move(done), data, {}, false});
    auto* buffer = reinterpret_cast<unsigned char*>(data.data());
    const int length = static_cast<int>(data.size());
    if (endpointType(endpoint) == LIBUSB_TRANSFER_TYPE_INTERRUPT)
        libusb_fill_interrupt_transfer(t, handle_, endpoint, buffer, length,
                                       &LibusbDevice::callback, nullptr, 0);
    else
        libusb_fill_bulk_transfer(t, handle_, endpoint, buffer, length, &LibusbDevice::callback,
                                  nullptr, 0);
    submit(id, t, std::move(p));
}

void LibusbDevice::cancel(TransferId id) {
    // Held during the cancel: callback() needs the same lock to erase the entry before it frees
    // the transfer, so the pointer stays valid here. An id that has already completed is ignored.
    std::lock_guard lock(mutex_);
    const auto it = inFlight_.find(id);
    if (it != inFlight_.end())
        libusb_cancel_transfer(it->second);
}

UsbdStatus LibusbDevice::setConfiguration(std::uint8_t value) {
    // The configuration the device is in already is kept: setting it again resets the
    // device's state and is refused while the system's drivers hold other interfaces.
    int current = -1;
    if (value && libusb_get_configuration(handle_, &current) == 0 && current == value) {
        if (!claimed_)
            claimed_ = libusb_claim_interface(handle_, 0) == 0;
        return USBD_STATUS_SUCCESS;
    }
    // libusb refuses to change the configuration while an interface is claimed, so it is given up
    // first and claimed again afterwards.
    if (claimed_) {
        libusb_release_interface(handle_, 0);
        claimed_ = false;
    }
    // libusb takes -1, not 0, for the unconfigured state.
    const int rc = libusb_set_configuration(handle_, value ? value : -1);
    if (rc != 0)
        return usbdStatus(rc);
    if (value)
        claimed_ = libusb_claim_interface(handle_, 0) == 0;
    return USBD_STATUS_SUCCESS;
}

UsbdStatus LibusbDevice::clearHalt(std::uint8_t endpoint) {
    const int rc = libusb_clear_halt(handle_, endpoint);
    return rc == 0 ? USBD_STATUS_SUCCESS : usbdStatus(rc);
}

} // namespace velloran::usb

/*
 * Keeps simulated modules attached to one driver through a plug and play manager. plug() builds a
 * slot and starts the driver on it; unplug() and pull() fail the device and remove it by surprise.
 * Slots stay in the rack until the destructor, so module pointers handed out remain valid after an
 * unplug.
 */
#include "sim/usbcal/ModuleRack.h"

#include "driver/Kusbtmc.h"

#include <algorithm>

namespace velloran::sim {

ModuleRack::ModuleRack() {
    driver::driverEntry(driver_);
}

ModuleRack::~ModuleRack() {
    kernel_.settle();
    std::lock_guard lock(mutex_);
    for (auto& slot : slots_) {
        if (!slot->unplugged) {
            slot->module->device().unplug();
            pnp_.surpriseRemove(slot->bus->pdo());
        }
        // Runs for unplugged slots too, which have only had their surprise removal. The slots are
        // freed last, as these calls use their bus devices.
        pnp_.remove(slot->bus->pdo());
    }
    kernel_.settle();
    slots_.clear();
}

CalibrationModule* ModuleRack::plug(CalibrationModule::Identity identity) {
    auto slot = std::make_unique<Slot>();
    slot->module = std::make_unique<CalibrationModule>(kernel_, std::move(identity));
    slot->bus = std::make_unique<usb::BusDevice>(kernel_, slot->module->device());
    std::lock_guard lock(mutex_);
    if (!kernel::ntSuccess(pnp_.addDevice(driver_, slot->bus->pdo())))
        return nullptr;
    CalibrationModule* m = slot->module.get();
    // Stored before the start, so a module whose start fails keeps its slot until the destructor
    // removes it; marked unplugged, it has no link.
    slots_.push_back(std::move(slot));
    if (!kernel::ntSuccess(pnp_.start(slots_.back()->bus->pdo()))) {
        slots_.back()->unplugged = true;
        return nullptr;
    }
    return m;
}

void ModuleRack::unplug(CalibrationModule* module) {
    std::lock_guard lock(mutex_);
    for (auto& slot : slots_)
        if (slot->module.get() == module && !slot->unplugged) {
            slot->unplugged = true;
            module->device().unplug();
            pnp_.surpriseRemove(slot->bus->pdo());
        }
}

void ModuleRack::pull(CalibrationModule* module) {
    std::lock_guard lock(mutex_);
    for (auto& slot : slots_)
        if (slot->module.get() == module && !slot->unplugged) {
            slot->unplugged = true;
            module->device().unplug();
            kernel::DeviceObject* pdo = &slot->bus->pdo();
            // The queued work may run after this returns; the pointer holds because the slot stays
            // in the rack.
            kernel_.queueWork([this, pdo] { pnp_.surpriseRemove(*pdo); });
        }
}

std::string ModuleRack::link(const CalibrationModule* module) const {
    std::lock_guard lock(mutex_);
    for (const auto& slot : slots_)
        if (slot->module.get() == module && !slot->unplugged)
            for (const auto& l : kernel_.interfaces().enabled(driver::kInterfaceGuid))
                if (kernel_.interfaces().device(l) == &slot->bus->pdo())
                    return l;
    return {};
}

} // namespace velloran::sim

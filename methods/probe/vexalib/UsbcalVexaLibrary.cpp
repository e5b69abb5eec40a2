/*
 * Forwards the switch-state calls with their arguments unchanged to global functions of the same
 * names; the leading :: keeps a member from calling itself. The cancel check is the one thing kept
 * here, reached through a static function and this object's address.
 */
#include "methods/probe/vexalib/UsbcalVexaLibrary.h"

#include "usbcal/switchstate/switchstate.h"

namespace velloran::probe {

int UsbcalVexaLibrary::GetNumberOfVexaModules() {
    return ::GetNumberOfVexaModules();
}

int UsbcalVexaLibrary::GetVexaModuleModelSerialNumbers(char* model, char* serial, int index) {
    return ::GetVexaModuleModelSerialNumbers(model, serial, index);
}

int UsbcalVexaLibrary::SetVexaOnePortState(int port, int standard, int index) {
    return ::SetVexaOnePortState(port, standard, index);
}

int UsbcalVexaLibrary::SetVexaThruState(int a, int b, int index) {
    return ::SetVexaThruState(a, b, index);
}

void UsbcalVexaLibrary::SetCancelCheck(CancelCheck check) {
    // Stored before registering, so AskCheck finds it; an empty check registers a null function.
    check_ = std::move(check);
    ::SetVexaCancelCheck(check_ ? &UsbcalVexaLibrary::AskCheck : nullptr, this);
}

int UsbcalVexaLibrary::AskCheck(void* self, int waitedMs) {
    const CancelCheck& check = static_cast<UsbcalVexaLibrary*>(self)->check_;
    return check && check(waitedMs) ? 1 : 0;
}

} // namespace velloran::probe

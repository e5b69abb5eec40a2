#include "usbcal/switchstate/switchstate.h"

#include "usbcal/switchstate/SwitchStates.h"
#include "usbcal/vexlink.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace {

constexpr int kTextSize = 512;
constexpr unsigned kSerialAddress = 100, kSerialBytes = 12;
constexpr unsigned kModelAddress = 240, kModelBytes = 20;
constexpr int kUnknownArgument = 1;
constexpr int kSwitchRefused = 8;

// The text of a memory field: up to its first NUL, and a model up to its first comma.
void copyField(char* out, const unsigned char* field, unsigned size, bool model) {
    std::size_t n = 0;
    while (n < size && field[n] != 0 && !(model && field[n] == ',') && n + 1 < kTextSize)
        ++n;
    std::memcpy(out, field, n);
    out[n] = '\0';
}

// Sends the state, then reads it back where the module can say it (level 2 and 3; level 1
// answers 512): a module that took the request and stayed where it was refused the switch.
int switchTo(std::uint16_t word, int index) {
    if (int r = SetState(word, index, 0))
        return r;
    unsigned short now = 0;
    if (GetState(&now, index, 0) == 0 && now != word)
        return kSwitchRefused;
    return 0;
}

} // namespace

extern "C" {

int GetNumberOfVexaModules(void) {
    return GetModuleCount();
}

int GetVexaModuleModelSerialNumbers(char* model, char* serial, int index) {
    if (!model || !serial)
        return kUnknownArgument;
    model[0] = '\0';
    serial[0] = '\0';
    std::array<unsigned char, kModelBytes> m{};
    std::array<unsigned char, kSerialBytes> s{};
    if (int r = ReadModuleData(m.data(), index, kModelBytes, kModelAddress))
        return r;
    if (int r = ReadModuleData(s.data(), index, kSerialBytes, kSerialAddress))
        return r;
    copyField(model, m.data(), kModelBytes, true);
    copyField(serial, s.data(), kSerialBytes, false);
    return 0;
}

int SetVexaOnePortState(int port, int standard, int index) {
    if ((port != 0 && port != 1) || standard < 0 || standard > 2)
        return kUnknownArgument;
    return switchTo(velloran::usbcal::onePortState(port, standard), index);
}

int SetVexaThruState(int a, int b, int index) {
    if (!((a == 0 && b == 1) || (a == 1 && b == 0)))
        return kUnknownArgument;
    return switchTo(velloran::usbcal::kThruState, index);
}

void SetVexaCancelCheck(VexaCancelCheck check, void* context) {
    SetWaitCancelCheck(check, context);
}

} // extern "C"

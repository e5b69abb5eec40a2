// The library's C interface: each function runs its body on the current instance, under one
// hold of the process lock (the named forms look the name up inside the same hold).
#include "usbcal/ModuleMemory.h"
#include "usbcal/ModuleOperations.h"
#include "usbcal/VexadrvrApp.h"
#include "usbcal/WaitCancel.h"
#include "usbcal/vexlink.h"

#include <algorithm>

using namespace velloran::usbcal;

namespace {

// A call whose wait the caller's check ended says so, whatever its body made of the failure.
template <typename Op> int onIndex(int index, Op&& op) {
    // The frame spans the whole call, so its verdict can be read only after withModule() has
    // returned. A cancelled wait then replaces any other result.
    const CancelFrame frame;
    const auto app = currentApp();
    const int r = app ? app->withModule(index, op) : kNoModule;
    return frame.cancelled() ? kCancelled : r;
}
template <typename Op> int onName(const char* model, const char* serial, Op&& op) {
    const CancelFrame frame;
    const auto app = currentApp();
    const int r = app ? app->withNamedModule(model, serial, op) : kNoModule;
    return frame.cancelled() ? kCancelled : r;
}

// Copies text into a caller's fixed-size string, always terminated. Text that is too long is cut:
// with room for 4 characters, "ABCDE" would be stored as "ABC". A null `out` means that the caller
// does not want this value.
void assign(VexlinkString* out, const std::wstring& text) {
    if (!out)
        return;
    const std::size_t n = std::min(text.size(), std::size(out->text) - 1);
    std::copy_n(text.begin(), n, out->text);
    out->text[n] = L'\0';
}

// Views the caller's memory as bytes without copying it; a null pointer stays null.
auto* bytes(unsigned char* p) {
    return reinterpret_cast<std::byte*>(p);
}
auto* bytes(const unsigned char* p) {
    return reinterpret_cast<const std::byte*>(p);
}

// The bodies, shared by the indexed and the named forms.
auto readData(unsigned char* buffer, unsigned length, unsigned offset) {
    // Captures by value, because the lambda runs after this helper has returned. Only the pointer
    // is copied, so the caller's buffer must stay valid until the export returns.
    return [=](Device& d) { return readModuleData(d, bytes(buffer), length, offset); };
}
auto writeData(const unsigned char* data, unsigned length, unsigned address) {
    return [=](Device& d) { return writeModuleData(d, bytes(data), length, address); };
}
auto erase(int sector) {
    // A negative sector reaches eraseSector() as a very large number: -1 becomes 4294967295.
    return [=](Device& d) { return eraseSector(d, static_cast<std::uint32_t>(sector)); };
}
auto setStateOf(int state) {
    // The state is passed on at 32 bits and not cut to the 16 bits of a state word, so 0x10001
    // does not turn into state 1 here.
    return [=](Device& d) { return setState(d, static_cast<std::uint32_t>(state)); };
}
auto getStateOf(unsigned short* state) {
    return [=](Device& d) {
        // The state is read into a local first, so a failed read leaves the caller's value as it
        // was. With a null `state` the read still takes place and its status is returned.
        std::uint16_t s = 0;
        const int r = getState(d, s);
        if (r == kOk && state)
            *state = s;
        return r;
    };
}
auto apiRevision(unsigned short* level) {
    return [=](Device& d) {
        // The level comes from the protocol flags kept in the Device, so this body sends no
        // request and cannot fail. It is 1, 2 or 3.
        if (level)
            *level = static_cast<unsigned short>(d.level());
        return static_cast<int>(kOk);
    };
}
auto firmware(VexlinkString* r1, VexlinkString* r2, VexlinkString* t1, VexlinkString* t2) {
    return [=](Device& d) {
        FirmwareRevision f;
        const int r = getFirmwareRevision(d, f);
        // The four texts are handed over only after success, so a failure never leaves the caller
        // with a mix of new and old strings.
        if (r == kOk) {
            assign(r1, f.first);
            assign(r2, f.second);
            assign(t1, f.firstText);
            assign(t2, f.secondText);
        }
        return r;
    };
}
auto heater(unsigned char* on) {
    return [=](Device& d) {
        std::uint8_t v = 0;
        const int r = getHeaterState(d, v);
        // Unlike the other getters, this one also stores the value when the request failed; it is
        // then 0 unless getHeaterState() set something else. Any other error leaves the caller's
        // byte alone.
        if (on && (r == kOk || r == kRequestFailed))
            *on = v;
        return r;
    };
}
auto setHeater(int on) {
    // The value is not narrowed to a byte, so 256 arrives as 256 and is not mistaken for 0.
    return [=](Device& d) { return setHeaterState(d, static_cast<std::uint32_t>(on)); };
}
auto blink(int led, unsigned char* on, unsigned short* period) {
    return [=](Device& d) {
        std::uint8_t o = 0;
        std::uint16_t p = 0;
        const int r = getLedBlinkState(d, static_cast<std::uint32_t>(led), o, p);
        // Both values are stored or neither, and either pointer may be null when the caller needs
        // only the other.
        if (r == kOk) {
            if (on)
                *on = o;
            if (period)
                *period = p;
        }
        return r;
    };
}
auto setBlink(int led, int on, int period) {
    return [=](Device& d) {
        // All three numbers keep their full width: a period of 65536 arrives as such and does not
        // wrap to 0 as a 16-bit value would.
        return setLedBlinkState(d, static_cast<std::uint32_t>(led), static_cast<std::uint32_t>(on),
                                static_cast<std::uint32_t>(period));
    };
}
auto colour(int led, unsigned char* red, unsigned char* green, unsigned char* blue) {
    return [=](Device& d) {
        std::uint8_t r = 0, g = 0, b = 0;
        // The status is called `s` in this body because `r` is the red value.
        const int s = getLedBrightness(d, static_cast<std::uint32_t>(led), r, g, b);
        if (s == kOk) {
            if (red)
                *red = r;
            if (green)
                *green = g;
            if (blue)
                *blue = b;
        }
        return s;
    };
}
auto setColour(int led, unsigned char red, unsigned char green, unsigned char blue) {
    return [=](Device& d) {
        // The colours are bytes already and cannot leave 0 to 255; only the LED number needs
        // converting.
        return setLedBrightness(d, static_cast<std::uint32_t>(led), red, green, blue);
    };
}
auto condition(unsigned char* out) {
    return [=](Device& d) {
        std::uint8_t c = 0;
        const int r = getMicrocircuitTempCondition(d, c);
        if (r == kOk && out)
            *out = c;
        return r;
    };
}
auto microTemperature(float* out) {
    return [=](Device& d) {
        float t = 0;
        const int r = getMicrocircuitTemperature(d, t);
        if (r == kOk && out)
            *out = t;
        return r;
    };
}
auto climate(float* temperature, float* humidity) {
    return [=](Device& d) {
        float t = 0, h = 0;
        const int r = getTemperatureAndHumidity(d, t, h);
        // Temperature and humidity come from one call and are stored together, so the caller never
        // pairs a new value with an old one.
        if (r == kOk) {
            if (temperature)
                *temperature = t;
            if (humidity)
                *humidity = h;
        }
        return r;
    };
}
// Zeroes an output before the module is looked up, so that it is defined even when the body never
// runs. Only some indexed exports use it; elsewhere a missing module leaves the caller's value
// unchanged.
template <typename T> void preset(T* out) {
    if (out)
        *out = T{};
}

} // namespace

extern "C" {

// Reads 262144 bytes (256 * 1024) from offset 0, so the buffer must have room for all of them. The
// last parameter is ignored.
int ReadModule(unsigned char* buffer, int index, int) {
    return onIndex(index, readData(buffer, 262144, 0));
}
int SetState(int state, int index, int) {
    return onIndex(index, setStateOf(state));
}
// The same read as ReadModule(), limited to the first 1024 bytes.
int ReadModule1K(unsigned char* buffer, int index, int) {
    return onIndex(index, readData(buffer, 1024, 0));
}
// Returns kOk without looking at its arguments, so the result does not show that a module exists.
int Reset(int, int) {
    return kOk;
}
int ReadModuleData(unsigned char* buffer, int index, unsigned int length, unsigned int offset) {
    return onIndex(index, readData(buffer, length, offset));
}
int WriteModuleData(const unsigned char* data, int index, unsigned int length,
                    unsigned int address) {
    return onIndex(index, writeData(data, length, address));
}
int EraseSector(int sector, int index, int) {
    return onIndex(index, erase(sector));
}
// Does not go through withModule(): the listener's destructor joins a thread whose rebuild takes
// the process lock, so holding that lock here could block both.
void DestroyUSBVexaDevChangeListener(void) {
    if (const auto app = currentApp())
        app->destroyDeviceChangeListener();
}
int EraseSectorOfNamedModule(const char* model, const char* serial, int sector) {
    return onName(model, serial, erase(sector));
}
// There is no preset here, unlike in GetModuleAPIRevision(): when the name is not found, `level`
// keeps its old value.
int GetAPIRevisionFromNamedModule(const char* model, const char* serial, unsigned short* level) {
    return onName(model, serial, apiRevision(level));
}
int GetFirmwareRevisionOfNamedModule(const char* model, const char* serial,
                                     VexlinkString* firstRevision, VexlinkString* secondRevision,
                                     VexlinkString* firstText, VexlinkString* secondText) {
    return onName(model, serial, firmware(firstRevision, secondRevision, firstText, secondText));
}
int GetHeaterStateOnNamedModule(const char* model, const char* serial, unsigned char* on) {
    return onName(model, serial, heater(on));
}
// Returns an index and not a status, with -1 when there is no instance. The index can go stale at
// the next rebuild of the list; the named exports avoid this by finding and using the module under
// one hold.
int GetIndexOfNamedModule(const char* model, const char* serial) {
    const CancelFrame frame;
    const auto app = currentApp();
    return app ? app->indexOfNamedModule(model, serial) : -1;
}
int GetLEDBlinkStateFromNamedModule(const char* model, const char* serial, int led,
                                    unsigned char* on, unsigned short* period) {
    return onName(model, serial, blink(led, on, period));
}
int GetLEDBrightnessRGBFromNamedModule(const char* model, const char* serial, int led,
                                       unsigned char* red, unsigned char* green,
                                       unsigned char* blue) {
    return onName(model, serial, colour(led, red, green, blue));
}
int GetMicrocircuitTempConditionFromNamedModule(const char* model, const char* serial,
                                                unsigned char* out) {
    return onName(model, serial, condition(out));
}
int GetMicrocircuitTemperatureFromNamedModule(const char* model, const char* serial,
                                              float* temperature) {
    return onName(model, serial, microTemperature(temperature));
}
int GetModuleAPIRevision(unsigned short* level, int index) {
    // Real levels start at 1, so a 0 left here tells the caller that no level was read.
    preset(level);
    return onIndex(index, apiRevision(level));
}
// 0 can mean an empty list or that no instance is installed.
int GetModuleCount(void) {
    const auto app = currentApp();
    return app ? app->moduleCount() : 0;
}
int GetModuleFirmwareRevision(VexlinkString* firstRevision, VexlinkString* secondRevision,
                              VexlinkString* firstText, VexlinkString* secondText, int index) {
    return onIndex(index, firmware(firstRevision, secondRevision, firstText, secondText));
}
int GetModuleHeaterState(unsigned char* on, int index) {
    // After a failure the 0 looks the same as a heater that is off, so callers must check the
    // status.
    preset(on);
    return onIndex(index, heater(on));
}
int GetModuleLEDBlinkState(int led, unsigned char* on, unsigned short* period, int index) {
    return onIndex(index, blink(led, on, period));
}
int GetModuleLEDBrightnessRGB(int led, unsigned char* red, unsigned char* green,
                              unsigned char* blue, int index) {
    return onIndex(index, colour(led, red, green, blue));
}
int GetModuleMicrocircuitTempCondition(unsigned char* out, int index) {
    preset(out);
    return onIndex(index, condition(out));
}
int GetModuleMicrocircuitTemperature(float* temperature, int index) {
    // 0 is also a possible reading; only the status tells it from a failed call.
    preset(temperature);
    return onIndex(index, microTemperature(temperature));
}
// Neither output is preset, so after a failure both still hold what the caller had in them.
int GetModuleTemperatureAndHumidity(float* temperature, float* humidity, int index) {
    return onIndex(index, climate(temperature, humidity));
}
int GetState(unsigned short* state, int index, int) {
    return onIndex(index, getStateOf(state));
}
int GetStateOnNamedModule(const char* model, const char* serial, unsigned short* state) {
    return onName(model, serial, getStateOf(state));
}
int GetTemperatureAndHumidityFromNamedModule(const char* model, const char* serial,
                                             float* temperature, float* humidity) {
    return onName(model, serial, climate(temperature, humidity));
}
// Works on the caller's memory alone, so it needs no instance, module or lock.
int IsDataInThisBlock(const unsigned char* data, unsigned int length) {
    return isDataInThisBlock(bytes(data), length);
}
int ReadDataFromNamedModule(const char* model, const char* serial, unsigned char* buffer,
                            unsigned int length, unsigned int offset) {
    return onName(model, serial, readData(buffer, length, offset));
}
int SetHeaterStateOnNamedModule(const char* model, const char* serial, int on) {
    return onName(model, serial, setHeater(on));
}
int SetLEDBlinkStateFromNamedModule(const char* model, const char* serial, int led, int on,
                                    int period) {
    return onName(model, serial, setBlink(led, on, period));
}
int SetLEDBrightnessRGBFromNamedModule(const char* model, const char* serial, int led,
                                       unsigned char red, unsigned char green, unsigned char blue) {
    return onName(model, serial, setColour(led, red, green, blue));
}
int SetModuleHeaterState(int on, int index) {
    return onIndex(index, setHeater(on));
}
// The index comes last in the indexed setters, after the values, while the named forms begin with
// the model and serial.
int SetModuleLEDBlinkState(int led, int on, int period, int index) {
    return onIndex(index, setBlink(led, on, period));
}
int SetModuleLEDBrightnessRGB(int led, unsigned char red, unsigned char green, unsigned char blue,
                              int index) {
    return onIndex(index, setColour(led, red, green, blue));
}
int SetStateOnNamedModule(const char* model, const char* serial, int state) {
    return onName(model, serial, setStateOf(state));
}
int WriteDataToNamedModule(const char* model, const char* serial, const unsigned char* data,
                           unsigned int length, unsigned int address) {
    return onName(model, serial, writeData(data, length, address));
}

// `context` is handed back to the check as its first argument, so it must stay valid for as long
// as the check is installed. A nonzero answer ends the wait, and the waiting export then returns
// kCancelled.
void SetWaitCancelCheck(VexlinkCancelCheck check, void* context) {
    setCancelCheck(check, context);
}

} // extern "C"

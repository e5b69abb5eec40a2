#pragma once

#include "platform/com/BStr.h"

#include <chrono>
#include <functional>
#include <string>

class CData;

// The analyzer family's half of a Meas object: CMeas (Meas.h) owns one driver
// and forwards the IMeas operations to the members of the same name, with the
// same arguments and contract (IMeas.h); CMeas itself answers the card and
// address operations, the identification copies and the results that are
// fixed for every module.
//
// Every operation member has a default that is what a module answers for an
// operation it does not support: the value its line in MeasOperationList.h
// gives (mostly 1, not supported; 0 for the label, learn-string, port and
// averaging operations; 3 for ExternalTrigger), no analyzer traffic and no
// argument touched; GetPortCount answers 0 and two ports. A driver overrides
// what its analyzers do.
//
// To add a module (one folder per module, e.g. instruments/trekmod):
//   1. a driver class deriving from CMeasDriver that owns its session
//      (instruments/session) and overrides the operations it serves;
//   2. a MeasModuleInfo (MeasModuleInfo.h) with the module's CLSID, ProgIDs,
//      descriptions, model texts and always-0 slots, and a driver factory;
//   3. a Module.cpp holding VELLORAN_INSTRUMENT_MODULE(info) (InstrumentModule.h);
//   4. its CMakeLists.txt: include(${CMAKE_SOURCE_DIR}/platform/com/ComModule.cmake)
//      and velloran_com_module(<target> SOURCES ... LIBS velloran_instruments_core ...).
class CMeasDriver {
public:
    using BSTR = velloran::com::BSTR;

    virtual ~CMeasDriver() = default; // closes the driver's session

    // --- session ----------------------------------------------------------
    // The VISA resource name the next Init opens (at most 99 characters).
    virtual void SetSessionAddress(const char* address) = 0;
    // The identification read by the last successful Init; empty before.
    virtual const char* GetIdentification() const = 0;
    // Opens the session and reads the identification: 0 open (also when it
    // already was), 1 failed. A failed open keeps nothing, so the next Init
    // tries again.
    virtual int Init() = 0;
    // Called by OpenCardInst when the identification names a served model.
    virtual void OnModelRecognised() {}
    // The observer every wait on the analyzer asks (IMeasWait.h); a driver without waits
    // ignores it.
    virtual void SetWaitObserver(std::function<bool(std::chrono::milliseconds waited)>) {}
    // Told when a wait ends without its answer, with the failure's text.
    virtual void SetWaitFailedObserver(std::function<void(const std::string& failure)>) {}
    // What the last failed wait or refused reply was, naming its command; "" when none.
    virtual const char* LastFailure() const { return ""; }
    virtual void ClearLastFailure() {}
    // The learn-string length SetLearnStr sets before sending (mnemonic modules).
    virtual void SetLearnStringLength(short) {}

    // --- operations ---------------------------------------------------------
    // Each operation that CMeas forwards, with the default its line in
    // MeasOperationList.h gives.
#define MEAS_DRIVER_DEFAULT(name, params, args, result)                                            \
    virtual int name params {                                                                      \
        ignoreArguments args;                                                                      \
        return result;                                                                             \
    }
#define MEAS_DRIVER_DEFAULT_Meas(name, params, args)
#define MEAS_DRIVER_DEFAULT_Custom(name, params, args)
#define MEAS_DRIVER_DEFAULT_0(name, params, args) MEAS_DRIVER_DEFAULT(name, params, args, 0)
#define MEAS_DRIVER_DEFAULT_1(name, params, args) MEAS_DRIVER_DEFAULT(name, params, args, 1)
#define MEAS_DRIVER_DEFAULT_3(name, params, args) MEAS_DRIVER_DEFAULT(name, params, args, 3)
#define MEAS_OPERATION(slot, name, params, args, answer)                                           \
    MEAS_DRIVER_DEFAULT_##answer(name, params, args)
#include "instruments/core/MeasOperationList.h"
#undef MEAS_OPERATION
#undef MEAS_DRIVER_DEFAULT_3
#undef MEAS_DRIVER_DEFAULT_1
#undef MEAS_DRIVER_DEFAULT_0
#undef MEAS_DRIVER_DEFAULT_Custom
#undef MEAS_DRIVER_DEFAULT_Meas
#undef MEAS_DRIVER_DEFAULT

    // The defaults written out (Custom), and the members behind operations that
    // CMeas answers itself.
    virtual int GetPortCount(int* count) {
        if (!count)
            return 1;
        *count = 2;
        return 0;
    }
    virtual int RecallCalSet(const char*) {
        return 1;
    } // the name as 8-bit text

protected:
    // Marks the arguments of a default as deliberately untouched.
    template <class... T> static void ignoreArguments(const T&...) {}
};

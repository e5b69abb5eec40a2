#pragma once

#include "platform/com/BStr.h"
#include "platform/com/Unknown.h"

class CData;

// The instrument interface every instrument module serves. The applications
// create the module's Meas object by CLSID, query IMeas and call these
// operations through the function table; a module implements all of them, in
// the order of MeasOperationList.h (0-2 IUnknown, 3-6 IDispatch, then 7-97), which also
// notes each operation's particular results.
//
// Common rules:
// - Every operation returns 0 for success (or "yes" for the predicates marked
//   P) and a non-zero value for failure, "no" or "not supported". It never
//   throws.
// - CData* arrays belong to the caller, sized by it to the number of points;
//   the module fills or reads elements 0..size-1 in place and never resizes.
//   A reply whose point count differs from the size fails and leaves the array
//   as it was.
// - char* buffers belong to the caller: identification and addresses at least
//   100 characters (the applications pass 260), sweep-mode names at least 12,
//   learn strings 30000 bytes. BSTR arguments stay the caller's.
// - Frequencies in hertz, times in seconds, power in dBm, IF bandwidth in hertz;
//   ports are 1-based.
// - Slots 7-54 are also named to late binding (DISPID = slot - 6).
// The operations are declared from MeasOperationList.h; change them there.
class IMeas : public velloran::com::IDispatch {
public:
    static constexpr velloran::com::IID iid =
        velloran::com::makeGuid("{F6C91E5D-EFF4-11D2-9508-E759F1224F5A}");

    using BSTR = velloran::com::BSTR;

#define MEAS_OPERATION(slot, name, params, args, answer) virtual int name params = 0;
#include "instruments/core/MeasOperationList.h"
#undef MEAS_OPERATION

protected:
    ~IMeas() = default;
};

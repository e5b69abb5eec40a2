#include "platform/com/HResult.h"

#include <cstdio>

namespace velloran::com {

const char* name(HRESULT hr) {
    switch (hr) {
#define VELLORAN_HR_NAME(x)                                                                        \
    case x:                                                                                        \
        return #x;
        VELLORAN_HR_NAME(S_OK)
        VELLORAN_HR_NAME(S_FALSE)
        VELLORAN_HR_NAME(E_NOTIMPL)
        VELLORAN_HR_NAME(E_NOINTERFACE)
        VELLORAN_HR_NAME(E_POINTER)
        VELLORAN_HR_NAME(E_ABORT)
        VELLORAN_HR_NAME(E_FAIL)
        VELLORAN_HR_NAME(E_UNEXPECTED)
        VELLORAN_HR_NAME(E_ACCESSDENIED)
        VELLORAN_HR_NAME(E_OUTOFMEMORY)
        VELLORAN_HR_NAME(E_INVALIDARG)
        VELLORAN_HR_NAME(CLASS_E_NOAGGREGATION)
        VELLORAN_HR_NAME(CLASS_E_CLASSNOTAVAILABLE)
        VELLORAN_HR_NAME(REGDB_E_READREGDB)
        VELLORAN_HR_NAME(REGDB_E_WRITEREGDB)
        VELLORAN_HR_NAME(REGDB_E_CLASSNOTREG)
        VELLORAN_HR_NAME(CO_E_CLASSSTRING)
        VELLORAN_HR_NAME(CO_E_DLLNOTFOUND)
        VELLORAN_HR_NAME(CO_E_ERRORINDLL)
        VELLORAN_HR_NAME(SELFREG_E_CLASS)
        VELLORAN_HR_NAME(DISP_E_UNKNOWNNAME)
        VELLORAN_HR_NAME(DISP_E_MEMBERNOTFOUND)
#undef VELLORAN_HR_NAME
    }
    thread_local char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08X", static_cast<unsigned>(hr));
    return buffer;
}

} // namespace velloran::com

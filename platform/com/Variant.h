#pragma once

#include "platform/com/BStr.h"
#include "platform/com/HResult.h"

#include <cstdint>

// What a late-bound call's `params` and `result` point to (IDispatch::Invoke): the caller's
// arguments as a DISPPARAMS of VARIANTs, and a VARIANT for the method's value. The type codes
// and the layout rules are the customary ones:
//   - rgvarg holds the arguments last first: rgvarg[cArgs - 1] is the first parameter.
//   - A by-reference argument is its type with VT_BYREF and points to the caller's variable;
//     VT_BYREF | VT_VARIANT points to a VARIANT of the caller's that holds the value.
//   - The caller owns the VARIANTs and every text in them.
namespace velloran::com {

using VARTYPE = std::uint16_t;

inline constexpr VARTYPE VT_EMPTY = 0;
inline constexpr VARTYPE VT_I2 = 2;
inline constexpr VARTYPE VT_I4 = 3;
inline constexpr VARTYPE VT_R4 = 4;
inline constexpr VARTYPE VT_R8 = 5;
inline constexpr VARTYPE VT_BSTR = 8;
inline constexpr VARTYPE VT_VARIANT = 12;
inline constexpr VARTYPE VT_INT = 22;
inline constexpr VARTYPE VT_BYREF = 0x4000;

struct VARIANT {
    VARTYPE vt = VT_EMPTY;
    std::uint16_t reserved1 = 0;
    std::uint16_t reserved2 = 0;
    std::uint16_t reserved3 = 0;
    union {
        void* byref = nullptr;
        std::int16_t iVal;
        std::int32_t lVal;
        int intVal;
        float fltVal;
        double dblVal;
        BSTR bstrVal;
        std::int16_t* piVal;
        std::int32_t* plVal;
        int* pintVal;
        float* pfltVal;
        double* pdblVal;
        BSTR* pbstrVal;
        VARIANT* pvarVal;
    };
};

struct DISPPARAMS {
    VARIANT* rgvarg = nullptr;
    std::int32_t* rgdispidNamedArgs = nullptr;
    std::uint32_t cArgs = 0;
    std::uint32_t cNamedArgs = 0;
};

// Invoke's flags: what the caller asks of the member.
inline constexpr std::uint16_t DISPATCH_METHOD = 1;
inline constexpr std::uint16_t DISPATCH_PROPERTYGET = 2;
inline constexpr std::uint16_t DISPATCH_PROPERTYPUT = 4;

// Invoke's refusals of the arguments; the position of the refused one goes to argError.
inline constexpr HRESULT DISP_E_TYPEMISMATCH = code(0x80020005u);
inline constexpr HRESULT DISP_E_NONAMEDARGS = code(0x80020007u);
inline constexpr HRESULT DISP_E_OVERFLOW = code(0x8002000Au);
inline constexpr HRESULT DISP_E_BADPARAMCOUNT = code(0x8002000Eu);

inline void VariantInit(VARIANT* v) {
    v->vt = VT_EMPTY;
    v->byref = nullptr;
}

// Frees the text a VARIANT owns and leaves it empty.
inline HRESULT VariantClear(VARIANT* v) {
    if (v->vt == VT_BSTR) {
        SysFreeString(v->bstrVal);
    }
    VariantInit(v);
    return S_OK;
}

} // namespace velloran::com

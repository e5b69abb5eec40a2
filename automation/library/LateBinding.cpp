#include "automation/library/LateBinding.h"

#include <cmath>
#include <limits>

namespace permivo::late {

namespace {

// *p into out, when p points anywhere.
template <class From, class To> bool Read(const From* p, To& out) {
    if (p == nullptr) {
        return false;
    }
    out = *p;
    return true;
}

// The variant a VT_BYREF | VT_VARIANT argument points to, else the argument itself; null for
// a null pointer to one.
com::VARIANT* Held(com::VARIANT& v) {
    return v.vt == (com::VT_BYREF | com::VT_VARIANT) ? v.pvarVal : &v;
}

// The value of an integer argument, by value or by reference.
bool Integer(const com::VARIANT& v, std::int32_t& out) {
    switch (v.vt) {
    case com::VT_I2:
        out = v.iVal;
        return true;
    case com::VT_I4:
        out = v.lVal;
        return true;
    case com::VT_INT:
        out = v.intVal;
        return true;
    case com::VT_BYREF | com::VT_I2:
        return Read(v.piVal, out);
    case com::VT_BYREF | com::VT_I4:
        return Read(v.plVal, out);
    case com::VT_BYREF | com::VT_INT:
        return Read(v.pintVal, out);
    default:
        return false;
    }
}

// The value of a numeric argument.
bool Real(const com::VARIANT& v, double& out) {
    std::int32_t whole = 0;
    if (Integer(v, whole)) {
        out = whole;
        return true;
    }
    switch (v.vt) {
    case com::VT_R4:
        out = v.fltVal;
        return true;
    case com::VT_R8:
        out = v.dblVal;
        return true;
    case com::VT_BYREF | com::VT_R4:
        return Read(v.pfltVal, out);
    case com::VT_BYREF | com::VT_R8:
        return Read(v.pdblVal, out);
    default:
        return false;
    }
}

} // namespace

com::HRESULT Take(com::VARIANT& v, std::int32_t& out) {
    const com::VARIANT* held = Held(v);
    return held && Integer(*held, out) ? com::S_OK : com::DISP_E_TYPEMISMATCH;
}

com::HRESULT Take(com::VARIANT& v, double& out) {
    const com::VARIANT* held = Held(v);
    return held && Real(*held, out) ? com::S_OK : com::DISP_E_TYPEMISMATCH;
}

com::HRESULT Take(com::VARIANT& v, float& out) {
    double value = 0;
    if (const com::HRESULT hr = Take(v, value); com::failed(hr)) {
        return hr;
    }
    // Converting a finite double beyond a float's range is undefined: refused as too large.
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max()) {
        return com::DISP_E_OVERFLOW;
    }
    out = static_cast<float>(value);
    return com::S_OK;
}

com::HRESULT Take(com::VARIANT& v, com::BSTR& out) {
    const com::VARIANT* held = Held(v);
    if (held == nullptr) {
        return com::DISP_E_TYPEMISMATCH;
    }
    if (held->vt == com::VT_BSTR) {
        out = held->bstrVal;
        return com::S_OK;
    }
    if (held->vt == (com::VT_BYREF | com::VT_BSTR) && held->pbstrVal) {
        out = *held->pbstrVal;
        return com::S_OK;
    }
    return com::DISP_E_TYPEMISMATCH;
}

// References point to the caller's variable: one the argument names, or the value a
// VT_BYREF | VT_VARIANT argument points to.
com::HRESULT Take(com::VARIANT& v, std::int32_t*& out) {
    com::VARIANT* held = Held(v);
    if (held == nullptr) {
        return com::DISP_E_TYPEMISMATCH;
    }
    switch (held->vt) {
    case com::VT_BYREF | com::VT_I4:
        out = held->plVal;
        return com::S_OK;
    case com::VT_BYREF | com::VT_INT:
        out = held->pintVal;
        return com::S_OK;
    case com::VT_I4:
    case com::VT_INT:
        if (held == &v) {
            break; // a value, not a variable
        }
        out = &held->lVal;
        return com::S_OK;
    default:
        break;
    }
    return com::DISP_E_TYPEMISMATCH;
}

com::HRESULT Take(com::VARIANT& v, float*& out) {
    com::VARIANT* held = Held(v);
    if (held == nullptr) {
        return com::DISP_E_TYPEMISMATCH;
    }
    if (held->vt == (com::VT_BYREF | com::VT_R4)) {
        out = held->pfltVal;
        return com::S_OK;
    }
    if (held->vt == com::VT_R4 && held != &v) {
        out = &held->fltVal;
        return com::S_OK;
    }
    return com::DISP_E_TYPEMISMATCH;
}

com::HRESULT Take(com::VARIANT& v, com::BSTR*& out) {
    com::VARIANT* held = Held(v);
    if (held == nullptr) {
        return com::DISP_E_TYPEMISMATCH;
    }
    if (held->vt == (com::VT_BYREF | com::VT_BSTR)) {
        out = held->pbstrVal;
        return com::S_OK;
    }
    if (held->vt == com::VT_BSTR && held != &v) {
        out = &held->bstrVal;
        return com::S_OK;
    }
    return com::DISP_E_TYPEMISMATCH;
}

} // namespace permivo::late

#pragma once

#include <cstdint>

// Status codes of the component layer: negative values are failures. The values
// are the customary ones, so that codes shown to an operator or logged compare
// with what other tools print.
namespace velloran::com {

using HRESULT = std::int32_t;

constexpr HRESULT code(std::uint32_t bits) {
    return static_cast<HRESULT>(bits);
}

inline constexpr HRESULT S_OK = 0;
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_NOTIMPL = code(0x80004001u);
inline constexpr HRESULT E_NOINTERFACE = code(0x80004002u);
inline constexpr HRESULT E_POINTER = code(0x80004003u);
inline constexpr HRESULT E_ABORT = code(0x80004004u);
inline constexpr HRESULT E_FAIL = code(0x80004005u);
inline constexpr HRESULT E_UNEXPECTED = code(0x8000FFFFu);
inline constexpr HRESULT E_ACCESSDENIED = code(0x80070005u);
inline constexpr HRESULT E_OUTOFMEMORY = code(0x8007000Eu);
inline constexpr HRESULT E_INVALIDARG = code(0x80070057u);
inline constexpr HRESULT CLASS_E_NOAGGREGATION = code(0x80040110u);
inline constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = code(0x80040111u);
inline constexpr HRESULT REGDB_E_READREGDB = code(0x80040150u);
inline constexpr HRESULT REGDB_E_WRITEREGDB = code(0x80040151u);
inline constexpr HRESULT REGDB_E_CLASSNOTREG = code(0x80040154u);
inline constexpr HRESULT CO_E_CLASSSTRING = code(0x800401F3u);
inline constexpr HRESULT CO_E_DLLNOTFOUND = code(0x800401F8u);
inline constexpr HRESULT CO_E_ERRORINDLL = code(0x800401F9u);
inline constexpr HRESULT SELFREG_E_CLASS = code(0x80040201u);
inline constexpr HRESULT DISP_E_UNKNOWNNAME = code(0x80020006u);
inline constexpr HRESULT DISP_E_MEMBERNOTFOUND = code(0x80020003u);

constexpr bool succeeded(HRESULT hr) {
    return hr >= 0;
}
constexpr bool failed(HRESULT hr) {
    return hr < 0;
}

// A short name for logs and messages ("E_NOINTERFACE"), or the hexadecimal code.
const char* name(HRESULT hr);

} // namespace velloran::com

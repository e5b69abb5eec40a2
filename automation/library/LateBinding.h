#pragma once
// Late-bound calls of the classes' methods (IDispatch::Invoke): each member id names one
// method of the class's interface, whose parameter types say which VARIANTs it takes. The
// arguments are checked and converted, then the method is called through the function table,
// so that a late-bound call forwards exactly as an early-bound one does.
//
// What each parameter type takes (a VT_BYREF | VT_VARIANT argument is read through):
//   long, int          VT_I2, VT_I4, VT_INT, also by reference
//   float, double      those and VT_R4, VT_R8; a double beyond a float's range is an overflow
//   text (BSTR)        VT_BSTR, also by reference
//   long*, int*        VT_BYREF | VT_I4 or VT_BYREF | VT_INT (the caller's variable)
//   float*             VT_BYREF | VT_R4
//   text* (BSTR*)      VT_BYREF | VT_BSTR
// A reference that is null reaches the method, which refuses it as it refuses a null pointer.

#include "platform/com/BStr.h"
#include "platform/com/HResult.h"
#include "platform/com/Variant.h"

#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>
#include <utility>

namespace permivo {

static_assert(std::is_same_v<int, std::int32_t>, "int and long parameters cross alike");

namespace late {

namespace com = velloran::com;

// S_OK with the parameter's value, else the refusal (DISP_E_TYPEMISMATCH, DISP_E_OVERFLOW).
com::HRESULT Take(com::VARIANT& v, std::int32_t& out);
com::HRESULT Take(com::VARIANT& v, float& out);
com::HRESULT Take(com::VARIANT& v, double& out);
com::HRESULT Take(com::VARIANT& v, com::BSTR& out);
com::HRESULT Take(com::VARIANT& v, std::int32_t*& out);
com::HRESULT Take(com::VARIANT& v, float*& out);
com::HRESULT Take(com::VARIANT& v, com::BSTR*& out);

// The argument of parameter `position`, or the first refusal with its index in rgvarg.
template <class T>
bool TakeArgument(const com::DISPPARAMS& params, std::size_t position, T& out, com::HRESULT& hr,
                  std::uint32_t& refused) {
    const std::uint32_t index = params.cArgs - 1 - static_cast<std::uint32_t>(position);
    hr = Take(params.rgvarg[index], out);
    if (com::failed(hr)) {
        refused = index;
        return false;
    }
    return true;
}

template <class I, class... P, std::size_t... K>
com::HRESULT Call(I& object, com::HRESULT (I::*method)(P...), const com::DISPPARAMS* params,
                  std::uint32_t* argError, std::index_sequence<K...>) {
    if (params == nullptr) {
        return com::E_POINTER;
    }
    if (params->cNamedArgs != 0) {
        return com::DISP_E_NONAMEDARGS;
    }
    if (params->cArgs != sizeof...(P)) {
        return com::DISP_E_BADPARAMCOUNT;
    }
    if (sizeof...(P) != 0 && params->rgvarg == nullptr) {
        return com::E_POINTER;
    }
    std::tuple<std::decay_t<P>...> args{};
    com::HRESULT hr = com::S_OK;
    std::uint32_t refused = 0;
    if (!(TakeArgument(*params, K, std::get<K>(args), hr, refused) && ...)) {
        if (argError) {
            *argError = refused;
        }
        return hr;
    }
    return (object.*method)(std::get<K>(args)...);
}

template <class> struct MethodOf;
template <class I, class... P> struct MethodOf<com::HRESULT (I::*)(P...)> {
    using Object = I;
    static constexpr std::size_t kParams = sizeof...(P);
};

} // namespace late

// One member of a class's late-bound table: its name and the call of its method.
template <class I> struct LateMethod {
    const char* name;
    velloran::com::HRESULT (*invoke)(I& object, const velloran::com::DISPPARAMS* params,
                                     std::uint32_t* argError);
};

template <auto Method>
velloran::com::HRESULT InvokeLate(typename late::MethodOf<decltype(Method)>::Object& object,
                                  const velloran::com::DISPPARAMS* params,
                                  std::uint32_t* argError) {
    return late::Call(object, Method, params, argError,
                      std::make_index_sequence<late::MethodOf<decltype(Method)>::kParams>());
}

// The row of `Method` in a table: Late<&ICoaxialProbe::Mean>("Mean").
template <auto Method>
constexpr LateMethod<typename late::MethodOf<decltype(Method)>::Object> Late(const char* name) {
    return {name, &InvokeLate<Method>};
}

} // namespace permivo

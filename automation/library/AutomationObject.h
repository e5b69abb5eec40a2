#pragma once
// The reference counting and late-binding slots of the three classes, around their shared
// AutomationCore. Member ids are the 1-based positions in the class's late-bound table.

#include "automation/library/AutomationCore.h"
#include "automation/library/LateBinding.h"
#include "platform/com/ServerModule.h"
#include "platform/com/Unknown.h"

#include <cstdint>
#include <span>
#include <strings.h>

namespace permivo {

template <class Interface> class AutomationObject : public Interface {
public:
    AutomationObject(const AttachParameters& parameters,
                     std::span<const LateMethod<Interface>> methods)
        : core_(parameters), methods_(methods) {}
    AutomationObject(const AutomationObject&) = delete;
    AutomationObject& operator=(const AutomationObject&) = delete;

    velloran::com::HRESULT QueryInterface(const velloran::com::IID& iid, void** object) override {
        if (!object) {
            return velloran::com::E_POINTER;
        }
        if (iid == velloran::com::IUnknown::iid || iid == velloran::com::IDispatch::iid ||
            iid == Interface::iid) {
            *object = static_cast<Interface*>(this);
            AddRef();
            return velloran::com::S_OK;
        }
        *object = nullptr;
        return velloran::com::E_NOINTERFACE;
    }
    std::uint32_t AddRef() override { return refs_.add(); }
    std::uint32_t Release() override {
        const std::uint32_t left = refs_.release();
        if (left == 0) {
            delete this;
        }
        return left;
    }

    velloran::com::HRESULT GetTypeInfoCount(std::uint32_t* count) override {
        if (!count) {
            return velloran::com::E_POINTER;
        }
        *count = 0;
        return velloran::com::S_OK;
    }
    velloran::com::HRESULT GetTypeInfo(std::uint32_t, std::uint32_t, void** typeInfo) override {
        if (typeInfo) {
            *typeInfo = nullptr;
        }
        return velloran::com::E_NOTIMPL;
    }
    velloran::com::HRESULT GetIDsOfNames(const velloran::com::IID&, const char* const* names,
                                         std::uint32_t count, std::uint32_t,
                                         std::int32_t* dispIds) override {
        if (!names || !dispIds) {
            return velloran::com::E_POINTER;
        }
        velloran::com::HRESULT hr = velloran::com::S_OK;
        for (std::uint32_t i = 0; i < count; ++i) {
            dispIds[i] = -1;
            for (std::size_t m = 0; names[i] && m < methods_.size(); ++m) {
                if (::strcasecmp(names[i], methods_[m].name) == 0) {
                    dispIds[i] = static_cast<std::int32_t>(m + 1);
                    break;
                }
            }
            if (dispIds[i] < 0) {
                hr = velloran::com::DISP_E_UNKNOWNNAME;
            }
        }
        return hr;
    }
    // A method call (DISPATCH_METHOD) with positional arguments (Variant.h, LateBinding.h)
    // answers what the method answers through the function table; the result VARIANT, when
    // given, is left empty, as the methods return nothing but their HRESULT. Named arguments,
    // and a property access that is not also a method call, are refused.
    velloran::com::HRESULT Invoke(std::int32_t dispId, const velloran::com::IID&, std::uint32_t,
                                  std::uint16_t flags, void* params, void* result, void*,
                                  std::uint32_t* argError) override {
        if (dispId < 1 || dispId > static_cast<std::int32_t>(methods_.size()) ||
            (flags & velloran::com::DISPATCH_METHOD) == 0) {
            return velloran::com::DISP_E_MEMBERNOTFOUND;
        }
        if (result) {
            velloran::com::VariantInit(static_cast<velloran::com::VARIANT*>(result));
        }
        return methods_[static_cast<std::size_t>(dispId - 1)].invoke(
            *this, static_cast<const velloran::com::DISPPARAMS*>(params), argError);
    }

protected:
    virtual ~AutomationObject() = default;
    AutomationCore core_;

private:
    velloran::com::RefCount refs_;
    std::span<const LateMethod<Interface>> methods_;
};

} // namespace permivo

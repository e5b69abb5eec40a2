#pragma once

#include "platform/com/Unknown.h"

// The interface of the small module that the component-layer tests load.
class ICounter : public velloran::com::IUnknown {
public:
    static constexpr velloran::com::IID iid =
        velloran::com::makeGuid("{5A0C6E21-93B4-4F7A-8D1E-0C2B7A9E4F11}");
    virtual int Add(int amount) = 0;
    // Objects of the module alive now.
    virtual long LiveObjects() = 0;

protected:
    ~ICounter() = default;
};

inline constexpr velloran::com::CLSID kCounterClsid =
    velloran::com::makeGuid("{5A0C6E22-93B4-4F7A-8D1E-0C2B7A9E4F11}");
inline constexpr velloran::com::CATID kCounterCategory =
    velloran::com::makeGuid("{5A0C6E23-93B4-4F7A-8D1E-0C2B7A9E4F11}");

#pragma once

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <cstdint>

// The reference-counted object model of the instrument modules. An interface is
// an abstract class whose virtual functions are its slots, in declaration order;
// each carries its identifier as `iid`. Objects are destroyed by their last
// Release, never by delete through an interface.
namespace velloran::com {

class IUnknown {
public:
    static constexpr IID iid = makeGuid("{00000000-0000-0000-C000-000000000046}");

    // Slot 0: fills `object` with an added reference to the interface `iid`, or
    // null and E_NOINTERFACE; E_POINTER for a null `object`.
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    // Slots 1 and 2: the counts returned are for diagnostics only.
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    static constexpr IID iid = makeGuid("{00000001-0000-0000-C000-000000000046}");

    // A new object queried for `iid`; CLASS_E_NOAGGREGATION for a non-null `outer`.
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) = 0;
    // Keeps the module loaded while `lock` is held.
    virtual HRESULT LockServer(bool lock) = 0;

protected:
    ~IClassFactory() = default;
};

// The four late-binding slots of a dual interface. Late-bound calls of the
// instrument modules go through the function table; here names map to DISPIDs.
class IDispatch : public IUnknown {
public:
    static constexpr IID iid = makeGuid("{00020400-0000-0000-C000-000000000046}");

    virtual HRESULT GetTypeInfoCount(std::uint32_t* count) = 0;
    virtual HRESULT GetTypeInfo(std::uint32_t index, std::uint32_t locale, void** typeInfo) = 0;
    // DISPIDs of `count` names (matched without regard to case); DISP_E_UNKNOWNNAME
    // with -1 for each name not found.
    virtual HRESULT GetIDsOfNames(const IID& reserved, const char* const* names,
                                  std::uint32_t count, std::uint32_t locale,
                                  std::int32_t* dispIds) = 0;
    virtual HRESULT Invoke(std::int32_t dispId, const IID& reserved, std::uint32_t locale,
                           std::uint16_t flags, void* params, void* result, void* exception,
                           std::uint32_t* argError) = 0;

protected:
    ~IDispatch() = default;
};

} // namespace velloran::com

#pragma once

#include "platform/com/Unknown.h"

// What the test module's Meas objects tell about their driver's session use.
class IMeasProbe : public velloran::com::IUnknown {
public:
    static constexpr velloran::com::IID iid =
        velloran::com::makeGuid("{6B1E0F3A-5C2D-4E8F-9A7B-3C4D5E6F7A80}");
    virtual int InitCalls() = 0;    // session opens attempted
    virtual int SessionOpens() = 0; // of which succeeded
    virtual const char* SessionAddress() = 0;

protected:
    ~IMeasProbe() = default;
};

inline constexpr const char* kTestMeasClsidText = "{6B1E0F3A-5C2D-4E8F-9A7B-3C4D5E6F7A81}";
// An address the probe driver opens; its identification then names the model "VTEST".
inline constexpr const char* kProbeGoodAddress = "PROBE::VTEST::INSTR";
inline constexpr const char* kProbeIdentification = "Velloran,VTEST,0001,1.0";

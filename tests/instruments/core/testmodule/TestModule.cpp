// An instrument module built like the real ones, with a driver that serves no
// operation: its answers are those of CMeas and the driver defaults. The driver
// counts its session opens, shown through IMeasProbe.
#include "instruments/core/InstrumentModule.h"
#include "tests/instruments/core/testmodule/Probe.h"

#include <cstring>
#include <string>

using namespace velloran;

namespace {

class CProbeDriver : public CMeasDriver {
public:
    void SetSessionAddress(const char* address) override { m_address = address ? address : ""; }
    const char* GetIdentification() const override { return m_identification.c_str(); }
    int Init() override {
        ++m_initCalls;
        if (m_open)
            return 0;
        if (m_address != kProbeGoodAddress)
            return 1; // nothing kept: the next Init tries again
        m_open = true;
        ++m_opens;
        m_identification = kProbeIdentification;
        return 0;
    }

    std::string m_address;
    std::string m_identification;
    bool m_open = false;
    int m_initCalls = 0;
    int m_opens = 0;
};

class CProbedMeas final : public CMeas, public IMeasProbe {
public:
    CProbedMeas(const instruments::MeasModuleInfo& info, std::unique_ptr<CMeasDriver> driver)
        : CMeas(info, std::move(driver)) {}

    com::HRESULT QueryInterface(const com::IID& iid, void** object) override {
        if (object && iid == IMeasProbe::iid) {
            *object = static_cast<IMeasProbe*>(this);
            AddRef();
            return com::S_OK;
        }
        return CMeas::QueryInterface(iid, object);
    }
    std::uint32_t AddRef() override { return CMeas::AddRef(); }
    std::uint32_t Release() override { return CMeas::Release(); }

    int InitCalls() override { return driver()->m_initCalls; }
    int SessionOpens() override { return driver()->m_opens; }
    const char* SessionAddress() override { return driver()->m_address.c_str(); }

    static com::HRESULT Create(const com::IID& iid, void** object) {
        auto* meas = new (std::nothrow)
            CProbedMeas(CInstrumentApp::Get()->Info(), std::make_unique<CProbeDriver>());
        if (!meas)
            return com::E_OUTOFMEMORY;
        com::HRESULT hr = meas->QueryInterface(iid, object);
        meas->Release();
        return hr;
    }

private:
    CProbeDriver* driver() { return static_cast<CProbeDriver*>(GetDriver()); }
};

const instruments::MeasModuleInfo& TestModuleInfo() {
    static const instruments::MeasModuleInfo info = [] {
        instruments::MeasModuleInfo i;
        i.moduleName = "VelloranTestMeas";
        i.clsid = *com::parseGuid(kTestMeasClsidText);
        i.progIdDescription = "Velloran test instrument.";
        i.versionIndependentProgIdDescription = "Velloran test instrument";
        i.clsidDescription = "Velloran test instrument.";
        i.typeLibrary = com::makeGuid("{6B1E0F3A-5C2D-4E8F-9A7B-3C4D5E6F7A82}");
        i.libid = com::makeGuid("{6B1E0F3A-5C2D-4E8F-9A7B-3C4D5E6F7A83}");
        i.models = {"VTEST"};
        i.makeDriver = [] { return std::unique_ptr<CMeasDriver>(new CProbeDriver); };
        return i;
    }();
    return info;
}

} // namespace

VELLORAN_INSTRUMENT_MODULE_CLASS(TestModuleInfo(), &CProbedMeas::Create)

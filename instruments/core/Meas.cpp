#include "instruments/core/Meas.h"

#include "instruments/core/InstrumentApp.h"
#include "instruments/core/MeasOperations.h"

#include <cstring>
#include <new>

using namespace velloran::com;

namespace {

// Copies `text` whole when it fits in kAddressSize - 1 characters, else its start.
void copyAddress(char* out, const char* text) {
    if (!text) {
        out[0] = '\0';
        return;
    }
    const std::size_t n = ::strnlen(text, CMeas::kAddressSize - 1);
    std::memcpy(out, text, n);
    out[n] = '\0';
}

// Into a caller's buffer of at least kAddressSize characters.
void copyOut(char* out, const char* text) {
    if (out)
        copyAddress(out, text);
}

} // namespace

CMeas::CMeas(const velloran::instruments::MeasModuleInfo& info, std::unique_ptr<CMeasDriver> driver)
    : m_info(info), m_alwaysZero(info.alwaysZero()), m_driver(std::move(driver)) {}

CMeas::~CMeas() = default;

HRESULT CMeas::Create(const IID& iid, void** object) {
    auto* app = CInstrumentApp::Get();
    if (!app || !app->Info().makeDriver)
        return E_UNEXPECTED;
    try {
        auto driver = app->Info().makeDriver();
        if (!driver)
            return E_OUTOFMEMORY;
        auto* meas = new CMeas(app->Info(), std::move(driver));
        HRESULT hr = meas->QueryInterface(iid, object);
        meas->Release();
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

template <class F> int CMeas::Forward(int slot, F&& call) noexcept {
    int result = 1;
    try {
        result = call();
    } catch (...) {
        result = 1;
    }
    return m_alwaysZero[static_cast<std::size_t>(slot)] ? 0 : result;
}

// --- IUnknown / IDispatch ----------------------------------------------------

HRESULT CMeas::QueryInterface(const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    if (iid == IUnknown::iid || iid == IDispatch::iid || iid == IMeas::iid) {
        *object = static_cast<IMeas*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

std::uint32_t CMeas::AddRef() {
    return m_refs.add();
}

std::uint32_t CMeas::Release() {
    const std::uint32_t left = m_refs.release();
    if (left == 0)
        delete this;
    return left;
}

HRESULT CMeas::GetTypeInfoCount(std::uint32_t* count) {
    if (!count)
        return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT CMeas::GetTypeInfo(std::uint32_t, std::uint32_t, void** typeInfo) {
    if (typeInfo)
        *typeInfo = nullptr;
    return E_NOTIMPL;
}

HRESULT CMeas::GetIDsOfNames(const IID&, const char* const* names, std::uint32_t count,
                             std::uint32_t, std::int32_t* dispIds) {
    if (!names || !dispIds)
        return E_POINTER;
    HRESULT hr = S_OK;
    for (std::uint32_t i = 0; i < count; ++i) {
        dispIds[i] = velloran::instruments::measDispId(names[i]);
        if (dispIds[i] < 0)
            hr = DISP_E_UNKNOWNNAME;
    }
    return hr;
}

// Late-bound calls are not taken: the suite calls through the function table.
HRESULT CMeas::Invoke(std::int32_t dispId, const IID&, std::uint32_t, std::uint16_t, void*, void*,
                      void*, std::uint32_t*) {
    constexpr int kLastDispId = velloran::instruments::kLastDispatchSlot - 6;
    if (dispId < 1 || dispId > kLastDispId)
        return DISP_E_MEMBERNOTFOUND;
    return E_NOTIMPL;
}

// --- operations decided here ---------------------------------------------------

int CMeas::SetCardBSTR(BSTR bstr) {
    try {
        m_cardIdentifier = ansiFromBstr(bstr);
    } catch (...) {
        return 1;
    }
    return 0;
}

int CMeas::OpenCardInst() {
    // A session that did not open has nothing to identify: that is a failure,
    // whatever identification an earlier attempt may have left.
    if (Init() != 0)
        return 1;
    const char* id = m_driver->GetIdentification();
    if (!id)
        return 1;
    for (const auto& model : m_info.models) {
        if (std::strstr(id, model.c_str())) {
            try {
                m_driver->OnModelRecognised();
            } catch (...) {
            }
            return 0;
        }
    }
    return 1;
}

int CMeas::Init() {
    return Forward(9, [&] { return m_driver->Init(); });
}

int CMeas::SetCardInst(char* card, char* inst) {
    copyAddress(m_cardAddress, card);
    copyAddress(m_instrumentAddress, inst);
    m_driver->SetSessionAddress(m_instrumentAddress);
    return 0;
}

int CMeas::GetCardInst(char* card, char* inst) {
    copyOut(card, m_cardAddress);
    copyOut(inst, m_instrumentAddress);
    m_driver->SetSessionAddress(m_instrumentAddress);
    return 0;
}

int CMeas::GetInstrumentId(char* Id) {
    const char* id = m_driver->GetIdentification();
    copyOut(Id, id ? id : "");
    return 0;
}

int CMeas::GetIdString(char* Id) {
    return GetInstrumentId(Id);
}

int CMeas::KillModelessBox() {
    ClearLabels();
    return 0;
}

int CMeas::SetLearnStr(char* Ls, short* bytes) {
    return Forward(44, [&] {
        if (bytes)
            m_driver->SetLearnStringLength(*bytes);
        return m_driver->SetLearnString(Ls);
    });
}

int CMeas::RecallCalSet(BSTR* name) {
    return Forward(76, [&] {
        const std::string wanted = name ? ansiFromBstr(*name) : std::string();
        if (m_info.recallOnlyListedCalSets) {
            BStr list; // stays empty when the list cannot be read
            GetCalSetList(list.put());
            if (list.ansi().find(wanted) == std::string::npos)
                return 1;
        }
        return m_driver->RecallCalSet(wanted.c_str());
    });
}

// --- operations forwarded to the driver -------------------------------------------

#define MEAS_FORWARD(slot, op, params, args)                                                       \
    int CMeas::op params {                                                                         \
        return Forward(slot, [&] { return m_driver->op args; });                                   \
    }

MEAS_FORWARD(10, Preset, (), ())
MEAS_FORWARD(11, Setup_inst, (double* FrequencyList, int NumFrequency, int Mode),
             (FrequencyList, NumFrequency, Mode))
MEAS_FORWARD(12, MeasStd, (CData * s11), (s11))
MEAS_FORWARD(13, DownloadCal, (CData * dir, CData* sm, CData* resp), (dir, sm, resp))
MEAS_FORWARD(14, LabelOkCancel, (BSTR * title), (title))
MEAS_FORWARD(15, LabelInst, (BSTR * title), (title))
MEAS_FORWARD(16, SetOkCancel, (), ())
MEAS_FORWARD(17, CheckOkCancel, (int* result), (result))
MEAS_FORWARD(19, CorrectionOff, (), ())
MEAS_FORWARD(20, ClearLabels, (), ())
MEAS_FORWARD(21, Continous, (), ())
MEAS_FORWARD(22, ReadStartFrequency, (double* Start), (Start))
MEAS_FORWARD(23, ReadNumPoints, (int* Points), (Points))
MEAS_FORWARD(24, ReadStopFrequency, (double* Stop), (Stop))
MEAS_FORWARD(25, SetS11, (), ())
MEAS_FORWARD(26, SetS21, (), ())
MEAS_FORWARD(27, SetS12, (), ())
MEAS_FORWARD(28, SetS22, (), ())
MEAS_FORWARD(29, RetMeas, (CData * s11), (s11))
MEAS_FORWARD(30, GetMinFreq, (double* min), (min))
MEAS_FORWARD(31, GetMaxFreq, (double* max), (max))
MEAS_FORWARD(32, GetMaxPoints, (int* num), (num))
MEAS_FORWARD(33, Hold, (), ())
MEAS_FORWARD(37, TwoPortOn, (), ())
MEAS_FORWARD(38, OnePortOn, (), ())
MEAS_FORWARD(39, GetLearnString, (char* Ls), (Ls))
MEAS_FORWARD(40, SetLearnString, (char* Ls), (Ls))
MEAS_FORWARD(42, LabelOk, (), ())
MEAS_FORWARD(43, IsRT, (), ())
MEAS_FORWARD(45, GetLearnStr, (char* Ls, short* bytes), (Ls, bytes))
MEAS_FORWARD(46, DataToMemory, (), ())
MEAS_FORWARD(47, DataDivMemory, (), ())
MEAS_FORWARD(48, DisplayData, (), ())
MEAS_FORWARD(49, FwdTwoPortOn, (), ())
MEAS_FORWARD(50, HasListMode, (), ())
MEAS_FORWARD(51, ExternalTrigger, (), ())
MEAS_FORWARD(52, CheckExternal, (), ())
MEAS_FORWARD(53, Local, (), ())
MEAS_FORWARD(54, SweepMode, (char* Mode), (Mode))
MEAS_FORWARD(55, GateOn, (), ())
MEAS_FORWARD(56, GateOff, (), ())
MEAS_FORWARD(57, TimeDomainOn, (), ())
MEAS_FORWARD(58, TimeDomainOff, (), ())
MEAS_FORWARD(59, FindTimeDomainPeak, (double* time), (time))
MEAS_FORWARD(60, SetGate, (double centre, double span, int shape), (centre, span, shape))
MEAS_FORWARD(61, MeasRaw, (CData * data), (data))
MEAS_FORWARD(62, DownloadData, (CData * data), (data))
MEAS_FORWARD(63, DownloadMemory, (CData * data), (data))
MEAS_FORWARD(64, DownloadTwoPortCal,
             (CData * ed1, CData* er1, CData* es1, CData* ex21, CData* et21, CData* el21,
              CData* ex12, CData* et12, CData* el12, CData* ed2, CData* er2, CData* es2),
             (ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2))
MEAS_FORWARD(65, UploadTwoPortCal,
             (CData * ed1, CData* er1, CData* es1, CData* ex21, CData* et21, CData* el21,
              CData* ex12, CData* et12, CData* el12, CData* ed2, CData* er2, CData* es2),
             (ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2))
MEAS_FORWARD(66, TriggerSweep, (), ())
MEAS_FORWARD(67, ContinuousSweep, (), ())
MEAS_FORWARD(68, SetTimeDomainRange, (double start, double stop), (start, stop))
MEAS_FORWARD(69, SaveCalSet, (const char* name), (name))
MEAS_FORWARD(70, CorrectionOn, (), ())
MEAS_FORWARD(71, InternalCalOpen, (), ())
MEAS_FORWARD(72, InternalCalShort, (), ())
MEAS_FORWARD(73, InternalCalLoad, (), ())
MEAS_FORWARD(74, InternalCalPort, (), ())
MEAS_FORWARD(75, GetCalSetList, (BSTR * list), (list))
MEAS_FORWARD(77, RunCalWizard, (), ())
MEAS_FORWARD(78, SetCalSetKind, (int kind), (kind))
MEAS_FORWARD(79, LogMagFormat, (), ())
MEAS_FORWARD(80, Autoscale, (), ())
MEAS_FORWARD(81, Spare81, (), ())
MEAS_FORWARD(82, Spare82, (double value), (value))
MEAS_FORWARD(83, SetPower, (double power), (power))
MEAS_FORWARD(84, SetIFBW, (double bw), (bw))
MEAS_FORWARD(85, SetFrequencySweep, (double start, double stop, int points), (start, stop, points))
MEAS_FORWARD(86, CreateTwoPortCalSet, (const char* name), (name))
MEAS_FORWARD(87, Spare87, (int a, int b, int c, int d, int e), (a, b, c, d, e))
MEAS_FORWARD(88, GetMarkerMax, (double* value, double* position), (value, position))
MEAS_FORWARD(89, CenterOnPeak, (), ())
MEAS_FORWARD(90, SetDisplayScale, (double refPosition, double perDivision, double refLevel),
             (refPosition, perDivision, refLevel))
MEAS_FORWARD(91, UploadOnePortCal, (CData * ed, CData* er, CData* es), (ed, er, es))
MEAS_FORWARD(92, ReadPower, (double* power), (power))
MEAS_FORWARD(93, ReadIFBW, (double* bw), (bw))
MEAS_FORWARD(94, SetPorts, (int port1, int port2), (port1, port2))
MEAS_FORWARD(95, GetPortCount, (int* count), (count))
MEAS_FORWARD(96, SetDisplayFormat, (const char* format, char* oldFormat, int size),
             (format, oldFormat, size))
MEAS_FORWARD(97, SetAverageCount, (int count), (count))

#undef MEAS_FORWARD

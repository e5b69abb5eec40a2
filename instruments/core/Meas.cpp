#include "instruments/core/Meas.h"

#include "instruments/core/InstrumentApp.h"
#include "instruments/core/MeasOperations.h"

#include <cstring>
#include <new>

using namespace velloran::com;
using velloran::instruments::MeasSlot;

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
    if (iid == IMeasWait::iid) {
        *object = static_cast<IMeasWait*>(this);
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

// --- IMeasWait ------------------------------------------------------------------

int CMeas::SetWaitObserver(IInstrumentWaitObserver* observer) {
    try {
        if (observer) {
            m_driver->SetWaitObserver([observer](std::chrono::milliseconds waited) {
                return observer->WaitCancelled(static_cast<int>(waited.count()));
            });
            m_driver->SetWaitFailedObserver(
                [observer](const std::string& failure) { observer->WaitFailed(failure.c_str()); });
        } else {
            m_driver->SetWaitObserver({});
            m_driver->SetWaitFailedObserver({});
        }
    } catch (...) {
        return 1;
    }
    return 0;
}

int CMeas::GetLastFailure(char* text, int size) {
    if (!text || size <= 0)
        return 1;
    const char* failure = m_driver->LastFailure();
    const std::size_t n = ::strnlen(failure, static_cast<std::size_t>(size - 1));
    std::memcpy(text, failure, n);
    text[n] = '\0';
    return n > 0 ? 0 : 1;
}

int CMeas::ClearLastFailure() {
    m_driver->ClearLastFailure();
    return 0;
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
    return Forward(MeasSlot::Init, [&] { return m_driver->Init(); });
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
    return Forward(MeasSlot::SetLearnStr, [&] {
        if (bytes)
            m_driver->SetLearnStringLength(*bytes);
        return m_driver->SetLearnString(Ls);
    });
}

int CMeas::RecallCalSet(BSTR* name) {
    return Forward(MeasSlot::RecallCalSet, [&] {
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

#define MEAS_FORWARD(slot, name, params, args)                                                     \
    int CMeas::name params {                                                                       \
        return Forward(slot, [&] { return m_driver->name args; });                                 \
    }
#define MEAS_FORWARD_Meas(slot, name, params, args)
#define MEAS_FORWARD_Custom MEAS_FORWARD
#define MEAS_FORWARD_0 MEAS_FORWARD
#define MEAS_FORWARD_1 MEAS_FORWARD
#define MEAS_FORWARD_3 MEAS_FORWARD
#define MEAS_OPERATION(slot, name, params, args, answer)                                           \
    MEAS_FORWARD_##answer(slot, name, params, args)
#include "instruments/core/MeasOperationList.h"
#undef MEAS_OPERATION
#undef MEAS_FORWARD_3
#undef MEAS_FORWARD_1
#undef MEAS_FORWARD_0
#undef MEAS_FORWARD_Custom
#undef MEAS_FORWARD_Meas
#undef MEAS_FORWARD

#include "instruments/fake/FakeMeas.h"

#include "model/data/Data.h"
#include "instruments/core/MeasOperations.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace velloran::instruments {

using com::HRESULT;

namespace {

std::string numberText(double value) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, r.ptr);
}

// Copies at most `limit` characters and a terminating zero.
void copyText(char* out, const std::string& text, std::size_t limit) {
    if (!out)
        return;
    const std::size_t n = std::min(text.size(), limit);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

constexpr std::size_t kShortText = 99; // the smallest identification or address buffer holds 100

} // namespace

// Builds one call record.
class FakeMeas::Recorder {
public:
    explicit Recorder(std::string op) { call_.op = std::move(op); }
    Recorder& num(double v) {
        call_.args.push_back(numberText(v));
        return *this;
    }
    Recorder& text(const char* s) {
        call_.args.push_back(s ? std::string(s) : "null");
        return *this;
    }
    Recorder& text(const std::string& s) {
        call_.args.push_back(s);
        return *this;
    }
    Recorder& ptr(const void* p) {
        call_.args.push_back(p ? "ptr" : "null");
        return *this;
    }
    Recorder& data(const CData* d) {
        if (!d) {
            call_.args.push_back("null");
            call_.arrays.emplace_back();
            return *this;
        }
        call_.args.push_back("CData[" + std::to_string(d->GetSize()) + "]");
        call_.arrays.emplace_back(d->begin(), d->end());
        return *this;
    }
    Call take() { return std::move(call_); }

private:
    Call call_;
};

com::ComPtr<FakeMeas> FakeMeas::create() {
    return com::ComPtr<FakeMeas>::adopt(new FakeMeas());
}

void FakeMeas::setResult(std::string_view op, int result) {
    std::lock_guard lock(mutex_);
    results_[std::string(op)] = result;
}

void FakeMeas::queueResults(std::string_view op, std::vector<int> results) {
    std::lock_guard lock(mutex_);
    auto& q = queued_[std::string(op)];
    q.insert(q.end(), results.begin(), results.end());
}

void FakeMeas::setIdentification(std::string text) {
    std::lock_guard lock(mutex_);
    identification_ = std::move(text);
}

void FakeMeas::setTrace(std::string_view parameter, std::vector<CComplex> points) {
    std::lock_guard lock(mutex_);
    traces_[std::string(parameter)] = std::move(points);
}

void FakeMeas::setErrorTerms(std::array<std::vector<CComplex>, 12> terms) {
    std::lock_guard lock(mutex_);
    terms_ = std::move(terms);
}

void FakeMeas::setNumber(std::string_view op, double value) {
    std::lock_guard lock(mutex_);
    numbers_[std::string(op)] = value;
}

void FakeMeas::setText(std::string_view op, std::string text) {
    std::lock_guard lock(mutex_);
    texts_[std::string(op)] = std::move(text);
}

void FakeMeas::setHook(std::string_view op, std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    hooks_[std::string(op)] = std::move(hook);
}

std::vector<FakeMeas::Call> FakeMeas::calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<std::string> FakeMeas::callNames() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> names;
    for (const auto& c : calls_)
        names.push_back(c.op);
    return names;
}

int FakeMeas::count(std::string_view op) const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::count_if(calls_.begin(), calls_.end(), [&](const Call& c) { return c.op == op; }));
}

void FakeMeas::clearCalls() {
    std::lock_guard lock(mutex_);
    calls_.clear();
}

std::uint32_t FakeMeas::refCount() const {
    std::lock_guard lock(mutex_);
    return refs_;
}

std::string FakeMeas::selected() const {
    std::lock_guard lock(mutex_);
    return selected_;
}
std::string FakeMeas::cardAddress() const {
    std::lock_guard lock(mutex_);
    return card_;
}
std::string FakeMeas::instrumentAddress() const {
    std::lock_guard lock(mutex_);
    return inst_;
}
std::string FakeMeas::cardIdentifier() const {
    std::lock_guard lock(mutex_);
    return cardId_;
}

int FakeMeas::answer(std::string_view op) {
    std::function<void()> hook;
    {
        std::lock_guard lock(mutex_);
        if (auto h = hooks_.find(op); h != hooks_.end())
            hook = h->second;
    }
    if (hook)
        hook(); // outside the lock: a hook may block while the test calls in
    std::lock_guard lock(mutex_);
    if (auto q = queued_.find(op); q != queued_.end() && !q->second.empty()) {
        int r = q->second.front();
        q->second.erase(q->second.begin());
        return r;
    }
    if (auto r = results_.find(op); r != results_.end())
        return r->second;
    return 0;
}

double FakeMeas::number(std::string_view op) const {
    std::lock_guard lock(mutex_);
    if (auto n = numbers_.find(op); n != numbers_.end())
        return n->second;
    return op == "GetPortCount" ? 2.0 : 0.0;
}

std::string FakeMeas::text(std::string_view op) const {
    std::lock_guard lock(mutex_);
    if (auto t = texts_.find(op); t != texts_.end())
        return t->second;
    return op == "SweepMode" ? "LinMode" : "";
}

int FakeMeas::readTrace(const char* op, CData* data) {
    {
        std::lock_guard lock(mutex_);
        calls_.push_back(Recorder(op).data(data).take());
    }
    int result = answer(op);
    if (result != 0)
        return result;
    if (!data)
        return 1;
    std::lock_guard lock(mutex_);
    auto t = traces_.find(selected_);
    if (t == traces_.end()) {
        std::fill(data->begin(), data->end(), CComplex());
        return 0;
    }
    if (static_cast<int>(t->second.size()) != data->GetSize())
        return 1;
    std::copy(t->second.begin(), t->second.end(), data->begin());
    return 0;
}

int FakeMeas::fillTerms(int result, std::initializer_list<CData*> arrays) {
    if (result != 0)
        return result;
    std::lock_guard lock(mutex_);
    std::size_t i = 0;
    for (CData* d : arrays) {
        if (!d)
            return 1;
        const auto& src = terms_[i++];
        if (!src.empty() && static_cast<int>(src.size()) != d->GetSize())
            return 1;
    }
    i = 0;
    for (CData* d : arrays) {
        const auto& src = terms_[i++];
        if (src.empty())
            std::fill(d->begin(), d->end(), CComplex());
        else
            std::copy(src.begin(), src.end(), d->begin());
    }
    return 0;
}

// --- IUnknown / IDispatch --------------------------------------------------

HRESULT FakeMeas::QueryInterface(const com::IID& iid, void** object) {
    if (!object)
        return com::E_POINTER;
    if (iid == com::IUnknown::iid || iid == com::IDispatch::iid || iid == IMeas::iid) {
        *object = static_cast<IMeas*>(this);
        AddRef();
        return com::S_OK;
    }
    *object = nullptr;
    return com::E_NOINTERFACE;
}

std::uint32_t FakeMeas::AddRef() {
    std::lock_guard lock(mutex_);
    return ++refs_;
}

std::uint32_t FakeMeas::Release() {
    std::uint32_t left;
    {
        std::lock_guard lock(mutex_);
        left = --refs_;
    }
    if (left == 0)
        delete this;
    return left;
}

HRESULT FakeMeas::GetTypeInfoCount(std::uint32_t* count) {
    if (!count)
        return com::E_POINTER;
    *count = 0;
    return com::S_OK;
}

HRESULT FakeMeas::GetTypeInfo(std::uint32_t, std::uint32_t, void** typeInfo) {
    if (typeInfo)
        *typeInfo = nullptr;
    return com::E_NOTIMPL;
}

HRESULT FakeMeas::GetIDsOfNames(const com::IID&, const char* const* names, std::uint32_t count,
                                std::uint32_t, std::int32_t* dispIds) {
    if (!names || !dispIds)
        return com::E_POINTER;
    HRESULT hr = com::S_OK;
    for (std::uint32_t i = 0; i < count; ++i) {
        dispIds[i] = measDispId(names[i]);
        if (dispIds[i] < 0)
            hr = com::DISP_E_UNKNOWNNAME;
    }
    return hr;
}

HRESULT FakeMeas::Invoke(std::int32_t, const com::IID&, std::uint32_t, std::uint16_t, void*, void*,
                         void*, std::uint32_t*) {
    return com::E_NOTIMPL;
}

// --- IMeas -----------------------------------------------------------------

#define FAKE_RECORD(rec)                                                                           \
    do {                                                                                           \
        std::lock_guard lock_(mutex_);                                                             \
        calls_.push_back(rec.take());                                                              \
    } while (false)

#define FAKE_PLAIN(op)                                                                             \
    int FakeMeas::op() {                                                                           \
        FAKE_RECORD(Recorder(#op));                                                                \
        return answer(#op);                                                                        \
    }

FAKE_PLAIN(Preset)
FAKE_PLAIN(SetOkCancel)
FAKE_PLAIN(KillModelessBox)
FAKE_PLAIN(CorrectionOff)
FAKE_PLAIN(ClearLabels)
FAKE_PLAIN(Continous)
FAKE_PLAIN(Hold)
FAKE_PLAIN(TwoPortOn)
FAKE_PLAIN(OnePortOn)
FAKE_PLAIN(LabelOk)
FAKE_PLAIN(IsRT)
FAKE_PLAIN(DataToMemory)
FAKE_PLAIN(DataDivMemory)
FAKE_PLAIN(DisplayData)
FAKE_PLAIN(FwdTwoPortOn)
FAKE_PLAIN(HasListMode)
FAKE_PLAIN(ExternalTrigger)
FAKE_PLAIN(CheckExternal)
FAKE_PLAIN(Local)
FAKE_PLAIN(GateOn)
FAKE_PLAIN(GateOff)
FAKE_PLAIN(TimeDomainOn)
FAKE_PLAIN(TimeDomainOff)
FAKE_PLAIN(TriggerSweep)
FAKE_PLAIN(ContinuousSweep)
FAKE_PLAIN(CorrectionOn)
FAKE_PLAIN(InternalCalOpen)
FAKE_PLAIN(InternalCalShort)
FAKE_PLAIN(InternalCalLoad)
FAKE_PLAIN(InternalCalPort)
FAKE_PLAIN(RunCalWizard)
FAKE_PLAIN(LogMagFormat)
FAKE_PLAIN(Autoscale)
FAKE_PLAIN(Spare81)
FAKE_PLAIN(CenterOnPeak)
#undef FAKE_PLAIN

#define FAKE_SELECT(op, parameter)                                                                 \
    int FakeMeas::op() {                                                                           \
        FAKE_RECORD(Recorder(#op));                                                                \
        int r = answer(#op);                                                                       \
        if (r == 0) {                                                                              \
            std::lock_guard lock_(mutex_);                                                         \
            selected_ = parameter;                                                                 \
        }                                                                                          \
        return r;                                                                                  \
    }
FAKE_SELECT(SetS11, "S11")
FAKE_SELECT(SetS21, "S21")
FAKE_SELECT(SetS12, "S12")
FAKE_SELECT(SetS22, "S22")
#undef FAKE_SELECT

#define FAKE_READ_NUMBER(op, type)                                                                 \
    int FakeMeas::op(type* out) {                                                                  \
        FAKE_RECORD(Recorder(#op).ptr(out));                                                       \
        int r = answer(#op);                                                                       \
        if (r == 0 && out)                                                                         \
            *out = static_cast<type>(number(#op));                                                 \
        return r;                                                                                  \
    }
FAKE_READ_NUMBER(CheckOkCancel, int)
FAKE_READ_NUMBER(ReadStartFrequency, double)
FAKE_READ_NUMBER(ReadNumPoints, int)
FAKE_READ_NUMBER(ReadStopFrequency, double)
FAKE_READ_NUMBER(GetMinFreq, double)
FAKE_READ_NUMBER(GetMaxFreq, double)
FAKE_READ_NUMBER(GetMaxPoints, int)
FAKE_READ_NUMBER(FindTimeDomainPeak, double)
FAKE_READ_NUMBER(ReadPower, double)
FAKE_READ_NUMBER(ReadIFBW, double)
FAKE_READ_NUMBER(GetPortCount, int)
#undef FAKE_READ_NUMBER

#define FAKE_SET_NUMBER(op)                                                                        \
    int FakeMeas::op(double value) {                                                               \
        FAKE_RECORD(Recorder(#op).num(value));                                                     \
        return answer(#op);                                                                        \
    }
FAKE_SET_NUMBER(Spare82)
FAKE_SET_NUMBER(SetPower)
FAKE_SET_NUMBER(SetIFBW)
#undef FAKE_SET_NUMBER

int FakeMeas::SetCardBSTR(BSTR bstr) {
    const std::string id = com::ansiFromBstr(bstr);
    FAKE_RECORD(Recorder("SetCardBSTR").text(id));
    int r = answer("SetCardBSTR");
    if (r == 0) {
        std::lock_guard lock(mutex_);
        cardId_ = id;
    }
    return r;
}

int FakeMeas::OpenCardInst() {
    FAKE_RECORD(Recorder("OpenCardInst"));
    return answer("OpenCardInst");
}

int FakeMeas::Init() {
    FAKE_RECORD(Recorder("Init"));
    return answer("Init");
}

int FakeMeas::Setup_inst(double* FrequencyList, int NumFrequency, int Mode) {
    Recorder rec("Setup_inst");
    if (FrequencyList && NumFrequency > 0)
        rec.text(numberText(FrequencyList[0]) + ".." + numberText(FrequencyList[NumFrequency - 1]));
    else
        rec.ptr(FrequencyList);
    FAKE_RECORD(rec.num(NumFrequency).num(Mode));
    return answer("Setup_inst");
}

int FakeMeas::MeasStd(CData* s11) {
    return readTrace("MeasStd", s11);
}
int FakeMeas::RetMeas(CData* s11) {
    return readTrace("RetMeas", s11);
}
int FakeMeas::MeasRaw(CData* data) {
    return readTrace("MeasRaw", data);
}

int FakeMeas::DownloadCal(CData* dir, CData* sm, CData* resp) {
    FAKE_RECORD(Recorder("DownloadCal").data(dir).data(sm).data(resp));
    return answer("DownloadCal");
}

int FakeMeas::LabelOkCancel(BSTR* title) {
    FAKE_RECORD(Recorder("LabelOkCancel").text(title ? com::ansiFromBstr(*title) : "null"));
    return answer("LabelOkCancel");
}

int FakeMeas::LabelInst(BSTR* title) {
    FAKE_RECORD(Recorder("LabelInst").text(title ? com::ansiFromBstr(*title) : "null"));
    return answer("LabelInst");
}

int FakeMeas::SetCardInst(char* card, char* inst) {
    FAKE_RECORD(Recorder("SetCardInst").text(card).text(inst));
    int r = answer("SetCardInst");
    if (r == 0) {
        std::lock_guard lock(mutex_);
        card_ = card ? std::string(card).substr(0, kShortText) : "";
        inst_ = inst ? std::string(inst).substr(0, kShortText) : "";
    }
    return r;
}

int FakeMeas::GetCardInst(char* card, char* inst) {
    FAKE_RECORD(Recorder("GetCardInst").ptr(card).ptr(inst));
    int r = answer("GetCardInst");
    if (r == 0) {
        std::lock_guard lock(mutex_);
        copyText(card, card_, kShortText);
        copyText(inst, inst_, kShortText);
    }
    return r;
}

int FakeMeas::GetInstrumentId(char* Id) {
    FAKE_RECORD(Recorder("GetInstrumentId").ptr(Id));
    int r = answer("GetInstrumentId");
    if (r == 0) {
        std::lock_guard lock(mutex_);
        copyText(Id, identification_, kShortText);
    }
    return r;
}

int FakeMeas::GetIdString(char* Id) {
    FAKE_RECORD(Recorder("GetIdString").ptr(Id));
    int r = answer("GetIdString");
    if (r == 0) {
        std::lock_guard lock(mutex_);
        copyText(Id, identification_, kShortText);
    }
    return r;
}

int FakeMeas::GetLearnString(char* Ls) {
    FAKE_RECORD(Recorder("GetLearnString").ptr(Ls));
    int r = answer("GetLearnString");
    if (r == 0)
        copyText(Ls, text("GetLearnString"), 29999);
    return r;
}

int FakeMeas::SetLearnString(char* Ls) {
    FAKE_RECORD(Recorder("SetLearnString").text(Ls ? std::string(Ls, strnlen(Ls, 30000)) : "null"));
    return answer("SetLearnString");
}

int FakeMeas::SetLearnStr(char* Ls, short* bytes) {
    Recorder rec("SetLearnStr");
    rec.text(Ls ? std::string(Ls, strnlen(Ls, 30000)) : "null");
    if (bytes)
        rec.num(*bytes);
    else
        rec.ptr(bytes);
    FAKE_RECORD(rec);
    return answer("SetLearnStr");
}

int FakeMeas::GetLearnStr(char* Ls, short* bytes) {
    FAKE_RECORD(Recorder("GetLearnStr").ptr(Ls).ptr(bytes));
    int r = answer("GetLearnStr");
    if (r == 0) {
        const std::string t = text("GetLearnStr");
        copyText(Ls, t, 29999);
        if (bytes)
            *bytes = static_cast<short>(std::min<std::size_t>(t.size(), 29999));
    }
    return r;
}

int FakeMeas::SweepMode(char* Mode) {
    FAKE_RECORD(Recorder("SweepMode").ptr(Mode));
    int r = answer("SweepMode");
    if (r == 0)
        copyText(Mode, text("SweepMode"), 11);
    return r;
}

int FakeMeas::SetGate(double centre, double span, int shape) {
    FAKE_RECORD(Recorder("SetGate").num(centre).num(span).num(shape));
    return answer("SetGate");
}

int FakeMeas::DownloadData(CData* data) {
    FAKE_RECORD(Recorder("DownloadData").data(data));
    return answer("DownloadData");
}

int FakeMeas::DownloadMemory(CData* data) {
    FAKE_RECORD(Recorder("DownloadMemory").data(data));
    return answer("DownloadMemory");
}

int FakeMeas::DownloadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                                 CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                                 CData* er2, CData* es2) {
    Recorder rec("DownloadTwoPortCal");
    for (CData* d : {ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2})
        rec.data(d);
    FAKE_RECORD(rec);
    return answer("DownloadTwoPortCal");
}

int FakeMeas::UploadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                               CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                               CData* er2, CData* es2) {
    Recorder rec("UploadTwoPortCal");
    for (CData* d : {ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2})
        rec.data(d);
    FAKE_RECORD(rec);
    return fillTerms(answer("UploadTwoPortCal"),
                     {ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2});
}

int FakeMeas::UploadOnePortCal(CData* ed, CData* er, CData* es) {
    FAKE_RECORD(Recorder("UploadOnePortCal").data(ed).data(er).data(es));
    return fillTerms(answer("UploadOnePortCal"), {ed, er, es});
}

int FakeMeas::SetTimeDomainRange(double start, double stop) {
    FAKE_RECORD(Recorder("SetTimeDomainRange").num(start).num(stop));
    return answer("SetTimeDomainRange");
}

int FakeMeas::SaveCalSet(const char* name) {
    FAKE_RECORD(Recorder("SaveCalSet").text(name));
    return answer("SaveCalSet");
}

int FakeMeas::GetCalSetList(BSTR* list) {
    FAKE_RECORD(Recorder("GetCalSetList").ptr(list));
    int r = answer("GetCalSetList");
    if (r == 0 && list) {
        com::BStr fresh(text("GetCalSetList"));
        const std::u16string wide(fresh.get() ? fresh.get() : u"");
        com::SysReAllocString(list, wide.c_str());
    }
    return r;
}

int FakeMeas::RecallCalSet(BSTR* name) {
    FAKE_RECORD(Recorder("RecallCalSet").text(name ? com::ansiFromBstr(*name) : "null"));
    return answer("RecallCalSet");
}

int FakeMeas::SetCalSetKind(int kind) {
    FAKE_RECORD(Recorder("SetCalSetKind").num(kind));
    return answer("SetCalSetKind");
}

int FakeMeas::SetFrequencySweep(double start, double stop, int points) {
    FAKE_RECORD(Recorder("SetFrequencySweep").num(start).num(stop).num(points));
    return answer("SetFrequencySweep");
}

int FakeMeas::CreateTwoPortCalSet(const char* name) {
    FAKE_RECORD(Recorder("CreateTwoPortCalSet").text(name));
    return answer("CreateTwoPortCalSet");
}

int FakeMeas::Spare87(int a, int b, int c, int d, int e) {
    FAKE_RECORD(Recorder("Spare87").num(a).num(b).num(c).num(d).num(e));
    return answer("Spare87");
}

int FakeMeas::GetMarkerMax(double* value, double* position) {
    FAKE_RECORD(Recorder("GetMarkerMax").ptr(value).ptr(position));
    int r = answer("GetMarkerMax");
    if (r == 0) {
        if (value)
            *value = number("GetMarkerMax");
        if (position)
            *position = number("GetMarkerMax.position");
    }
    return r;
}

int FakeMeas::SetDisplayScale(double refPosition, double perDivision, double refLevel) {
    FAKE_RECORD(Recorder("SetDisplayScale").num(refPosition).num(perDivision).num(refLevel));
    return answer("SetDisplayScale");
}

int FakeMeas::SetPorts(int port1, int port2) {
    FAKE_RECORD(Recorder("SetPorts").num(port1).num(port2));
    return answer("SetPorts");
}

int FakeMeas::SetDisplayFormat(const char* format, char* oldFormat, int size) {
    FAKE_RECORD(Recorder("SetDisplayFormat").text(format).ptr(oldFormat).num(size));
    int r = answer("SetDisplayFormat");
    if (r == 0 && oldFormat && size > 0)
        copyText(oldFormat, text("SetDisplayFormat"), static_cast<std::size_t>(size - 1));
    return r;
}

int FakeMeas::SetAverageCount(int count) {
    FAKE_RECORD(Recorder("SetAverageCount").num(count));
    return answer("SetAverageCount");
}

#undef FAKE_RECORD

} // namespace velloran::instruments

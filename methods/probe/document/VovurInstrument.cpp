// The probe document's analyzer: the stored choice of module and address, the instrument
// object opened off the UI thread while the operator's window stays served, the hand-over to
// the active channel, the measurement over the selected channels and the uploads.

#include "app/document/ConnectionDiagnosis.h"
#include "instruments/core/IMeas.h"
#include "methods/probe/document/VovurCommandIds.h"
#include "methods/probe/document/VovurDoc.h"
#include "platform/com/BStr.h"
#include "platform/com/Creation.h"
#include "platform/com/Guid.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/Operator.h"
#include "platform/registry/InstrumentKey.h"

#include <chrono>
#include <future>
#include <memory>
#include <vector>

namespace op = velloran::op;

namespace {

std::string Limited(const std::string& text) {
    return text.size() > 259 ? text.substr(0, 259) : text;
}

} // namespace

void CVovurDoc::ReadInstrumentSettings() {
    namespace key = velloran::registry::instrument;
    const std::string path(velloran::registry::kInstrumentKey);
    if (!store_.keyExists(path))
        return;
    const std::pair<std::string_view, std::string*> rows[] = {
        {key::kCardClsid, &cardClsid},
        {key::kInstrumentClsid, &instrumentClsid},
        {key::kInstrumentAddress, &instrumentAddress},
        {key::kCardAddress, &cardAddress}};
    for (const auto& [name, target] : rows) {
        std::string text;
        if (store_.getString(path, name, text) == velloran::registry::Status::Ok)
            *target = Limited(text);
    }
}

void CVovurDoc::WriteInstrumentSettings() {
    namespace key = velloran::registry::instrument;
    const std::string path(velloran::registry::kInstrumentKey);
    store_.createKey(path);
    store_.setString(path, key::kInstrumentClsid, instrumentClsid);
    store_.setString(path, key::kInstrumentAddress, instrumentAddress);
    store_.setString(path, key::kCardClsid, cardClsid);
    store_.setString(path, key::kCardAddress, cardAddress);
}

IMeas* CVovurDoc::CreateInstrument(const std::string& clsid) {
    if (factory_)
        return factory_(clsid);
    const auto guid = velloran::com::parseGuid(clsid);
    if (!guid)
        return nullptr;
    void* object = nullptr;
    if (velloran::com::createInstance(store_, *guid, nullptr, IMeas::iid, &object) !=
            velloran::com::S_OK ||
        !object)
        return nullptr;
    return static_cast<IMeas*>(object);
}

void CVovurDoc::ReleaseInstrument() {
    if (instrument) {
        instrument->Release();
        instrument = nullptr;
    }
    portCount = 0;
}

bool CVovurDoc::ChooseInstrument() {
    if (!chooser_)
        return false;
    const auto choice = chooser_(instrumentAddress);
    if (!choice)
        return false;
    instrumentAddress = Limited(choice->address);
    cardClsid = Limited(choice->cardClsid);
    instrumentClsid = Limited(choice->instrumentClsid);
    return true;
}

bool CVovurDoc::OpenInstrument(IMeas* meas, std::string& cause) {
    // The module's open may wait for the analyzer up to its time-out; the operator's windows
    // keep being served meanwhile. The worker holds its own reference, so the object outlives
    // it whatever this side does.
    meas->AddRef();
    const std::string address = instrumentAddress;
    auto opened = std::async(std::launch::async, [meas, address] {
        const int result = meas->OpenCardInst();
        std::string why;
        if (result != 0) {
            char reply[260] = {};
            meas->GetInstrumentId(reply);
            why = velloran::document::DiagnoseOpenFailure(address, reply);
        }
        meas->Release();
        return std::make_pair(result, why);
    });
    while (opened.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        op::Current().PumpMessages();
    const auto [result, why] = opened.get();
    cause = why;
    return result == 0;
}

bool CVovurDoc::ConnectInstrument() {
    int answer = op::kAnswerRetry;
    bool chosenNow = false;
    while (answer == op::kAnswerRetry) {
        op::WaitCursor waitCursor;
        if (cardClsid.empty() || instrumentClsid.empty()) {
            if (!ChooseInstrument())
                return false;
            chosenNow = true;
        }
        if (CProbe* probe = Active())
            probe->ClearInstrument();
        ReleaseInstrument();
        instrument = CreateInstrument(instrumentClsid);
        std::string cause = "the instrument module could not be loaded";
        bool ok = false;
        if (instrument) {
            velloran::com::BSTR card = velloran::com::bstrFromAnsi(cardClsid.c_str());
            const int cardResult = instrument->SetCardBSTR(card);
            velloran::com::SysFreeString(card);
            cause = "the instrument module refused the address";
            std::vector<char> cardText(cardAddress.begin(), cardAddress.end());
            cardText.push_back('\0');
            std::vector<char> instText(instrumentAddress.begin(), instrumentAddress.end());
            instText.push_back('\0');
            if (cardResult == 0 && instrument->SetCardInst(cardText.data(), instText.data()) == 0 &&
                OpenInstrument(instrument, cause))
                ok = true;
        }
        if (ok) {
            WriteInstrumentSettings();
            if (CProbe* probe = Active()) {
                probe->SetInstrument(instrument);
                if (probe->IsModule5F6A() || probe->IsModule6E()) {
                    int ports = 0;
                    if (instrument->GetPortCount(&ports) == 0)
                        portCount = ports;
                }
            }
            return true;
        }
        ReleaseInstrument();
        cardClsid.clear();
        instrumentClsid.clear();
        if (!chosenNow) {
            // A stored analyzer that does not answer is not asked about again at start.
            return false;
        }
        answer = op::Current().MessageBox(
            velloran::document::OpenFailureMessage(instrumentAddress, cause), "Warning",
            op::kRetryCancel | op::kIconExclamation);
    }
    return false;
}

void CVovurDoc::SetupInstrumentAfterConnect(const std::string& previousId) {
    if (CProbe* probe = Active()) {
        probe->ShowStatus("Setting up instrument.", probe->InstrumentId());
        probe->InitInstrument();
        probe->RestoreAfterLoad(previousId);
        probe->CloseStatusDialog();
    }
    host_->UpdateInstrumentPane();
    UpdateAllViews(nullptr);
}

bool CVovurDoc::VerifyInstrumentSetup(const std::string& message) {
    CProbe* probe = Active();
    return probe == nullptr || probe->VerifyInstrumentSettings(message);
}

bool CVovurDoc::EnsureInstrument() {
    if (instrument)
        return VerifyInstrumentSetup(kSetupChangedMessage);
    if (op::Current().MessageBox("This function requires an instrument. Connect now?",
                                 "Connect Instrument?",
                                 op::kYesNo | op::kIconQuestion) != op::kAnswerYes)
        return false;
    const std::string previous = GetInstrumentId();
    op::WaitCursor wait;
    if (!ConnectInstrument())
        return false;
    host_->UpdateInstrumentPane();
    SetupInstrumentAfterConnect(previous);
    return true;
}

void CVovurDoc::DisconnectInstrument() {
    if (CProbe* probe = Active())
        probe->ClearInstrument();
    ReleaseInstrument();
}

// ---- Measurement -------------------------------------------------------------------------

bool CVovurDoc::MeasureChannel(CProbe& probe) {
    const bool measured = probe.Measure(probe.m_bShowPrompt);
    namespace key = velloran::registry::instrument;
    std::uint32_t single = key::kSingleSweepDefault;
    store_.getDword(std::string(velloran::registry::kInstrumentKey), key::kSingleSweep, single);
    if (instrument && single == 0)
        instrument->Continous();
    return measured;
}

std::int32_t CVovurDoc::TriggerProbe() {
    if (!EnsureInstrument())
        return 1;
    SetModifiedFlag(true);
    op::WaitCursor wait;
    if (channels.GetTriggerScope() != 0) {
        const int remembered = channels.GetActiveChannelNumber();
        std::vector<int> selected;
        channels.ResetIterator();
        while (channels.MoveNext())
            if (channels.GetChannel(channels.GetCurrentNumber())->IsChannelSelected())
                selected.push_back(channels.GetCurrentNumber());
        std::int32_t result = 0;
        for (int number : selected) {
            channels.SetActiveChannel(number);
            CProbe* probe = Active();
            if (!MeasureChannel(*probe)) {
                op::NoteForCall("The measurement of channel " + std::to_string(number) +
                                " failed.");
                result = 1;
                break;
            }
            RecordMeasurement(number);
        }
        channels.SetActiveChannel(remembered);
        return result;
    }
    CProbe* probe = Active();
    if (probe == nullptr || !MeasureChannel(*probe)) {
        op::NoteForCall("The measurement failed.");
        return 1;
    }
    RecordMeasurement(probe->GetChannelNumber());
    return 0;
}

// ---- Uploads -------------------------------------------------------------------------------

bool CVovurDoc::IsUploadUnsupported() const {
    const CProbe* probe = Active();
    if (probe == nullptr || !probe->IsTrekmodModule())
        return false;
    op::Current().MessageBox("The instrument selected does not support this function.",
                             "Upload to analyzer", op::kOk);
    return true;
}

void CVovurDoc::OnUpload(velloran::ui::CommandId id) {
    CProbe* probe = Active();
    if (probe == nullptr || IsUploadUnsupported())
        return;
    struct Row {
        velloran::ui::CommandId id;
        CData CProbe::*array;
        std::string sent, missing, caption;
    };
    const Row rows[] = {
        {vovur::id::kUploadStandard1, &CProbe::m_std1Meas, probe->GetStdSentText(1),
         "The standard 1 data does not exist.", "Upload standard 1 to analyzer"},
        {vovur::id::kUploadStandard2, &CProbe::m_std2Meas, probe->GetStdSentText(2),
         "The standard 2 data does not exist.", "Upload standard 2 to analyzer"},
        {vovur::id::kUploadStandard3, &CProbe::m_std3Meas, probe->GetStdSentText(3),
         "The standard 3 data does not exist.", "Upload standard 3 to analyzer"},
        {vovur::id::kUploadVexaLoad, &CProbe::m_moduleLoad, "Vexa load measurement sent to data.",
         "The Vexa load data does not exist.", "Upload Vexa load to analyzer"},
        {vovur::id::kUploadVexaOpen, &CProbe::m_moduleOpen, "Vexa open measurement sent to data.",
         "The Vexa open data does not exist.", "Upload Vexa open to analyzer"},
        {vovur::id::kUploadVexaShort, &CProbe::m_moduleShort,
         "Vexa short measurement sent to data.", "The Vexa short data does not exist.",
         "Upload Vexa short to analyzer"},
        {vovur::id::kUploadDirectivity, &CProbe::m_ed, "The directivity sent to data.",
         "The directivity data does not exist.", "Upload directivity to analyzer"},
        {vovur::id::kUploadSourceMatch, &CProbe::m_es, "The source match sent to data.",
         "The source match data does not exist.", "Upload source match to analyzer"},
        {vovur::id::kUploadReflectionTracking, &CProbe::m_er,
         "The reflection tracking sent to data.", "The reflection tracking data does not exist.",
         "Upload reflection tracking to analyzer"},
        {vovur::id::kUploadRefreshStandard, &CProbe::m_refreshMeas,
         "The refresh standard sent to data.", "The refresh standard data does not exist.",
         "Upload refresh standard to analyzer"},
    };
    for (const Row& row : rows) {
        if (row.id != id)
            continue;
        if (probe->GetInstrument() == nullptr) {
            op::Current().MessageBox("An instrument is required for this function.", row.caption,
                                     op::kOk);
            return;
        }
        CData& array = probe->*row.array;
        if (array.GetSize() == probe->m_nPoints) {
            probe->GetInstrument()->DownloadData(&array);
            op::Current().MessageBox(row.sent, row.caption, op::kOk);
        } else {
            op::Current().MessageBox(row.missing, row.caption, op::kOk);
        }
        return;
    }
}

// The document's instrument connection: the stored choice of module and analyzer, creation of
// the instrument object, opening it on a worker thread behind a cancellable wait window, and
// binding it to the active channel.

#include "app/document/TamrixDoc.h"

#include "app/document/ConnectionDiagnosis.h"
#include "instruments/core/IMeas.h"
#include "instruments/core/ModuleIdentity.h"
#include "platform/com/BStr.h"
#include "platform/com/Creation.h"
#include "platform/com/Guid.h"
#include "platform/operator/Operator.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace op = velloran::op;

// How often the wait for the worker looks at the wait window.
constexpr std::chrono::milliseconds kConnectPoll{100};

namespace {

// The hand-over record between the UI thread and the worker that opens the analyzer. Shared
// ownership replaces "the worker deletes it last": whoever finishes last frees it.
struct InstrumentOpenJob {
    IMeas* instrument = nullptr;
    std::string address; // what the module opens, for the cause of a failure
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex:
    bool done = false;
    bool cancel = false;
    int state = 0; // 0 running, 1 taken, 2 abandoned
    int result = 0;
    std::string cause; // why the open failed, when it did
};

void InstrumentOpenThread(std::shared_ptr<InstrumentOpenJob> job) {
    const int result = job->instrument->OpenCardInst();
    std::string cause;
    if (result != 0) {
        // Still the worker's object: the UI thread touches it only after done.
        char reply[260] = {};
        job->instrument->GetInstrumentId(reply);
        cause = velloran::document::DiagnoseOpenFailure(job->address, reply);
    }
    std::unique_lock lock(job->mutex);
    if (!job->cancel) {
        job->result = result;
        job->cause = std::move(cause);
        job->done = true;
        job->changed.notify_all();
    }
    job->changed.wait(lock, [&] { return job->state != 0; });
    if (job->state == 2) {
        lock.unlock();
        job->instrument->Release(); // the UI thread gave it up
    }
}

void Copy259(char (&target)[260], const char* text) {
    const std::size_t n = std::min<std::size_t>(std::strlen(text), sizeof(target) - 1);
    std::memmove(target, text, n);
    target[n] = '\0';
}

} // namespace

IMeas* CTamrixDoc::CreateInstrument(const std::string& clsid) {
    if (factory_) {
        return factory_(clsid);
    }
    const auto guid = velloran::com::parseGuid(clsid);
    if (!guid) {
        return nullptr;
    }
    void* object = nullptr;
    if (velloran::com::createInstance(store_, *guid, nullptr, IMeas::iid, &object) !=
            velloran::com::S_OK ||
        !object) {
        return nullptr;
    }
    return static_cast<IMeas*>(object);
}

void CTamrixDoc::ReleaseInstrument() {
    if (instrument) {
        instrument->Release();
        instrument = nullptr;
    }
}

bool CTamrixDoc::ChooseInstrument() {
    if (!chooser_) {
        return false;
    }
    const auto choice = chooser_(instrumentAddress);
    if (!choice) {
        return false;
    }
    Copy259(instrumentAddress, choice->address.c_str());
    Copy259(cardClsid, choice->cardClsid.c_str());
    Copy259(instrumentClsid, choice->instrumentClsid.c_str());
    return true;
}

bool CTamrixDoc::OpenOnWorker(IMeas* meas, bool& cancelled, std::string& cause) {
    auto job = std::make_shared<InstrumentOpenJob>();
    job->instrument = meas;
    job->address = instrumentAddress;
    auto wait = op::Current().CreateStatusWindow(117);
    wait->SetTitle("Instrument");
    wait->SetText("Connecting to instrument....");
    wait->SetCancelVisible(true);
    wait->Show();
    wait->Center();
    std::thread(InstrumentOpenThread, job).detach();
    // Only the wait window is served; a pressed Cancel is seen at the next poll.
    std::unique_lock lock(job->mutex);
    while (!job->done && !job->cancel) {
        lock.unlock();
        op::Current().PumpMessages();
        const bool cancelPressed = wait->CancelPressed();
        lock.lock();
        if (cancelPressed) {
            job->cancel = true;
            break;
        }
        job->changed.wait_for(lock, kConnectPoll, [&] { return job->done; });
    }
    wait.reset();
    if (job->done && !job->cancel) {
        job->state = 1;
        job->changed.notify_all();
        cancelled = false;
        cause = job->cause;
        return job->result == 0;
    }
    job->state = 2; // the worker releases the object
    job->changed.notify_all();
    cancelled = true;
    cause = "the wait was cancelled";
    return false;
}

bool CTamrixDoc::ConnectInstrument() {
    int answer = op::kAnswerRetry;
    bool chosenNow = false;
    while (answer == op::kAnswerRetry) {
        op::WaitCursor waitCursor;
        if (cardClsid[0] == '\0' || instrumentClsid[0] == '\0') {
            if (!ChooseInstrument()) {
                return false;
            }
            chosenNow = true;
        }
        // The channel must not keep the released object while the wait window pumps messages.
        if (CLine* line = channels.GetActiveChannel(); line && line->instrument == instrument) {
            line->SetInstrument(nullptr);
        }
        ReleaseInstrument();
        instrument = CreateInstrument(instrumentClsid);
        const std::string tried = instrumentAddress;
        std::string cause = "the instrument module could not be loaded";
        bool ok = false;
        if (instrument) {
            velloran::com::BSTR card = velloran::com::bstrFromAnsi(cardClsid);
            const int cardResult = instrument->SetCardBSTR(card);
            velloran::com::SysFreeString(card);
            cause = "the instrument module refused the address";
            if (cardResult == 0 && instrument->SetCardInst(cardAddress, instrumentAddress) == 0) {
                bool cancelled = false;
                const bool opened = OpenOnWorker(instrument, cancelled, cause);
                if (cancelled) {
                    instrument = nullptr; // the worker owns it now
                    answer = op::kAnswerCancel;
                } else if (opened) {
                    char card260[260] = {};
                    char inst260[260] = {};
                    cause = "the instrument module did not give its addresses back";
                    if (instrument->GetCardInst(card260, inst260) == 0) {
                        Copy259(cardAddress, card260);
                        Copy259(instrumentAddress, inst260);
                        ok = true;
                    }
                }
            }
        }
        if (ok) {
            WriteInstrumentSettings();
            if (CLine* line = channels.GetActiveChannel()) {
                line->SetInstrument(instrument);
                line->SetHost(this);
            }
            if (instrument->IsRT() != 0) {
                forwardOnlyHardware = false;
            } else {
                forwardOnlyHardware = true;
                if (CLine* line = channels.GetActiveChannel()) {
                    host_->ExecuteCalculateMode(line->GetChannelNumber(), 2);
                }
            }
            CLine* line = channels.GetActiveChannel();
            if (line && line->InstrumentModule().has(CLine::ModuleCapability::PortCountQuery)) {
                int ports = 0;
                if (instrument->GetPortCount(&ports) == 0) {
                    portCount = ports;
                }
            }
            return true;
        }
        cardClsid[0] = '\0';
        instrumentClsid[0] = '\0';
        ReleaseInstrument();
        if (CLine* line = channels.GetActiveChannel()) {
            line->SetInstrument(nullptr);
            line->SetHost(this);
        }
        if (chosenNow) {
            // After a cancelled wait too: the operator may retry the selection.
            answer = ShowMessageBox(velloran::document::OpenFailureMessage(tried, cause),
                                    "Warning", op::kRetryCancel | op::kIconExclamation);
        }
    }
    return false;
}

void CTamrixDoc::SetupInstrumentAfterConnect() {
    host_->UpdateInstrumentPane();
    if (CLine* line = channels.GetActiveChannel()) {
        line->ShowStatus("Setting up instrument.", line->analyzer.instrumentId);
        line->PresetInstrument();
        line->RestoreInstrumentState();
        line->CloseStatusDialog();
    }
    instrumentReady = true;
    UpdateAllViews(nullptr);
}

bool CTamrixDoc::EnsureInstrumentConnected() {
    if (instrument) {
        // Reports whether the analyzer agreed with the channel's setup.
        CLine* line = channels.GetActiveChannel();
        if (!line) {
            return true;
        }
        return line->VerifyInstrumentSettings(kSetupChangedMessage, true, false);
    }
    if (ShowMessageBox("This function requires an instrument. Connect now?", "Connect Instrument?",
                       op::kYesNo | op::kIconQuestion) != op::kAnswerYes) {
        return false;
    }
    op::WaitCursor wait;
    if (!ConnectInstrument()) {
        return false;
    }
    SetupInstrumentAfterConnect();
    return true;
}

void CTamrixDoc::DisconnectInstrument() {
    if (CLine* line = channels.GetActiveChannel()) {
        line->ReadInstrumentErrorTerms(nullptr);
    }
    ReleaseInstrument();
    instrumentReady = false;
    if (CLine* line = channels.GetActiveChannel()) {
        line->SetInstrument(nullptr);
        line->ApplyFrequencyLimits();
    }
}

bool CTamrixDoc::InstrumentStillAnswers() {
    // A query that changes nothing and whose failure the family's module reports (the
    // sweep read-backs answer 0 whatever happens, and some families answer others from
    // their tables without asking).
    const auto family = velloran::instruments::ModuleIdentity::fromClsid(instrumentClsid).family();
    switch (family) {
    case velloran::instruments::ModuleFamily::Trekmod: {
        int points = 0;
        return instrument->GetMaxPoints(&points) == 0;
    }
    case velloran::instruments::ModuleFamily::Dalqmod:
    case velloran::instruments::ModuleFamily::Osselmod: {
        char mode[32] = {};
        return instrument->SweepMode(mode) == 0;
    }
    default:
        return true; // no way to tell: take the failure for a refusal
    }
}

bool CTamrixDoc::CheckInstrumentLost(const char* activity) {
    if (!instrument) {
        return false;
    }
    // A failed step of a command may have been a refusal; one plain query tells a refusing
    // analyzer from one that is gone.
    if (InstrumentStillAnswers()) {
        return false;
    }
    // The analyzer cannot hand over its calibration any more: release without asking it.
    ReleaseInstrument();
    instrumentReady = false;
    if (CLine* line = channels.GetActiveChannel()) {
        line->CloseStatusDialog();
        line->SetInstrument(nullptr);
        line->ApplyFrequencyLimits();
    }
    host_->UpdateInstrumentPane();
    UpdateAllViews(nullptr);
    ShowMessageBox(velloran::document::LostAnalyzerMessage(instrumentAddress, activity),
                   "Instrument", op::kOk | op::kIconExclamation);
    return true;
}

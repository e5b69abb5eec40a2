// The document's instrument connection: the stored choice of module and analyzer, creation of
// the instrument object, opening it on a worker thread behind a cancellable wait window, and
// binding it to the active channel.

#include "app/document/TamrixDoc.h"
#include "instruments/core/IMeas.h"
#include "platform/com/BStr.h"
#include "platform/com/Creation.h"
#include "platform/com/Guid.h"
#include "platform/operator/Operator.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace op = velloran::op;

namespace {

// The hand-over record between the UI thread and the worker that opens the analyzer. Shared
// ownership replaces "the worker deletes it last": whoever finishes last frees it.
struct InstrumentOpenJob {
    IMeas* instrument = nullptr;
    std::atomic<bool> done{false};
    std::atomic<bool> cancel{false};
    std::atomic<int> state{0}; // 0 running, 1 taken, 2 abandoned
    std::atomic<int> result{0};
};

void InstrumentOpenThread(std::shared_ptr<InstrumentOpenJob> job) {
    const int result = job->instrument->OpenCardInst();
    if (!job->cancel.load()) {
        job->result = result;
        job->done = true;
    }
    while (job->state.load() == 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    if (job->state.load() == 2) {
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

bool CTamrixDoc::OpenOnWorker(IMeas* meas, bool& cancelled) {
    auto job = std::make_shared<InstrumentOpenJob>();
    job->instrument = meas;
    auto wait = op::Current().CreateStatusWindow(117);
    wait->SetTitle("Instrument");
    wait->SetText("Connecting to instrument....");
    wait->SetCancelVisible(true);
    wait->Show();
    wait->Center();
    std::thread(InstrumentOpenThread, job).detach();
    for (;;) {
        op::Current().PumpMessages();
        if (wait->CancelPressed()) {
            job->cancel = true;
        }
        if (job->cancel.load() || job->done.load()) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    wait.reset();
    if (job->done.load() && !job->cancel.load()) {
        const int result = job->result.load();
        job->state = 1;
        cancelled = false;
        return result == 0;
    }
    job->state = 2; // the worker releases the object
    cancelled = true;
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
        bool ok = false;
        if (instrument) {
            velloran::com::BSTR card = velloran::com::bstrFromAnsi(cardClsid);
            const int cardResult = instrument->SetCardBSTR(card);
            velloran::com::SysFreeString(card);
            if (cardResult == 0 && instrument->SetCardInst(cardAddress, instrumentAddress) == 0) {
                bool cancelled = false;
                const bool opened = OpenOnWorker(instrument, cancelled);
                if (cancelled) {
                    instrument = nullptr; // the worker owns it now
                    answer = op::kAnswerCancel;
                } else if (opened) {
                    char card260[260] = {};
                    char inst260[260] = {};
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
            answer = ShowMessageBox("The selected instrument could not be initialized.", "Warning",
                                    op::kRetryCancel | op::kIconExclamation);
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

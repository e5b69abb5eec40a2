// The document's side of the frame's analyzer connection: its form of the selection, binding
// the opened analyzer to the active channel, and what follows a connection.

#include "app/document/TamrixDoc.h"
#include "app/frame/ConnectionDiagnosis.h"
#include "engine/line/LineHandOver.h"
#include "instruments/core/IMeas.h"
#include "instruments/core/ModuleIdentity.h"
#include "platform/operator/Operator.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace op = velloran::op;

namespace {

std::string Bounded(const char (&text)[260]) {
    return std::string(text, std::find(text, text + sizeof text, '\0'));
}

void Copy259(char (&target)[260], const std::string& text) {
    const std::size_t n = std::min<std::size_t>(text.size(), sizeof(target) - 1);
    std::memmove(target, text.data(), n);
    target[n] = '\0';
}

} // namespace

frame::InstrumentSelection CTamrixDoc::Selection() const {
    return {Bounded(cardClsid), Bounded(cardAddress), Bounded(instrumentClsid),
            Bounded(instrumentAddress)};
}

void CTamrixDoc::SetSelection(const frame::InstrumentSelection& selection) {
    Copy259(cardClsid, selection.cardClsid);
    Copy259(cardAddress, selection.cardAddress);
    Copy259(instrumentClsid, selection.instrumentClsid);
    Copy259(instrumentAddress, selection.instrumentAddress);
}

void CTamrixDoc::ReleaseInstrument() {
    connection_.ReleaseInstrument();
}

bool CTamrixDoc::ChooseInstrument() {
    return connection_.ChooseInstrument();
}

void CTamrixDoc::LetGoInstrument() {
    // The channel must not keep the released object while the wait window pumps messages.
    if (CLine* line = channels.GetActiveChannel(); line && line->instrument == instrument) {
        line->SetInstrument(nullptr);
    }
}

void CTamrixDoc::InstrumentConnected() {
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
}

void CTamrixDoc::InstrumentFailed() {
    if (CLine* line = channels.GetActiveChannel()) {
        line->SetInstrument(nullptr);
        line->SetHost(this);
    }
}

bool CTamrixDoc::ConnectInstrument() {
    return connection_.Connect();
}

void CTamrixDoc::SetupInstrumentAfterConnect() {
    host_->UpdateInstrumentPane();
    if (CLine* line = channels.GetActiveChannel()) {
        line->ShowStatus("Setting up instrument.", line->analyzer.instrumentId);
        if (instrumentLost_) {
            ResumeLineInstrument(*line);
        } else {
            line->PresetInstrument();
            line->RestoreInstrumentState();
        }
        line->CloseStatusDialog();
    }
    instrumentReady = true;
    instrumentLost_ = false;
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
    return ConnectAndSetUp();
}

bool CTamrixDoc::ReconnectLostInstrument() {
    if (instrument) {
        return true;
    }
    return instrumentLost_ && ConnectAndSetUp();
}

bool CTamrixDoc::ConnectAndSetUp() {
    if (!frame::InstrumentConnection::AgreedToConnect()) {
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
    instrumentLost_ = true;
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

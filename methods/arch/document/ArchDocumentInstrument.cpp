// The arch document's side of the frame's analyzer connection: its form of the selection,
// lending the opened analyzer to the active channel, and the set-up after a connection.

#include "instruments/core/IMeas.h"
#include "methods/arch/document/ArchDocument.h"
#include "platform/operator/Operator.h"

namespace {
namespace op = velloran::op;

constexpr const char* kSetupChanged = "The setup has been changed by the instrument.";

} // namespace

void CArchDoc::ReadInstrumentSettings() {
    connection_.ReadSettings();
}

void CArchDoc::WriteInstrumentSettings() {
    connection_.WriteSettings();
}

frame::InstrumentSelection CArchDoc::Selection() const {
    return {cardClsid, cardAddress, instrumentClsid, instrumentAddress};
}

void CArchDoc::SetSelection(const frame::InstrumentSelection& selection) {
    cardClsid = selection.cardClsid;
    cardAddress = selection.cardAddress;
    instrumentClsid = selection.instrumentClsid;
    instrumentAddress = selection.instrumentAddress;
}

void CArchDoc::LetGoInstrument() {
    // No channel may keep the pointer past the object's release.
    channels.ResetIterator();
    while (channels.MoveNext()) {
        if (CArch* arch = channels.GetChannel(channels.GetCurrentNumber());
            arch != nullptr && arch->GetInstrument() == instrument) {
            arch->DetachInstrument();
        }
    }
}

void CArchDoc::ReleaseInstrument() {
    connection_.ReleaseInstrument();
}

void CArchDoc::InstrumentConnected() {
    int ports = 0;
    if (instrument->GetPortCount(&ports) == 0) {
        portCount = ports;
    }
    if (CArch* arch = channels.GetActiveChannel()) {
        arch->SetInstrument(instrument);
    }
    host_->UpdateInstrumentPane();
}

void CArchDoc::InstrumentFailed() {
    // The ports were the previous analyzer's; none is connected now.
    portCount = 0;
    host_->UpdateInstrumentPane();
}

bool CArchDoc::ConnectInstrument() {
    return connection_.Connect();
}

bool CArchDoc::EnsureInstrumentConnected() {
    if (instrument != nullptr) {
        CArch* arch = channels.GetActiveChannel();
        return arch == nullptr || arch->VerifyInstrumentSettings(kSetupChanged, true, false);
    }
    if (op::Current().MessageBox("This function requires an instrument. Connect now?",
                                 "Connect Instrument?",
                                 op::kYesNo | op::kIconQuestion) != op::kAnswerYes) {
        return false;
    }
    if (!ConnectInstrument()) {
        return false;
    }
    if (CArch* arch = channels.GetActiveChannel()) {
        arch->ShowStatus("Setting up instrument.", arch->InstrumentId());
        arch->PresetInstrument();
        arch->RestoreInstrumentState();
        arch->CloseStatusDialog();
    }
    UpdateAllViews();
    return true;
}

void CArchDoc::DisconnectInstrument() {
    ReleaseInstrument();
    if (CArch* arch = channels.GetActiveChannel()) {
        arch->ApplyFrequencyLimits();
    }
    host_->UpdateInstrumentPane();
}

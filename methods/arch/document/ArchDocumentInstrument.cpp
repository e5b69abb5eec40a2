// The arch document's side of the frame's analyzer connection: its form of the selection,
// lending the opened analyzer to the active channel, the set-up after a connection, and the
// Preferences menu's analyzer entries.

#include "app/frame/InstrumentToggles.h"
#include "instruments/core/IMeas.h"
#include "methods/arch/document/ArchDocument.h"
#include "platform/operator/Operator.h"
#include "platform/registry/InstrumentKey.h"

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

// The braces fill the selection by position, and all four members are strings, so a changed order
// would still compile while swapping an address with a class id. SetSelection copies the same four
// back by name.
frame::InstrumentSelection CArchDoc::Selection() const {
    return {cardClsid, cardAddress, instrumentClsid, instrumentAddress};
}

void CArchDoc::SetSelection(const frame::InstrumentSelection& selection) {
    cardClsid = selection.cardClsid;
    cardAddress = selection.cardAddress;
    instrumentClsid = selection.instrumentClsid;
    instrumentAddress = selection.instrumentAddress;
}

// Detaches by comparing pointers, so a channel that holds no analyzer, or a different one, is left
// as it is.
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
    // A return of 0 means the count was read; with any other result portCount keeps its earlier
    // value.
    if (instrument->GetPortCount(&ports) == 0) {
        portCount = ports;
    }
    // Only the active channel is lent the analyzer here; the other channels are not touched.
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
    // With an analyzer already held, the answer is the active channel's own check of its setup.
    // Without an active channel there is nothing to disagree with, so the answer is true.
    if (instrument != nullptr) {
        CArch* arch = channels.GetActiveChannel();
        return arch == nullptr || arch->VerifyInstrumentSettings(kSetupChanged, true, false);
    }
    // The operator is asked before any attempt to connect, and a refusal ends the call with the
    // document unchanged.
    if (!frame::InstrumentConnection::AgreedToConnect()) {
        return false;
    }
    if (!ConnectInstrument()) {
        return false;
    }
    if (CArch* arch = channels.GetActiveChannel()) {
        arch->ShowStatus("Setting up instrument.", arch->InstrumentId());
        // The preset has to come before the restore, because a preset afterwards would discard the
        // channel state just sent to the analyzer.
        arch->PresetInstrument();
        arch->RestoreInstrumentState();
        arch->CloseStatusDialog();
    }
    UpdateAllViews();
    return true;
}

void CArchDoc::DisconnectInstrument() {
    // The release comes first, so the active channel works out its frequency limits after the
    // analyzer has gone.
    ReleaseInstrument();
    if (CArch* arch = channels.GetActiveChannel()) {
        arch->ApplyFrequencyLimits();
    }
    host_->UpdateInstrumentPane();
}

// ---- Preferences ---------------------------------------------------------------------------

void CArchDoc::OnWorkOffline() {
    const CArch* arch = channels.GetActiveChannel();
    // The choice depends on the active channel's pointer, not the document's, which matches the
    // check mark set in OnUpdateWorkOffline. "Offline" becomes 0 only after a successful
    // connection; a refused or failed one leaves the stored value alone.
    if (arch != nullptr && arch->GetInstrument() != nullptr) {
        DisconnectInstrument();
        profile_.WriteInt(kPreferences, "Offline", 1);
    } else if (EnsureInstrumentConnected()) {
        host_->UpdateInstrumentPane();
        profile_.WriteInt(kPreferences, "Offline", 0);
    }
}

void CArchDoc::OnUpdateWorkOffline(velloran::ui::CommandUi& ui) {
    const CArch* arch = channels.GetActiveChannel();
    // Having no active channel counts as offline, so the entry is then checked.
    ui.SetCheck(arch == nullptr || arch->GetInstrument() == nullptr);
}

void CArchDoc::OnAlwaysPresetInstrument() {
    frame::ToggleInstrumentValue(store_, velloran::registry::instrument::kAlwaysPresetInstrument);
}

void CArchDoc::OnUpdateAlwaysPresetInstrument(velloran::ui::CommandUi& ui) {
    ui.SetCheck(frame::InstrumentToggleSet(
        store_, velloran::registry::instrument::kAlwaysPresetInstrument));
}

void CArchDoc::OnGoToLocal() {
    if (instrument != nullptr) {
        instrument->Local();
    }
}

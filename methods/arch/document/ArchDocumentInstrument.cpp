// The arch document's analyzer: the stored choice of module and address, the instrument
// object made by the module registry, its opening, and lending it to the active channel.

#include "methods/arch/document/ArchDocument.h"

#include "instruments/core/IMeas.h"
#include "platform/com/BStr.h"
#include "platform/com/Creation.h"
#include "platform/com/Guid.h"
#include "platform/operator/Operator.h"
#include "platform/registry/InstrumentKey.h"

#include <array>

namespace {
namespace op = velloran::op;
namespace key = velloran::registry::instrument;

constexpr const char* kSetupChanged = "The setup has been changed by the instrument.";

} // namespace

void CArchDoc::ReadInstrumentSettings() {
    const std::string path(velloran::registry::kInstrumentKey);
    if (!store_.keyExists(path)) {
        return;
    }
    struct Row {
        std::string_view name;
        std::string* target;
    } rows[] = {{key::kCardClsid, &cardClsid},
                {key::kInstrumentClsid, &instrumentClsid},
                {key::kInstrumentAddress, &instrumentAddress},
                {key::kCardAddress, &cardAddress}};
    for (const Row& row : rows) {
        std::string text;
        if (store_.getString(path, row.name, text) == velloran::registry::Status::Ok) {
            *row.target = text.substr(0, 259);
        }
    }
}

void CArchDoc::WriteInstrumentSettings() {
    const std::string path(velloran::registry::kInstrumentKey);
    store_.createKey(path);
    store_.setString(path, key::kInstrumentClsid, instrumentClsid);
    store_.setString(path, key::kInstrumentAddress, instrumentAddress);
    store_.setString(path, key::kCardClsid, cardClsid);
    store_.setString(path, key::kCardAddress, cardAddress);
}

IMeas* CArchDoc::CreateInstrument(const std::string& clsid) {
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
        object == nullptr) {
        return nullptr;
    }
    return static_cast<IMeas*>(object);
}

void CArchDoc::ReleaseInstrument() {
    // No channel may keep the pointer past the object's release.
    channels.ResetIterator();
    while (channels.MoveNext()) {
        if (CArch* arch = channels.GetChannel(channels.GetCurrentNumber());
            arch != nullptr && arch->GetInstrument() == instrument) {
            arch->DetachInstrument();
        }
    }
    if (instrument != nullptr) {
        instrument->Release();
        instrument = nullptr;
    }
}

bool CArchDoc::ConnectInstrument() {
    op::WaitCursor wait;
    if (cardClsid.empty() || instrumentClsid.empty()) {
        const auto choice = chooser_ ? chooser_(instrumentAddress) : std::nullopt;
        if (!choice) {
            return false;
        }
        instrumentAddress = choice->address;
        cardClsid = choice->cardClsid;
        instrumentClsid = choice->instrumentClsid;
    }
    ReleaseInstrument();
    IMeas* meas = CreateInstrument(instrumentClsid);
    bool opened = false;
    if (meas != nullptr) {
        velloran::com::BStr card(cardClsid);
        std::array<char, 260> cardText{}, instText{};
        cardAddress.copy(cardText.data(), cardText.size() - 1);
        instrumentAddress.copy(instText.data(), instText.size() - 1);
        // The module's operations are bounded by their own time-outs, so the open ends.
        opened = meas->SetCardBSTR(card.get()) == 0 &&
                 meas->SetCardInst(cardText.data(), instText.data()) == 0 &&
                 meas->OpenCardInst() == 0;
        if (opened) {
            std::array<char, 260> card260{}, inst260{};
            if (meas->GetCardInst(card260.data(), inst260.data()) == 0) {
                cardAddress = card260.data();
                instrumentAddress = inst260.data();
            }
        }
    }
    if (!opened) {
        if (meas != nullptr) {
            meas->Release();
        }
        op::Current().MessageBox("Could not connect to the instrument at '" + instrumentAddress +
                                     "'.",
                                 "Warning", op::kOk | op::kIconExclamation);
        return false;
    }
    instrument = meas;
    WriteInstrumentSettings();
    int ports = 0;
    if (instrument->GetPortCount(&ports) == 0) {
        portCount = ports;
    }
    if (CArch* arch = channels.GetActiveChannel()) {
        arch->SetInstrument(instrument);
    }
    host_->UpdateInstrumentPane();
    return true;
}

bool CArchDoc::EnsureInstrumentConnected() {
    if (instrument != nullptr) {
        CArch* arch = channels.GetActiveChannel();
        return arch == nullptr || arch->VerifyInstrumentSettings(kSetupChanged, true, false);
    }
    if (op::Current().MessageBox("This function requires an instrument. Connect now?",
                                 "Connect Instrument?", op::kYesNo | op::kIconQuestion) !=
        op::kAnswerYes) {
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

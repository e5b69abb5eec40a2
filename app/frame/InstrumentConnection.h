#pragma once
// The analyzer connection every method application's document makes: the selection kept under
// the shared "Instrument" key, the instrument object made by the module registry (or a
// factory), the chooser when nothing is selected, and the open on a worker thread while the
// modeless "Connecting to instrument...." window waits with its Cancel. A failed open of an
// analyzer chosen just now offers Retry; one of a stored analyzer forgets the selection
// silently, so the next connection asks for one.
//
// The document keeps its IMeas pointer and its own form of the selection; the connection
// reaches them and the active channel through the InstrumentConnectionSite the document
// implements. Qt-free: the operator through the operator seam.

#include "instruments/core/InstrumentChoice.h"
#include "platform/registry/Store.h"

#include <functional>
#include <optional>
#include <string>

class IMeas;

namespace frame {

// The four values of the "Instrument" key that name an analyzer, each at most 259 characters.
struct InstrumentSelection {
    std::string cardClsid;
    std::string cardAddress;
    std::string instrumentClsid;
    std::string instrumentAddress;
};

// What the connection asks of its document.
class InstrumentConnectionSite {
public:
    virtual ~InstrumentConnectionSite() = default;
    // The document's pointer to the connected object; the connection holds one reference in
    // it while connected.
    virtual IMeas*& HeldInstrument() = 0;
    virtual InstrumentSelection Selection() const = 0;
    virtual void SetSelection(const InstrumentSelection& selection) = 0;
    // The object in HeldInstrument() is released next: no channel may keep it (the wait
    // window serves the operator's events meanwhile).
    virtual void LetGoInstrument() = 0;
    // HeldInstrument() was opened and the selection stored: lend it to the active channel.
    virtual void InstrumentConnected() = 0;
    // A try failed and nothing is held any more: forget what the last analyzer told.
    virtual void InstrumentFailed() = 0;
    // The operator's analyzer, address preselected (the document asks its host); nothing when
    // none was chosen.
    virtual std::optional<InstrumentChoice> ChooseInstrument(const std::string& address) = 0;
};

class InstrumentConnection {
public:
    using Factory = std::function<IMeas*(const std::string& clsid)>;
    // The wait window's dialog number.
    static constexpr int kWaitWindowId = 117;

    // store: the settings store with the shared "Instrument" key; neither is owned.
    InstrumentConnection(velloran::registry::Store& store, InstrumentConnectionSite& site)
        : store_(store), site_(site) {}

    // Tests make the instrument object themselves; by default the module registry does.
    void SetFactory(Factory factory) { factory_ = std::move(factory); }

    // The stored selection into the site (values missing from the store are left as they
    // are) and the site's selection into the store.
    void ReadSettings();
    void WriteSettings();
    // One reference to a new object of the module class; null when none can be made.
    IMeas* CreateInstrument(const std::string& clsid) const;
    // The chooser with the current address preselected; false when nothing was chosen.
    bool ChooseInstrument();
    // Releases the held object (the site lets go of it first); nothing held is fine.
    void ReleaseInstrument();
    // Connects the selected analyzer, asking for one when none is selected; true when
    // HeldInstrument() holds an opened analyzer and the site was told.
    bool Connect();
    // Whether a function that needs the analyzer while none is connected connects now: the
    // operator is asked, and a call from another process, with nobody to ask, connects to the
    // stored analyzer at once.
    static bool AgreedToConnect();

private:
    // Opens meas on a worker behind the wait window. cancelled: the operator gave up the
    // wait, and the worker now owns meas. cause: why it failed.
    bool OpenBehindWaitWindow(IMeas* meas, const std::string& address, bool& cancelled,
                              std::string& cause);

    velloran::registry::Store& store_;
    InstrumentConnectionSite& site_;
    Factory factory_;
};

} // namespace frame

/*
 * Wires a minimal method application through the interfaces a real one uses. A Document owns the
 * channel manager it inherits, resets it on construction, and saves or loads it through two
 * archive callbacks. Commands reach Document first, which handles adding a channel and passes the
 * rest to the framework. Resources supplies the identity, menus, toolbar, shortcuts and strings,
 * and its tables share the command constants with Document, so an entry and its handler agree on
 * the id.
 */
#pragma once
// A method application of the tests' own: a channel that only has a number and a sweep size,
// its document on the frame's document framework, its identity and tables. Its command
// 32856 adds a channel (the transmission-line application's 32856 is "Trigger Measurement").

#include "app/channel/ChannelMgrOf.h"
#include "app/frame/FrameDocument.h"
#include "app/frame/FrameResources.h"
#include "model/archive/Archive.h"
#include "platform/ui/core/Application.h"

#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace trivial {

// Declared ahead because Channel keeps a pointer to Document, while Document's base is built on a
// manager of Channel.
class Document;

class Channel {
public:
    void SetDocument(Document* document) { document_ = document; }
    Document* GetDocument() const { return document_; }
    void SetChannelNumber(int number) { number_ = number; }
    int GetChannelNumber() const { return number_; }
    // Sizes the list from points, so the default gives eleven entries, each 1 GHz. points must not
    // be negative, because the cast is to an unsigned size.
    void BuildFrequencyList() { frequencies.assign(static_cast<std::size_t>(points), 1.0e9); }
    // Takes over the sweep size alone: number, document, instrument and the existing frequencies
    // stay, so the list matches the new size only after BuildFrequencyList().
    void CopySettingsFrom(const Channel& source) { points = source.points; }
    // The record is one 32-bit integer, written and read by the same function so that both
    // directions stay in step. Loading leaves frequencies as they were.
    void Serialize(CArchive& ar) {
        if (ar.IsStoring()) {
            ar.WriteInt32(points);
        } else {
            points = ar.ReadInt32();
        }
    }
    IMeas* GetInstrument() const { return instrument_; }
    // The channel only borrows the instrument: nothing here deletes it, and DetachInstrument()
    // just clears the pointer.
    void SetInstrument(IMeas* instrument) { instrument_ = instrument; }
    void DetachInstrument() { instrument_ = nullptr; }
    void ActivateInstrument() {}

    int points = 11;
    std::vector<double> frequencies; // Hz

private:
    Document* document_ = nullptr;
    IMeas* instrument_ = nullptr;
    int number_ = 0;
};

} // namespace trivial

// Must stand before anything instantiates the traits for Channel, which Document's base class
// below may do. Passing a Document pointer is enough here, so the type can still be incomplete.
template <> struct ChannelTraits<trivial::Channel> : ChannelTraitsByMember<trivial::Channel> {
    using Document = trivial::Document;
    static void SetDocument(trivial::Channel& c, trivial::Document* d) { c.SetDocument(d); }
};

namespace trivial {

using velloran::ui::CommandId;
using Channels = CChannelMgrOf<Channel>;

// Its commands: the same numbers as some of the transmission-line application's, other
// meanings.
inline constexpr CommandId kAddChannel = 32856;    // there: "Trigger Measurement"
inline constexpr CommandId kAlwaysOnTop = 32854;   // there: "Forward Only"
inline constexpr CommandId kOperator = 32784;      // there: "Autoscale"
inline constexpr CommandId kSaveAsDefault = 32855; // there: "Recalculate"
inline constexpr CommandId kTraceDataPane = 40001;
inline constexpr CommandId kLimitTestPane = 40002;

// Ids not assigned here keep the defaults of FrameDocumentCommandIds.
inline frame::FrameDocumentCommandIds DocumentCommands() {
    frame::FrameDocumentCommandIds ids;
    ids.alwaysOnTop = kAlwaysOnTop;
    ids.operatorMode = kOperator;
    ids.saveAsDefault = kSaveAsDefault;
    return ids;
}

// The document: its channels on the framework, a setup archive of their records, and its own
// command in front of the framework's.
class Document : public frame::CFrameDocumentOf<Channels> {
public:
    static constexpr const char* kDefaultSetupFile = "trivial.dft";

    Document(velloran::ui::Profile& profile, velloran::registry::Store store,
             frame::FrameDocumentHost* host = nullptr)
        : frame::CFrameDocumentOf<Channels>(this, profile, std::move(store), kDefaultSetupFile,
                                            DocumentCommands()) {
        SetWindowHost(host);
        // Both callbacks capture this, so they are valid only while this Document stays at its
        // address. After a load, channel 1 is made active once the records are in.
        SetArchiveIo({[this](std::istream& in) {
                          CArchive ar(in);
                          channels.Serialize(ar);
                          channels.SetActiveChannel(1);
                      },
                      [this](std::ostream& out) {
                          CArchive ar(out);
                          channels.Serialize(ar);
                          ar.Flush();
                      }});
        // A virtual call in a constructor runs Document's own override, even for a class derived
        // from it.
        ResetDocument();
    }
    // Deletes the channels while the Document part still exists; the inherited manager itself is
    // destroyed later, with the base.
    ~Document() override { channels.DeleteAll(); }

    void ResetDocument() override { channels.Reset(); }
    void RunFirstIdleStep() override { ++firstIdleSteps; }

    bool ExecuteCommand(CommandId id) override {
        if (id == kAddChannel) {
            channels.AddChannel();
            return true;
        }
        // The qualified name calls the base version directly; an unqualified call would come back
        // to this override and never end.
        return CFrameDocument::ExecuteCommand(id);
    }
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override {
        if (ui.Id() == kAddChannel) {
            ui.Enable();
            return velloran::ui::UpdateResult::Updated;
        }
        return CFrameDocument::UpdateCommand(ui);
    }

    int firstIdleSteps = 0;
};

// Built on the first call and kept until the program ends, so callers may hold the reference.
inline const frame::FrameIdentity& Identity() {
    static const frame::FrameIdentity identity{
        "Trivial Method",
        "Trivial\n\nTrivial Setup\nTrivial Setup Files (*.trv)\n.trv\nTrivial.Document\n"
        "Trivial.Document",
        "{3C0A5E71-95D2-4B8E-A2F4-6B1D0C9E7A15}",
        "Trivial.Document",
        "{3C0A5E72-95D2-4B8E-A2F4-6B1D0C9E7A15}",
        2,
        3,
        Document::kDefaultSetupFile,
        "TRV1.0",
    };
    return identity;
}

class Resources : public frame::FrameResources {
public:
    Resources() {
        commands_.traceDataPane = kTraceDataPane;
        commands_.limitTestPane = kLimitTestPane;
        commands_.about = velloran::ui::kAppAbout;
    }
    // The namespace is needed: a plain Identity() would find this member and recurse.
    const frame::FrameIdentity& Identity() const override { return trivial::Identity(); }
    const frame::FrameCommandIds& Commands() const override { return commands_; }
    velloran::ui::MenuTable MainMenu() const override {
        using namespace velloran::ui;
        return MenuTable{
            Popup("&File",
                  {Item(kFileOpen, "&Open Setup File..."), Separator(), Item(kAppExit, "E&xit")}),
            Popup("Channels", {Item(kAddChannel, "Add Channel")}),
            Popup("&View", {Item(kTraceDataPane, "Trace Data Pane"),
                            Item(kLimitTestPane, "Limit Test Pane")}),
            Popup("Preferences", {Item(kAlwaysOnTop, "Always On Top"), Item(kOperator, "Operator"),
                                  Item(kSaveAsDefault, "Save as Default")}),
            Popup("&Help", {Item(velloran::ui::kAppAbout, "&About...")}),
        };
    }
    velloran::ui::ToolBarTable MainToolBar() const override {
        return {{kAddChannel, velloran::ui::ToolPicture::Initials},
                velloran::ui::kToolSeparator,
                {velloran::ui::kAppAbout, velloran::ui::ToolPicture::About}};
    }
    velloran::ui::AcceleratorTable MainAccelerators() const override {
        return {{"Ctrl+O", velloran::ui::kFileOpen}};
    }
    velloran::ui::StringTable Strings() const override {
        // Id 201 is also the row's id in StatusPanes(), so change both together.
        return velloran::ui::StringTable{{kAddChannel, "\nAdd Channel"}, {201, "Channels %d"}};
    }
    std::vector<frame::StatusPaneRow> StatusPanes() const override {
        return {{201, " Channels 99 "}};
    }

private:
    frame::FrameCommandIds commands_;
};

} // namespace trivial

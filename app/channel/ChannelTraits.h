#pragma once

#include <memory>
#include <vector>

class CArchive;
class CTamrixDoc;
class IMeas;

// What the channel manager needs of a channel type, spelled as the calls it makes. The
// defaults call the channel's members of the same names; a channel type whose members are
// named otherwise specialises ChannelTraits, deriving from ChannelTraitsByMember and
// replacing only the calls that differ.
//
//   Create()                  a new channel with its default settings
//   SetDocument(c, doc)       the owning document (lent)
//   SetChannelNumber(c, n)    channel number, 1-based
//   GetChannelNumber(c)
//   BuildFrequencyList(c)     frequencies from the channel's own sweep settings
//   CopySettingsFrom(c, src)  everything of src but c's description and number
//   Serialize(c, ar)          the channel's own record
//   GetInstrument(c)          the lent instrument interface, or null
//   SetInstrument(c, p)       lend p (may be null); the channel initialises the module
//   DetachInstrument(c)       the channel stops being active: it reads back what it keeps
//                             of the analyzer (calibration) and forgets the interface
//   ForgetInstrument(c)       drop the pointer without talking to the analyzer
//   ActivateInstrument(c, previous)
//                             set the analyzer up for the channel that became active;
//                             previous is the channel that was active (null when none was)
//   SetFrequencies(c, f, sweepType)
//                             an explicit frequency list (Hz, at least one value):
//                             start f.front(), stop f.back(), f.size() points, the sweep
//                             type (0 linear, 1 logarithmic) and the list itself, unchanged
template <class Channel> struct ChannelTraitsByMember {
    using Document = CTamrixDoc;
    using Instrument = IMeas;

    static std::unique_ptr<Channel> Create() { return std::make_unique<Channel>(); }
    static void SetDocument(Channel& c, Document* document) { c.SetDocument(document); }
    static void SetChannelNumber(Channel& c, int number) { c.SetChannelNumber(number); }
    static int GetChannelNumber(const Channel& c) { return c.GetChannelNumber(); }
    static void BuildFrequencyList(Channel& c) { c.BuildFrequencyList(); }
    static void CopySettingsFrom(Channel& c, const Channel& source) { c.CopySettingsFrom(source); }
    static void Serialize(Channel& c, CArchive& ar) { c.Serialize(ar); }
    static Instrument* GetInstrument(const Channel& c) { return c.GetInstrument(); }
    static void SetInstrument(Channel& c, Instrument* instrument) { c.SetInstrument(instrument); }
    static void DetachInstrument(Channel& c) { c.DetachInstrument(); }
    static void ForgetInstrument(Channel& c) { c.SetInstrument(nullptr); }
    static void ActivateInstrument(Channel& c, const Channel*) { c.ActivateInstrument(); }
    static void SetFrequencies(Channel& c, const std::vector<double>& f, int sweepType) {
        c.SetStartFrequency(f.front());
        c.SetStopFrequency(f.back());
        c.SetNumPoints(static_cast<int>(f.size()));
        c.SetSweepType(sweepType);
        c.SetFrequencyList(f);
    }
};

template <class Channel> struct ChannelTraits : ChannelTraitsByMember<Channel> {};

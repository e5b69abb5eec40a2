#pragma once
// A probe setup file older than the chart section, written by the channel's own writer after
// the header, the settings and the four result slots a test chooses.

#include "app/setupfile/FormatRecord.h"
#include "app/setupfile/SettingsRecord.h"
#include "chart/results/MyTrace.h"
#include "methods/probe/channel/Probe.h"
#include "model/archive/Archive.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace probetest {

// One result slot of an older file: its label, flags and the tag its values are made from.
struct OldSlot {
    const char* label;
    bool data;
    bool shown;
    double tag;
};

// Point i of a slot or an array made from tag: (tag + i, tag / 10 + i / 4).
inline CComplex Tagged(double tag, int i) {
    return CComplex(tag + i, tag / 10 + 0.25 * i);
}

inline CData TaggedData(double tag, int n) {
    CData d;
    for (int i = 0; i < n; ++i)
        d.Add(Tagged(tag, i));
    return d;
}

// A file older than the chart section: header, settings with the charts' titles and the
// results' time, the four result slots, the formats, then channel written by its own
// writer: the state block alone, or a one-channel list with the table files.
inline std::vector<std::uint8_t> OlderFile(const std::string& header, CProbe& channel, bool list,
                                           const std::array<OldSlot, 4>& resultSlots) {
    std::vector<std::uint8_t> bytes;
    CArchive ar(bytes);
    ar.WriteTextBlock(header, 200);
    ar.WriteTextBlock("", 200);
    SettingsRecord settings;
    settings.chartTitle = "Old title";
    settings.chartSubtitle = "Old subtitle";
    settings.legacyMeasurementTime = 1'000'000'000;
    settings.Serialize(ar);
    for (const OldSlot& s : resultSlots) {
        CMyTrace slot;
        slot.label = s.label;
        slot.eArray = TaggedData(s.tag, 3);
        slot.frequencies = channel.m_freqs;
        slot.hasData = s.data;
        slot.shown = s.shown;
        slot.Serialize(ar);
    }
    FormatRecord format;
    for (int i = 0; i < 11; ++i)
        format.Serialize(ar);
    if (list) {
        ar.WriteInt32(1);               // channels
        ar.WriteInt32(channel.m_nPort); // the active one's port
        channel.SerializeWithStdFiles(ar);
    } else {
        channel.SerializeState(ar);
    }
    ar.Flush();
    return bytes;
}

} // namespace probetest

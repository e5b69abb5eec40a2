/*
 * Reads or writes the document's settings record through Io, which fixes the direction once from
 * the archive and then offers one call per kind of value. Serialize is thereby a single list of
 * fields for loading and saving. No schema number guards the record, so a field added, dropped or
 * moved would shift everything stored after it.
 */
#include "app/setupfile/SettingsRecord.h"

#include "model/archive/Archive.h"

namespace {

class Io {
public:
    explicit Io(CArchive& ar) : ar_(ar), load_(ar.IsLoading()) {}
    // The cast to void gives both arms of the conditional the same type.
    void Int(std::int32_t& v) { load_ ? void(v = ar_.ReadInt32()) : ar_.WriteInt32(v); }
    template <std::size_t N> void Ints(std::array<std::int32_t, N>& v) {
        for (auto& x : v)
            Int(x);
    }
    // A stored 2 or -1 loads as false, so such a value does not survive a load and save.
    void Flag(bool& v) { load_ ? void(v = ar_.ReadInt32() == 1) : ar_.WriteFlag(v); }
    template <std::size_t N> void Flags(std::array<bool, N>& v) {
        for (bool& x : v)
            Flag(x);
    }
    void Block(SettingsRecord::Block& v) {
        load_ ? ar_.ReadBlock(v.data(), v.size()) : ar_.WriteBlock(v.data(), v.size());
    }
    void Text(std::string& v) { load_ ? void(v = ar_.ReadString()) : ar_.WriteString(v); }
    void Time(std::int64_t& v) { load_ ? void(v = ar_.ReadTime()) : ar_.WriteTime(v); }
    void Double(double& v) { load_ ? void(v = ar_.ReadDouble()) : ar_.WriteDouble(v); }
    // Keeps the position in the archive right: two words are consumed on loading and discarded.
    void Reserved() {
        if (load_) {
            ar_.ReadWord();
            ar_.ReadWord();
        } else {
            ar_.WriteWord(0);
            ar_.WriteWord(0);
        }
    }

private:
    CArchive& ar_;
    bool load_;
};

} // namespace

void SettingsRecord::Serialize(CArchive& ar) {
    Io io(ar);
    io.Int(includeSensitivity);
    io.Flag(flag2);
    io.Flag(flag3);
    io.Int(value4);
    // The flag is cleared before storing so that false is written, and again after the call so
    // that a loaded value is dropped; it must still be read to reach flag6.
    if (ar.IsStoring())
        flag5 = false;
    io.Flag(flag5);
    flag5 = false;
    io.Flag(flag6);
    io.Int(scaleSheetPage);
    io.Int(value8);
    io.Ints(values9);
    io.Flags(flags12);
    io.Ints(values14);
    io.Block(block16);
    io.Int(value17);
    io.Block(block18);
    io.Text(chartTitle);
    io.Ints(values20);
    io.Block(block22);
    io.Text(chartSubtitle);
    io.Ints(values24);
    io.Block(block27);
    io.Ints(values28);
    io.Block(block32);
    io.Ints(values33);
    io.Block(block36);
    io.Time(time37);
    io.Time(legacyMeasurementTime);
    io.Double(doubles39[0]);
    io.Double(doubles39[1]);
    io.Int(value41);
    io.Text(strings42[0]);
    io.Text(strings42[1]);
    io.Int(value44);
    io.Double(doubles45[0]);
    io.Double(doubles45[1]);
    io.Ints(values47);
    io.Reserved();
}

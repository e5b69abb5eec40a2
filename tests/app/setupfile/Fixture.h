#pragma once
// Setup files built byte by byte from the published layouts, independently of the program's
// archive code: little-endian primitives, counted strings, marked time values, counted arrays.
// Values encode their item number, so a misplaced item shows which one it is.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace fixture {

class Bytes {
public:
    std::string data;

    Bytes& Int(std::int32_t v) { return Raw(&v, 4); }
    Bytes& Word(std::uint16_t v) { return Raw(&v, 2); }
    Bytes& Byte(std::uint8_t v) { return Raw(&v, 1); }
    Bytes& Double(double v) { return Raw(&v, 8); }
    Bytes& Text(const std::string& s) { // lengths below 255 only
        Byte(static_cast<std::uint8_t>(s.size()));
        data += s;
        return *this;
    }
    Bytes& Block(const std::string& text, std::size_t size) {
        std::string block(size, '\0');
        std::memcpy(block.data(), text.data(), std::min(text.size(), size));
        data += block;
        return *this;
    }
    Bytes& Fill(std::uint8_t value, std::size_t size) {
        data.append(size, static_cast<char>(value));
        return *this;
    }
    Bytes& Time(std::int64_t seconds) {
        Int(static_cast<std::int32_t>(0x8000000A));
        return Raw(&seconds, 8);
    }
    // A point array: count word, then (re, im) pairs.
    Bytes& Points(const std::vector<std::pair<double, double>>& points) {
        Word(static_cast<std::uint16_t>(points.size()));
        for (const auto& [re, im] : points)
            Double(re).Double(im);
        return *this;
    }
    Bytes& Frequencies(const std::vector<double>& f) {
        Word(static_cast<std::uint16_t>(f.size()));
        for (double v : f)
            Double(v);
        return *this;
    }
    Bytes& Append(const Bytes& other) {
        data += other.data;
        return *this;
    }

private:
    Bytes& Raw(const void* p, std::size_t n) {
        data.append(static_cast<const char*>(p), n);
        return *this;
    }
};

// The value of a double item k, of an integer item, and the two points of an array item.
inline double D(int k) {
    return k + 0.5;
}
inline std::int32_t I(int k) {
    return k * 10;
}
inline std::vector<std::pair<double, double>> P(int k) {
    return {{double(k), k + 0.25}, {-double(k), 0.5}};
}
inline const std::vector<double> kFrequencies = {1e8, 2e8, 3e8};

enum class Version { V1, V2_2, V2_24, V2_25, V2_26, V4_01, V4_02, V5_02 };

// Item k of the 5.02 channel record (by the item table), into b.
inline void Item(Bytes& b, int k) {
    if (k <= 8 || (k >= 16 && k <= 17) || (k >= 23 && k <= 26) || (k >= 30 && k <= 33) ||
        (k >= 36 && k <= 37) || (k >= 39 && k <= 41) || (k >= 44 && k <= 51) ||
        (k >= 54 && k <= 59) || (k >= 62 && k <= 67) || k == 105 || k == 106) {
        b.Double(D(k));
    } else if (k == 13 || k == 14 || k == 68 || k == 69) {
        b.Int(1); // flags
    } else if (k == 29) {
        b.Int(3); // the length unit, millimetres: the holder's lengths are ones a holder can have
    } else if (k == 19) {
        b.Text("MHz");
    } else if (k == 20) {
        b.Text("GHz");
    } else if (k == 34) {
        b.Text("KHz");
    } else if (k == 42 || k == 43) {
        b.Double(D(k)).Double(-D(k)); // a 16-byte block of two doubles
    } else if (k == 53) {
        b.Block("ANALYZER,53", 200);
    } else if (k == 60) {
        b.Int(6); // port correction on, length index 2
    } else if ((k >= 73 && k <= 104) || (k >= 107 && k <= 116)) {
        b.Points(P(k));
    } else if (k == 117) {
        b.Frequencies(kFrequencies);
    } else {
        b.Int(I(k));
    }
}

inline bool Holds(Version v, int k) {
    auto at = [&](Version from) { return static_cast<int>(v) >= static_cast<int>(from); };
    if (k <= 9 || k == 13 || (k >= 113 && k <= 116))
        return at(Version::V2_2);
    if (k <= 53 || (k >= 107 && k <= 117))
        return true;
    if (k <= 59)
        return at(Version::V2_24);
    if (k == 60)
        return at(Version::V2_25);
    if (k <= 67)
        return at(Version::V2_26);
    if (k == 71 || k == 72)
        return at(Version::V5_02);
    if (k <= 104)
        return at(Version::V4_01);
    return at(Version::V4_02); // 105, 106
}

// One legacy channel record. Below 2.2 items 12 and 14 travel packed in one integer (packed).
inline Bytes LegacyRecord(Version v, std::int32_t packed = 3) {
    Bytes b;
    if (v == Version::V1) {
        Item(b, 10);
        Item(b, 11);
        b.Int(packed);
        for (int k = 15; k <= 117; ++k)
            if (Holds(v, k))
                Item(b, k);
        return b;
    }
    for (int k = 1; k <= 117; ++k)
        if (Holds(v, k))
            Item(b, k);
    return b;
}

// Today's channel record: the 6.0215 layer, the ports, the 5.02 record, then the tail.
inline Bytes CurrentRecord(int schema, const std::string& description, int number) {
    Bytes b;
    b.Int(0).Byte(1);
    for (int k = 0; k < 8; ++k)
        b.Points(P(200 + k));
    b.Int(3).Int(4);
    b.Append(LegacyRecord(Version::V5_02));
    b.Int(schema).Text(description).Int(number);
    if (schema >= 2)
        b.Int(1).Double(12.5).Double(250.0).Int(1);
    return b;
}

// The channel manager's record: schema 1, slot count, channel count, (slot, record)..., the
// active slot and the reserved value.
inline Bytes ManagerRecord(const std::vector<std::pair<int, Bytes>>& channels, int slots,
                           int active) {
    Bytes b;
    b.Int(1).Int(slots).Int(static_cast<std::int32_t>(channels.size()));
    for (const auto& [slot, record] : channels)
        b.Int(slot).Append(record);
    b.Int(active).Int(-1);
    return b;
}

// The document settings record with every value encoding its item; item 5 stored as 1.
inline Bytes SettingsRecord(const std::string& title, const std::string& subtitle,
                            std::int64_t legacyTime, bool item5 = true) {
    Bytes b;
    b.Int(1).Int(1).Int(0).Int(400).Int(item5 ? 1 : 0).Int(1).Int(1).Int(800);
    b.Int(900).Int(1000).Int(1100).Int(1).Int(0).Int(1400).Int(1500);
    b.Fill(16, 60).Int(1700).Fill(18, 60).Text(title).Int(2000).Int(2100).Fill(22, 60);
    b.Text(subtitle).Int(2400).Int(2500).Int(2600).Fill(27, 60);
    b.Int(2800).Int(2900).Int(3000).Int(3100).Fill(32, 60).Int(3300).Int(3400).Int(3500);
    b.Fill(36, 60).Time(37).Time(legacyTime).Double(39.5).Double(40.5).Int(4100);
    b.Text("s42").Text("s43").Int(4400).Double(45.5).Double(46.5).Int(4700).Int(4800);
    b.Word(0).Word(0);
    return b;
}

// One legacy trace slot: flags, width, style, colour, font, shown, data, label, arrays.
inline Bytes TraceRecord(const std::string& label, bool withData) {
    Bytes b;
    b.Int(1).Int(0).Int(2).Int(3).Int(0x00FF00).Fill(7, 60).Int(withData).Int(withData);
    b.Text(label);
    if (withData)
        b.Points({{2.0, 0.1}, {2.1, 0.2}}).Points({{1.0, 0.0}, {1.0, 0.0}}).Frequencies({1e9, 2e9});
    else
        b.Word(0).Word(0).Word(0);
    return b;
}

// One format record (four limits, two ints, extra text, four texts, a unit pair, limits, a
// unit pair, limits, a unit pair); tag marks the record.
inline Bytes FormatRecord(int tag) {
    Bytes b;
    b.Double(tag).Double(100).Double(0).Double(100).Int(tag).Int(0).Text("x" + std::to_string(tag));
    b.Text("a").Text("b").Text("c").Text("d").Text("MHz").Text("GHz");
    b.Double(0).Double(100).Double(0).Double(100).Text("MHz").Text("GHz");
    b.Double(0).Double(100).Double(0).Double(100).Text("MHz").Text("GHz");
    return b;
}

// A whole archive: header text, identification, the document sections, then channel (and
// view) bytes as given.
// The memory slots store the page title "Trace Information" (which keeps the slot's own
// label) unless slotLabels asks for the labels the slots write themselves.
struct ArchiveOptions {
    std::string title = "Loaded title";
    int lastFormatTag = 12;
    bool slotLabels = false;
    bool item5 = true;
};

inline Bytes Archive(const std::string& header, const std::string& id, const Bytes& channels,
                     const ArchiveOptions& o = {}) {
    Bytes b;
    b.Block(header, 200).Block(id, 200);
    b.Append(SettingsRecord(o.title, "Loaded subtitle", 1'000'000'000, o.item5));
    b.Append(TraceRecord("< Data", true));
    for (int i = 1; i < 4; ++i)
        b.Append(TraceRecord(o.slotLabels ? "< Memory " + std::to_string(i) : "Trace Information",
                             false));
    for (int tag = 3; tag <= 12; ++tag)
        b.Append(FormatRecord(tag));
    b.Append(FormatRecord(o.lastFormatTag));
    b.Append(channels);
    return b;
}

} // namespace fixture

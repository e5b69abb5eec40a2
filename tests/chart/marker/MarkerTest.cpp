// The marker record, discrete snapping and readout texts.
#include "chart/marker/Marker.h"

#include "chart/event/GuiEventDispatcher.h"
#include "chart/marker/MarkerOwner.h"
#include "chart/marker/MarkerReadout.h"
#include "chart/marker/MarkerSnap.h"
#include "model/archive/ArchiveException.h"
#include "model/format/DisplayFormat.h"
#include "tests/chart/support/RecordBytes.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Checks a chart marker from three sides: its stored record and state flags, the free functions
// that snap a frequency to a measured list, and the texts of its readout. The record tests compare
// Store with hand-built bytes and feed bytes back through Load. The snapping and readout tests
// pass literal values to free functions and compare the results. The last test joins an owner, a
// dispatcher and a counting listener to see when activation is announced.
TEST(MarkerRecord, IsByteExactAndRoundTrips) {
    CMarker m(nullptr, 4);
    m.SetPosition(2.45e9);
    m.SetOn(true);
    m.SetDiscrete(true);
    m.SetActive(true);
    // Two integers, 1 and the index, come first, then the position as a double and five flags. The
    // three flags set above give the ones in the first, third and fifth place.
    const RecordBytes r = RecordBytes().I32(1).I32(4).D(2.45e9).B(1).B(0).B(1).B(0).B(1);
    EXPECT_EQ(Store(m), r.b);
    CMarker back;
    Load(back, r.b);
    EXPECT_EQ(back.GetIndex(), 4);
    EXPECT_EQ(back.GetPosition(), 2.45e9);
    EXPECT_TRUE(back.IsOn());
    EXPECT_FALSE(back.IsDelta());
    EXPECT_TRUE(back.IsDiscrete());
    EXPECT_TRUE(back.IsActive());
}

// Each record breaks one rule: a leading 2 instead of 1, index 10, index -1, and an end after the
// first flag. The last one starts with good fields, so Load must not touch the marker before the
// whole record is read. Index 2, position 7 and off occur in none of the records, so a partial
// load would show.
TEST(MarkerRecord, DamagedRecordsChangeNothing) {
    for (const RecordBytes& r : {RecordBytes().I32(2).I32(4).D(1).B(1).B(0).B(0).B(0).B(0),
                                 RecordBytes().I32(1).I32(10).D(1).B(1).B(0).B(0).B(0).B(0),
                                 RecordBytes().I32(1).I32(-1).D(1).B(1).B(0).B(0).B(0).B(0),
                                 RecordBytes().I32(1).I32(3).D(1).B(1)}) {
        CMarker m(nullptr, 2);
        m.SetPosition(7);
        EXPECT_THROW(Load(m, r.b), CArchiveException);
        EXPECT_EQ(m.GetIndex(), 2);
        EXPECT_EQ(m.GetPosition(), 7);
        EXPECT_FALSE(m.IsOn());
    }
}

// Returns null until a test sets the dispatcher, which stands for a marker whose owner has no
// chart.
class Owner : public IMarkerOwner {
public:
    CGuiEventDispatcher* dispatcher = nullptr;
    CGuiEventDispatcher* GetEventDispatcher() const override { return dispatcher; }
};

TEST(Marker, NewMarkerIsOffAndInactive) {
    CMarker m;
    EXPECT_EQ(m.GetIndex(), -1);
    EXPECT_EQ(m.GetPosition(), 0);
    EXPECT_FALSE(m.IsOn() || m.IsDelta() || m.IsDiscrete() || m.IsDragging() || m.IsActive());
}

TEST(Marker, SnappingToMeasuredFrequencies) {
    const std::vector<double> f{1e9, 2e9, 3e9, 5e9};
    // Nearest, the lower one exactly halfway.
    EXPECT_EQ(NearestFrequency(f, 1.5e9), 1e9);
    // 100 Hz above the midpoint of 1 and 2 GHz is enough to go up.
    EXPECT_EQ(NearestFrequency(f, 1.5000001e9), 2e9);
    EXPECT_EQ(NearestFrequency(f, 4e9), 3e9);
    EXPECT_EQ(NearestFrequency(f, 0.1e9), 1e9);
    EXPECT_EQ(NearestFrequency(f, 9e9), 5e9);
    // An empty list offers nothing to snap to, so the input comes back.
    EXPECT_EQ(NearestFrequency({}, 9e9), 9e9);
    // By drag direction.
    EXPECT_EQ(SnapByDirection(f, 2e9, +3, 1e9), 3e9);
    EXPECT_EQ(SnapByDirection(f, 2e9, -3, 1e9), 1e9);
    EXPECT_EQ(SnapByDirection(f, 2.5e9, -1, 1e9), 2e9);
    // Without a direction the result comes from the last argument; the nearest point to 2.5 GHz
    // would have been 2 GHz.
    EXPECT_EQ(SnapByDirection(f, 2.5e9, 0, 1e9), 1e9);
    EXPECT_EQ(SnapByDirection(f, 5e9, +1, 1e9), 5e9); // none above: unchanged
    EXPECT_EQ(NextFrequencyBelow(f, 1e9), 1e9);
    // NaN compares false with each frequency, so no point qualifies and NaN itself returns. It
    // needs isnan because NaN is not equal to itself.
    EXPECT_TRUE(std::isnan(NextFrequencyAbove(f, std::nan(""))));
    // Clamping.
    EXPECT_EQ(ClampToFrequencies(f, 0), 1e9);
    EXPECT_EQ(ClampToFrequencies(f, 7e9), 5e9);
    // Clamping limits to the ends without snapping: 4 GHz is not in the list and stays.
    EXPECT_EQ(ClampToFrequencies(f, 4e9), 4e9);
}

TEST(MarkerReadout, SmithResistanceAndReactance) {
    // Gamma of a 25 + j50 ohm load on 50 ohm: (z - 1) / (z + 1) with z = 0.5 + j1.
    const double zr = 0.5, zi = 1.0;
    // |z + 1|^2 = 1.5^2 + 1 = 3.25, which gives re = 0.25 / 3.25 and im = 2 / 3.25.
    const double den = (zr + 1) * (zr + 1) + zi * zi;
    const double re = ((zr - 1) * (zr + 1) + zi * zi) / den;
    const double im = (zi * (zr + 1) - (zr - 1) * zi) / den;
    EXPECT_NEAR(SmithResistance(re, im), 25.0, 1e-12);
    EXPECT_NEAR(SmithReactance(re, im), 50.0, 1e-12);
    EXPECT_NEAR(SmithResistance(0, 0), 50.0, 1e-12);
}

TEST(MarkerReadout, Texts) {
    CDisplayFormat logMag(9), smith(14), polar(13);
    struct Case {
        int slot;
        bool activeMark, delta;
        double stimulus, x, y;
        int format;
        const CDisplayFormat* display;
        std::wstring t1;
        std::string t2, t3, t4;
    };
    // Format 9 leaves the fourth text empty, while 14 and 13 fill it. The Smith row has x = 0 but
    // shows 1.00 GHz, so the frequency text comes from the stimulus.
    const std::vector<Case> cases{
        {1, true, false, 2.45e9, 2.45e9, -3.5, 9, &logMag, L">1:", "2.45 GHz", "-3.50 dB", ""},
        {0, false, false, 1.5e6, 1.5e6, 0.25, 9, &logMag, L"R:", "1.50 MHz", "250.00 mdB", ""},
        {3, false, true, -2e6, -2e6, -1.5, 9, &logMag, L"\u03943:", "-2.00 MHz", "-1.50 dB", ""},
        {2, false, false, 1e9, 0.0, 0.0, 14, &smith, L"2:", "1.00 GHz", "50.00 Ohm", "0.00 pOhm"},
        {4, false, false, 1e9, 0.5, -0.25, 13, &polar, L"4:", "1.00 GHz", "500.00 mU",
         "-250.00 mU"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.slot);
        const MarkerReadoutTexts t = BuildMarkerReadout(k.slot, k.activeMark, k.delta, k.stimulus,
                                                        k.x, k.y, k.format, *k.display);
        EXPECT_EQ(t.text1, k.t1);
        EXPECT_EQ(t.text2, k.t2);
        EXPECT_EQ(t.text3, k.t3);
        EXPECT_EQ(t.text4, k.t4);
    }
    // The open circuit has no finite resistance: a text, never a number to draw with.
    const MarkerReadoutTexts open = BuildMarkerReadout(1, false, false, 1e9, 1, 0, 14, smith);
    EXPECT_EQ(open.text3, "inf Ohm");
}

// Row i shows slot i + 1, and row 9 wraps to slot 0.
TEST(MarkerReadout, OrderIsOneToNineThenReference) {
    std::vector<int> order;
    for (int i = 0; i < 10; ++i)
        order.push_back(MarkerReadoutSlot(i));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
}

TEST(Marker, ActivationFiresThroughTheOwnersDispatcher) {
    class Counter : public IGuiEventListener {
    public:
        int activated = 0;
        void OnPlotActivated(std::int32_t, std::intptr_t) override {}
        void OnScaleChanged(std::int32_t, std::intptr_t) override {}
        void OnPlotTraceInserted(std::int32_t, std::intptr_t) override {}
        void OnPlotTraceDeleted(std::int32_t, std::intptr_t) override {}
        void OnTraceActivated(std::int32_t, std::intptr_t) override {}
        void OnTracePlotFormatChanged(std::int32_t, std::intptr_t) override {}
        void OnMarkerActivated(std::int32_t, std::intptr_t) override { ++activated; }
        void OnMarkerTurnedOn(std::int32_t, std::intptr_t) override {}
        void OnMarkerTurnedOff(std::int32_t, std::intptr_t) override {}
        void OnMarkerMoved(std::int32_t, std::intptr_t) override {}
        void OnMarkerMoving(std::int32_t, std::intptr_t) override {}
    } counter;
    CGuiEventDispatcher d;
    d.AddListener(&counter);
    Owner owner;
    CMarker m(&owner, 1);
    m.SetActive(true); // no chart yet
    owner.dispatcher = &d;
    // Goes inactive first so that the next call is a real change. The count of 1 also shows that
    // this call announces nothing.
    m.SetActive(false);
    m.SetActive(true);
    EXPECT_EQ(counter.activated, 1);
}

} // namespace

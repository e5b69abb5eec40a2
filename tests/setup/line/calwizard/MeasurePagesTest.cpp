// The pages that measure standards: what they send, the buttons, and what a refusal leaves.

#include "instruments/fake/FakeMeas.h"
#include "platform/operator/ScriptedOperator.h"
#include "setup/line/calwizard/MeasureEmpty.h"
#include "setup/line/calwizard/MeasurePlate.h"
#include "setup/line/calwizard/SwissTo12MeasureStds.h"

#include <gtest/gtest.h>

namespace {
namespace op = velloran::op;
namespace wiz = velloran::calwizard;
using velloran::instruments::FakeMeas;
using Names = std::vector<std::string>;

// Runs the measuring pages against a fake analyzer that holds four known traces, and checks the
// commands, the buttons and the arrays filled. A page gets the analyzer, a sheet and a reference
// to the TwoPortData it fills, so a test reads the result from its own variable. A successful
// measurement stores all four traces, beeps and updates the buttons; a refusal keeps the old data.
// The point count here feeds both the analyzer's answer and the trace lengths, which have to agree
// for a read to succeed.
constexpr int kPoints = 5;

// The real part counts up from base and the imaginary part stays at -base. At point 2, S11
// therefore reads 13 and S12 reads 14, so swapped traces or shifted points show up.
std::vector<CComplex> Trace(double base) {
    std::vector<CComplex> t;
    for (int i = 0; i < kPoints; ++i) {
        t.emplace_back(base + i, -base);
    }
    return t;
}

// One sweep serves all four reads. SetS11 appears twice, before the sweep and again before its own
// read, and S22 is read ahead of S21 and S12. Tests compare the full list, so a second sweep or
// another order fails.
const Names kRawReads{"SetS11",  "TriggerSweep", "SetS11",  "MeasRaw", "SetS22",
                      "MeasRaw", "SetS21",       "MeasRaw", "SetS12",  "MeasRaw"};

// Holds the fake analyzer and the data that most pages here write into; the pages are locals of
// the tests and so are gone before these members.
class MeasurePages : public ::testing::Test {
protected:
    MeasurePages() : useOp(ops), meas(FakeMeas::create()) {
        meas->setNumber("ReadNumPoints", kPoints);
        meas->setTrace("S11", Trace(11));
        meas->setTrace("S21", Trace(21));
        meas->setTrace("S12", Trace(12));
        meas->setTrace("S22", Trace(22));
    }

    // The size check stops this helper before an index could run past a short array, but it does
    // not end the calling test. Real parts alone are compared.
    static void ExpectStandard(const TwoPortData& d) {
        ASSERT_EQ(d.s11.GetSize(), kPoints);
        for (int i = 0; i < kPoints; ++i) {
            EXPECT_DOUBLE_EQ(d.s11[i].re, 11.0 + i);
            EXPECT_DOUBLE_EQ(d.s21[i].re, 21.0 + i);
            EXPECT_DOUBLE_EQ(d.s12[i].re, 12.0 + i);
            EXPECT_DOUBLE_EQ(d.s22[i].re, 22.0 + i);
        }
    }

    op::ScriptedOperator ops;
    op::ScopedOperator useOp;
    velloran::com::ComPtr<FakeMeas> meas;
    wiz::ButtonsOnlySheet sheet;
    TwoPortData data;
};

TEST_F(MeasurePages, ThePlateIsMeasuredRawInOneSweepAndTheWizardMovesOn) {
    wiz::CMeasurePlate page(meas.get(), sheet, data);
    page.OnSetActive();
    EXPECT_EQ(sheet.Buttons(), wiz::kBack);
    EXPECT_FALSE(page.omitShown);
    ASSERT_TRUE(page.OnMeasure());
    // The plate page asks for the point count and turns the gate off before the ten raw commands;
    // the kit page below sends no GateOff.
    Names expected{"ReadNumPoints", "GateOff"};
    expected.insert(expected.end(), kRawReads.begin(), kRawReads.end());
    EXPECT_EQ(meas->callNames(), expected);
    ExpectStandard(data);
    EXPECT_TRUE(page.measured);
    EXPECT_STREQ(page.measureText, "Re-Measure");
    EXPECT_EQ(sheet.Buttons(), wiz::kBack | wiz::kNext);
    // The page presses Next itself after a good measurement, besides enabling the button.
    EXPECT_EQ(sheet.NextPresses(), 1);
    EXPECT_EQ(ops.BeepCount(), 1);
}

TEST_F(MeasurePages, OnTheLastPageAMeasurementOffersFinishAndStays) {
    wiz::CMeasureEmpty page(meas.get(), sheet, data);
    // Set before the activation; a measurement then enables Finish instead of Next and presses
    // nothing.
    page.lastPage = true;
    page.OnSetActive();
    EXPECT_EQ(sheet.Buttons(), wiz::kBack);
    ASSERT_TRUE(page.OnMeasure());
    ExpectStandard(data);
    EXPECT_EQ(sheet.Buttons(), wiz::kBack | wiz::kFinish);
    EXPECT_EQ(sheet.NextPresses(), 0);
    // Coming back to a measured page keeps Finish enabled, because the buttons follow the
    // remembered measurement.
    page.OnSetActive();
    EXPECT_EQ(sheet.Buttons(), wiz::kBack | wiz::kFinish);
}

TEST_F(MeasurePages, TheAnalyzerGivesNoCountAndThe1601PointsDefaultIsUsed) {
    meas->setResult("ReadNumPoints", 1);
    // The traces must grow to the default length too: the fixture's five points would count as
    // short and the read would be refused.
    meas->setTrace("S11", std::vector<CComplex>(1601));
    meas->setTrace("S21", std::vector<CComplex>(1601));
    meas->setTrace("S12", std::vector<CComplex>(1601));
    meas->setTrace("S22", std::vector<CComplex>(1601));
    wiz::CMeasureEmpty page(meas.get(), sheet, data);
    ASSERT_TRUE(page.OnMeasure());
    EXPECT_EQ(data.s21.GetSize(), 1601);
}

TEST_F(MeasurePages, ARefusedReadKeepsTheStandardAndNextStaysOff) {
    // The refusals strike at different depths: before the sweep, at the sweep, at the first read,
    // and at S12 after three traces have been read. The last one shows that traces already read
    // are not stored piecemeal.
    for (const char* refused : {"GateOff", "TriggerSweep", "MeasRaw", "SetS12"}) {
        SCOPED_TRACE(refused);
        // Two points of 7.0 differ from the analyzer's five in both length and value, so a partial
        // overwrite would be noticed.
        TwoPortData before;
        for (CData* a : before.All()) {
            a->SetSize(2);
            (*a)[0] = CComplex(7.0, 7.0);
        }
        data = before;
        // A new sheet for each turn, so its buttons and Next presses stem from this refusal alone.
        wiz::ButtonsOnlySheet fresh;
        wiz::CMeasurePlate page(meas.get(), fresh, data);
        page.OnSetActive();
        meas->setResult(refused, 1);
        EXPECT_FALSE(page.OnMeasure());
        // Lifted again so that the next turn meets a single refusal.
        meas->setResult(refused, 0);
        EXPECT_FALSE(page.measured);
        EXPECT_EQ(fresh.Buttons(), wiz::kBack);
        EXPECT_EQ(fresh.NextPresses(), 0);
        ASSERT_EQ(data.s11.GetSize(), 2);
        EXPECT_DOUBLE_EQ(data.s12[0].re, 7.0);
    }
    // One message for each of the four refusals, and no beep, which is kept for success.
    EXPECT_EQ(ops.Messages().size(), 4u);
    EXPECT_EQ(ops.BeepCount(), 0);
}

TEST_F(MeasurePages, AShortTraceIsARefusal) {
    // Four points where five were announced. S11 has already been read in full by then, yet it
    // must not reach data, which stays empty.
    meas->setTrace("S22", std::vector<CComplex>(kPoints - 1));
    wiz::CMeasureEmpty page(meas.get(), sheet, data);
    EXPECT_FALSE(page.OnMeasure());
    EXPECT_EQ(data.s11.GetSize(), 0);
}

TEST_F(MeasurePages, OmittingIsolationZeroesOnlyThePointsTheArraysHold) {
    struct Case {
        int size;
        int analyzer;
    };
    // With 8 held and 5 on the analyzer, points 0 to 4 become zero and 5 to 7 keep 1.0. With 3
    // held, all three become zero and the arrays must not grow to 5.
    for (const Case& c : {Case{8, kPoints}, Case{3, kPoints}}) {
        SCOPED_TRACE(c.size);
        for (CData* a : data.All()) {
            a->SetSize(c.size);
            for (int i = 0; i < c.size; ++i) {
                (*a)[i] = CComplex(1.0, 1.0);
            }
        }
        wiz::ButtonsOnlySheet fresh;
        wiz::CMeasurePlate page(meas.get(), fresh, data);
        // Has to be set before the activation, since omitShown is checked right after it; without
        // the flag the plate page does not show the choice.
        page.allowOmitIsolation = true;
        page.OnSetActive();
        EXPECT_TRUE(page.omitShown);
        page.OnOmitIsolation();
        for (CData* a : data.All()) {
            ASSERT_EQ(a->GetSize(), c.size);
            for (int i = 0; i < c.size; ++i) {
                const double expected = i < c.analyzer ? 0.0 : 1.0;
                EXPECT_DOUBLE_EQ((*a)[i].re, expected) << i;
                EXPECT_DOUBLE_EQ((*a)[i].im, expected) << i;
            }
        }
        // Omitting counts as having measured: the page is done and moves on like after a real
        // sweep.
        EXPECT_TRUE(page.measured);
        EXPECT_EQ(fresh.NextPresses(), 1);
    }
}

TEST_F(MeasurePages, TheKitPageWantsBothStandardsInEitherOrder) {
    TwoPortData plate;
    wiz::CSwissTo12MeasureStds page(meas.get(), sheet, data, plate);
    page.OnSetActive();
    EXPECT_EQ(sheet.Buttons(), 0);
    ASSERT_TRUE(page.OnMeasurePlate());
    // One standard is not enough; Next stays off until the empty fixture has been measured too.
    EXPECT_EQ(sheet.Buttons(), 0);
    EXPECT_STREQ(page.plateText, "Re-Measure Plate");
    Names expected{"ReadNumPoints"};
    expected.insert(expected.end(), kRawReads.begin(), kRawReads.end());
    EXPECT_EQ(meas->callNames(), expected); // no gate command
    ExpectStandard(plate);
    // The plate's traces go into plate, and data stays empty until its own measurement.
    EXPECT_EQ(data.s11.GetSize(), 0);
    ASSERT_TRUE(page.OnMeasureEmpty());
    EXPECT_EQ(sheet.Buttons(), wiz::kNext);
    EXPECT_STREQ(page.emptyText, "Re-Measure Empty");
    ExpectStandard(data);

    // Measuring one again reads only that one.
    meas->setTrace("S11", Trace(100));
    ASSERT_TRUE(page.OnMeasureEmpty());
    EXPECT_DOUBLE_EQ(data.s11[0].re, 100.0);
    EXPECT_DOUBLE_EQ(plate.s11[0].re, 11.0);
    // Three successful measurements: the plate once and the empty fixture twice.
    EXPECT_EQ(ops.BeepCount(), 3);
}

TEST_F(MeasurePages, AKitStandardTheAnalyzerRefusedIsNotCountedAsMeasured) {
    TwoPortData plate;
    wiz::CSwissTo12MeasureStds page(meas.get(), sheet, data, plate);
    // The empty fixture goes first here, the reverse of the test above. Its success must not
    // enable Next once the plate is refused.
    ASSERT_TRUE(page.OnMeasureEmpty());
    meas->setResult("MeasRaw", 1);
    EXPECT_FALSE(page.OnMeasurePlate());
    EXPECT_FALSE(page.plateMeasured);
    EXPECT_STREQ(page.plateText, "Measure Plate");
    EXPECT_EQ(sheet.Buttons(), 0);
}

} // namespace

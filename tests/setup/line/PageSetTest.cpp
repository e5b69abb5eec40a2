// The sheet's page set: which pages every model and holder kind show, how they swap while the
// sheet is open, the Apply button's state, the band page's setters and the log-sweep rules.

#include "platform/operator/ScriptedOperator.h"
#include "setup/line/sheet/LineSetup.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using P = SheetPage;

// Builds the expected list by its own rules, without asking the sheet. The order is fixed: band,
// ports if present, sweep, model, exactly one holder page, then at most one correction page. For
// model 6, kind 3 and four ports it gives Band, Ports, Sweep, Model, Stack, Gating. Kind 2 matches
// no branch, so the list then ends at the holder page.
std::vector<P> Expected(int model, int kind, bool ports) {
    std::vector<P> pages = {P::Band};
    if (ports) {
        pages.push_back(P::Ports);
    }
    pages.push_back(P::Sweep);
    pages.push_back(P::Model);
    // Models 5 and 6 have a holder page of their own; every other model shares the plain one.
    pages.push_back(model == 5 ? P::Thickness : model == 6 ? P::Stack : P::Holder);
    if (kind == 0) {
        pages.push_back(P::CoaxCorrection);
    } else if (kind == 1) {
        pages.push_back(P::WaveguideCorrection);
    } else if (kind == 3) {
        pages.push_back(P::Gating);
    }
    return pages;
}

// Runs 3 x 10 x 4 = 120 combinations, each on a fresh sheet, so no page or modified mark carries
// over from one to the next.
TEST(SheetPages, EveryModelHolderAndPortCount) {
    for (int ports : {0, 2, 4}) {
        for (int model = 0; model < 10; ++model) {
            for (int kind = 0; kind < 4; ++kind) {
                CLineSetup sheet;
                sheet.settings.options.model = model;
                sheet.settings.holder.holderType = kind;
                sheet.settings.portCount = ports;
                // Ports 3 and 4 differ from 1 and 2, so the reset made when there is no ports page
                // can be seen.
                sheet.settings.sweep.port1 = 3;
                sheet.settings.sweep.port2 = 4;
                // The settings must be filled in first: BuildPages reads them to choose the pages
                // and may write the two ports back.
                sheet.BuildPages();
                SCOPED_TRACE("ports " + std::to_string(ports) + " model " + std::to_string(model) +
                             " kind " + std::to_string(kind));
                EXPECT_EQ(sheet.Pages(), Expected(model, kind, ports > 2));
                EXPECT_EQ(sheet.ActivePage(), P::Sweep);
                // The band page sits at index 0, so sweep is at 1, or at 2 when the ports page
                // comes between them.
                EXPECT_EQ(sheet.IndexOf(P::Sweep), ports > 2 ? 2 : 1);
                // Without a ports page the record's ports go back to 1 and 2.
                EXPECT_EQ(sheet.settings.sweep.port1, ports > 2 ? 3 : 1);
                EXPECT_EQ(sheet.settings.sweep.port2, ports > 2 ? 4 : 2);
                // Building the pages, even with the port reset, does not count as an edit by the
                // operator.
                EXPECT_FALSE(sheet.IsApplyEnabled());
            }
        }
    }
}

// A model click chooses the correction page from the kind held by the holder page it brings in,
// not from the kind in the record.
TEST(SheetPages, ModelSwapsTheHolderPageAndReaddsItsCorrection) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    CLineSetup sheet;
    sheet.settings.holder.holderType = 0;
    sheet.BuildPages();
    // Each holder page keeps its own kind: the thickness page a waveguide, the stack page a
    // corrugated guide.
    sheet.thicknessPage.holderKind = 1;
    sheet.stackPage.holderKind = 3;
    // The record's kind is still 0 here; the coax page gives way because the thickness page holds
    // kind 1.
    sheet.ClickModel(5);
    EXPECT_EQ(sheet.Pages(),
              (std::vector<P>{P::Band, P::Sweep, P::Model, P::Thickness, P::WaveguideCorrection}));
    EXPECT_TRUE(sheet.IsModified(P::Model));
    sheet.ClickModel(6);
    EXPECT_EQ(sheet.Pages(), (std::vector<P>{P::Band, P::Sweep, P::Model, P::Stack, P::Gating}));
    // The plain holder page still has kind 0 from BuildPages, so the coax page returns although
    // two other kinds were shown in between.
    sheet.ClickModel(0);
    EXPECT_EQ(sheet.Pages(),
              (std::vector<P>{P::Band, P::Sweep, P::Model, P::Holder, P::CoaxCorrection}));
    // Set directly, without a click, so the pages change only with the next model click. Models 0
    // and 7 share this holder page, which shows that the correction page is chosen again even when
    // the holder page stays the same.
    sheet.holderPage.holderKind = 2;
    sheet.ClickModel(7);
    EXPECT_EQ(sheet.Pages(), (std::vector<P>{P::Band, P::Sweep, P::Model, P::Holder}));
    // None of the model clicks may raise a message, not even the last one, which ends on kind 2.
    EXPECT_TRUE(op.Messages().empty());
}

// Starts from kind 2, which brings no correction page, so the pages after the holder come from the
// calls below alone.
TEST(SheetPages, CorrectionPageOperations) {
    CLineSetup sheet;
    sheet.settings.holder.holderType = 2;
    sheet.BuildPages();
    sheet.AddGatingPage();
    sheet.AddCoaxCorrectionPage();
    // Gating and coax can stand side by side, in the order they were added; only coax and
    // waveguide exclude each other.
    EXPECT_EQ(sheet.Pages(), (std::vector<P>{P::Band, P::Sweep, P::Model, P::Holder, P::Gating,
                                             P::CoaxCorrection}));
    sheet.AddWaveguideCorrectionPage(); // replaces the coax page, at the end
    EXPECT_EQ(sheet.Pages(), (std::vector<P>{P::Band, P::Sweep, P::Model, P::Holder, P::Gating,
                                             P::WaveguideCorrection}));
    sheet.AddGatingPage(); // already there
    // Four basic pages plus gating and waveguide make six; a second gating page would make seven.
    EXPECT_EQ(sheet.Pages().size(), 6u);
    sheet.RemoveCorrectionPages();
    EXPECT_EQ(sheet.Pages(), (std::vector<P>{P::Band, P::Sweep, P::Model, P::Holder}));
}

// All clicks go to one sheet, so each step must also drop the page the previous kind added. Kind 2
// comes right after 3 to show that the gating page goes without a successor.
TEST(SheetPages, HolderKindChoosesTheCorrectionPage) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    CLineSetup sheet;
    sheet.BuildPages();
    const struct {
        int kind;
        std::vector<P> tail;
    } cases[] = {
        {1, {P::WaveguideCorrection}}, {3, {P::Gating}}, {2, {}}, {0, {P::CoaxCorrection}}};
    for (const auto& c : cases) {
        sheet.ClickHolderKind(P::Holder, c.kind);
        std::vector<P> expected = {P::Band, P::Sweep, P::Model, P::Holder};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(sheet.Pages(), expected) << c.kind;
        EXPECT_EQ(sheet.holderPage.holderKind, c.kind);
        EXPECT_TRUE(sheet.IsModified(P::Holder));
    }
}

// ApplyHolderKind fills a page in for a kind without marking it as edited, whereas ClickHolderKind
// marks it. Rewriting the cutoff while a page is shown must therefore leave Apply off.
TEST(SheetPages, ShowingAHolderPageDoesNotEnableApply) {
    CLineSetup sheet;
    // A cutoff other than zero, so that kind 0 has something to rewrite: 5.0 becomes 0.
    sheet.settings.holder.cutoffFrequency = 5.0;
    sheet.BuildPages();
    const HolderLayout layout = sheet.ApplyHolderKind(P::Holder, 0);
    EXPECT_TRUE(layout.cutoffRewritten);
    EXPECT_EQ(sheet.holderPage.cutoffValue, 0.0);
    EXPECT_FALSE(sheet.IsApplyEnabled());
    // With Apply already on, it stays on.
    sheet.SetModified(P::Sweep);
    sheet.SetModified(P::Holder);
    sheet.ApplyHolderKind(P::Holder, 1);
    EXPECT_TRUE(sheet.IsModified(P::Holder));
}

// Free space and a log sweep exclude each other. Here the holder kind is clicked last, so the
// sweep gives way and the operator is told once.
TEST(SheetPages, FreeSpaceTurnsALogSweepLinear) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    CLineSetup sheet;
    sheet.BuildPages();
    // Type 1 is the log sweep and 0 the linear one. Setting the field directly bypasses the check
    // that ClickLogSweep makes.
    sheet.sweepPage.sweepType = 1;
    sheet.ClickHolderKind(P::Holder, 2);
    EXPECT_EQ(sheet.sweepPage.sweepType, 0);
    // An assertion, because the next line indexes into the message list.
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].caption, "Free Space Calibration");
    // Once linear, choosing free space again says nothing.
    sheet.ClickHolderKind(P::Holder, 2);
    EXPECT_EQ(op.Messages().size(), 1u);
    // The thickness page leaves the log sweep alone; the stack page does not.
    sheet.sweepPage.sweepType = 1;
    sheet.ClickHolderKind(P::Thickness, 2);
    EXPECT_EQ(sheet.sweepPage.sweepType, 1);
    EXPECT_EQ(op.Messages().size(), 1u);
    sheet.ClickHolderKind(P::Stack, 2);
    EXPECT_EQ(sheet.sweepPage.sweepType, 0);
    EXPECT_EQ(op.Messages().size(), 2u);
}

// The same rule from the other side: the holder kind is there first, so the click on log sweep is
// turned back.
TEST(SheetPages, LogSweepRefusedWithAFreeSpaceHolderPage) {
    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use(op);
    CLineSetup sheet;
    sheet.BuildPages();
    sheet.ClickLogSweep();
    EXPECT_EQ(sheet.sweepPage.sweepType, 1);
    EXPECT_TRUE(op.Messages().empty());
    // Only the holder page's kind counts, also when the model uses another holder page.
    sheet.holderPage.holderKind = 2;
    // Model 5 puts the thickness page on the sheet, yet the kind 2 left on the plain holder page
    // still decides.
    sheet.ClickModel(5);
    sheet.ClickLogSweep();
    // The first click had left the type at 1, so the refusal has to set it back to linear, and the
    // sweep page counts as modified.
    EXPECT_EQ(sheet.sweepPage.sweepType, 0);
    ASSERT_EQ(op.Messages().size(), 1u);
    EXPECT_EQ(op.Messages()[0].text, FreeSpaceLogSweepMessage().text);
    EXPECT_TRUE(sheet.IsModified(P::Sweep));
}

// Row 0 of the band table. The record starts with kind 1, so the change to coax is visible on both
// holder pages and in the correction page.
TEST(BandPage, SevenMillimetreCoax) {
    CLineSetup sheet;
    sheet.settings.holder.holderType = 1;
    sheet.BuildPages();
    ASSERT_TRUE(sheet.bandPage.Apply(&sheet, 0));
    EXPECT_EQ(sheet.holderPage.holderKind, 0);
    EXPECT_EQ(sheet.thicknessPage.holderKind, 0);
    // A coax line has no lower cutoff, so the row writes 0 and the unit Hz.
    EXPECT_EQ(sheet.holderPage.cutoffValue, 0.0);
    EXPECT_EQ(sheet.holderPage.cutoffUnit, "Hz");
    EXPECT_EQ(sheet.thicknessPage.cutoffUnit, "Hz");
    EXPECT_DOUBLE_EQ(sheet.coaxPage.conductorInner, 3.04);
    EXPECT_DOUBLE_EQ(sheet.coaxPage.conductorOuter, 7.0);
    // The sample gets the same diameters as the conductors, which means no air gap until the
    // operator enters one.
    EXPECT_DOUBLE_EQ(sheet.coaxPage.sampleInner, 3.04);
    EXPECT_DOUBLE_EQ(sheet.coaxPage.sampleOuter, 7.0);
    EXPECT_EQ(sheet.coaxPage.lengthUnit, 3);
    // Values of the other line type are zeroed, so no waveguide width stays behind a coax row.
    EXPECT_EQ(sheet.waveguidePage.sampleWidth, 0.0);
    EXPECT_EQ(sheet.waveguidePage.waveguideWidth, 0.0);
    EXPECT_EQ(sheet.sweepPage.startValue, 0.0);
    EXPECT_EQ(sheet.sweepPage.startUnit, "Hz");
    EXPECT_DOUBLE_EQ(sheet.sweepPage.stopValue, 18.0);
    EXPECT_EQ(sheet.sweepPage.stopUnit, "GHz");
    EXPECT_TRUE(sheet.HasPage(P::CoaxCorrection));
    EXPECT_FALSE(sheet.HasPage(P::WaveguideCorrection));
    EXPECT_TRUE(sheet.IsModified(P::Band));
    EXPECT_EQ(sheet.settings.holder.holderType, 1); // the record waits for Apply
}

// Row 6, the counterpart of the coax test: the waveguide values are filled in and the coax ones
// zeroed.
TEST(BandPage, XBandWaveguide) {
    CLineSetup sheet;
    sheet.BuildPages();
    ASSERT_TRUE(sheet.bandPage.Apply(&sheet, 6));
    EXPECT_EQ(sheet.holderPage.holderKind, 1);
    EXPECT_EQ(sheet.holderPage.cutoffUnit, "GHz");
    // The cutoff is c / (2a) with a = 0.02285 m: 299792458 / 0.0457 is about 6.56001e9 Hz, shown
    // in GHz. The next check repeats it as a plain number.
    EXPECT_NEAR(sheet.holderPage.cutoffValue, 299792458.0 / (2 * 0.02285) / 1e9, 1e-12);
    EXPECT_NEAR(sheet.holderPage.cutoffValue, 6.56001, 5e-6);
    // The two widths take 10.16, not the 22.85 mm side that the cutoff is computed from.
    EXPECT_DOUBLE_EQ(sheet.waveguidePage.sampleWidth, 10.16);
    EXPECT_DOUBLE_EQ(sheet.waveguidePage.waveguideWidth, 10.16);
    EXPECT_EQ(sheet.waveguidePage.lengthUnit, 3);
    EXPECT_EQ(sheet.coaxPage.conductorOuter, 0.0);
    EXPECT_DOUBLE_EQ(sheet.sweepPage.startValue, 8.2);
    EXPECT_DOUBLE_EQ(sheet.sweepPage.stopValue, 12.4);
    EXPECT_EQ(sheet.sweepPage.startUnit, "GHz");
    EXPECT_EQ(sheet.Pages().back(), P::WaveguideCorrection);
}

// A missing row or sheet makes Apply return false and leaves the sheet unmodified.
TEST(BandPage, BoxesChooseWhatIsSet) {
    CLineSetup sheet;
    sheet.BuildPages();
    EXPECT_FALSE(sheet.bandPage.Apply(&sheet, -1)); // no row
    EXPECT_FALSE(sheet.bandPage.Apply(nullptr, 3));
    EXPECT_FALSE(sheet.IsApplyEnabled());
    sheet.bandPage.setCutoff = false;
    sheet.bandPage.setAirGap = false;
    // With both boxes off the holder kind and the waveguide width keep their old values, but the
    // sweep still takes the row's 8.2 start.
    ASSERT_TRUE(sheet.bandPage.Apply(&sheet, 6));
    EXPECT_EQ(sheet.holderPage.holderKind, 0);
    EXPECT_EQ(sheet.waveguidePage.waveguideWidth, 0.0);
    EXPECT_DOUBLE_EQ(sheet.sweepPage.startValue, 8.2);
    // The stack page is never touched.
    sheet.bandPage.setCutoff = true;
    // With the cutoff box on, row 6 sets kind 1 on the plain holder page; the stack page must
    // still hold 0.
    sheet.bandPage.Apply(&sheet, 6);
    EXPECT_EQ(sheet.stackPage.holderKind, 0);
}

// CheckPage returns a message when a page is refused and nothing when it may be left.
TEST(SheetPages, ChecksOfThePageInUse) {
    CLineSetup sheet;
    sheet.BuildPages();
    sheet.sweepPage.numPoints = 0;
    ASSERT_TRUE(sheet.CheckPage(P::Sweep));
    EXPECT_EQ(sheet.CheckPage(P::Sweep)->text, "The number of points must be greater than zero.");
    EXPECT_FALSE(sheet.CheckPage(P::Band));
    // A new sheet has kind 0 and so no gating page; asking about it gives no message.
    EXPECT_FALSE(sheet.CheckPage(P::Gating));
    EXPECT_TRUE(sheet.CheckPage(P::Holder)); // thickness 0
}

} // namespace

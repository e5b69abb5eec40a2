// The leave checks of the sheet's pages, every message text as the operator reads it.

#include "platform/operator/Operator.h"
#include "setup/line/sheet/CorrectionPages.h"
#include "setup/line/sheet/HolderPages.h"
#include "setup/line/sheet/SweepPage.h"

#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace {

using velloran::op::kIconExclamation;
using velloran::op::kOk;

// Turns "no message" into an empty string, so a table row can write "" for a passing case and
// compare it in the same way as a refusal.
std::string TextOf(const std::optional<SheetMessage>& m) {
    return m ? m->text : std::string();
}

constexpr const char* kStartStop = "The start frequency must be less than the stop frequency.";
// The limit itself is refused: a log sweep with 10 points gives this message, and one with 11
// passes.
constexpr const char* kLogPoints =
    "The number of points must be greater than 10 when the log sweep is used.";
constexpr const char* kNoPoints = "The number of points must be greater than zero.";

// The rows fix the order of the checks: frequency range, then a positive point count, then the log
// sweep's minimum. With -5 points and a log sweep both point rules are broken, and the message is
// the one about zero.
TEST(SweepPageCheck, Cases) {
    struct Case {
        double start;
        // The units must be applied before comparing: 200 MHz to 20 GHz passes although 200 is
        // greater than 20 as a bare number.
        const char* startUnit;
        double stop;
        const char* stopUnit;
        int points;
        // 1 is the log sweep. With 0 the minimum of 11 points does not apply, and even a single
        // point passes.
        int sweepType;
        const char* message; // "" passes
    } cases[] = {
        {200, "MHz", 20, "GHz", 51, 0, ""},
        {200, "MHz", 20, "GHz", 10, 1, kLogPoints},
        {200, "MHz", 20, "GHz", 11, 1, ""},
        {1, "GHz", 1000, "MHz", 51, 0, ""},         // equal start and stop pass
        {2, "GHz", 1000, "MHz", 51, 0, kStartStop}, // stop below start
        {20, "GHz", 200, "MHz", 0, 1, kStartStop},  // the range is checked first
        {200, "MHz", 20, "GHz", 0, 0, kNoPoints},
        {200, "MHz", 20, "GHz", -5, 1, kNoPoints},
        {200, "MHz", 20, "GHz", 1, 0, ""},
        // A unit that is no list entry counts with factor 1: 5 "xx" is 5 Hz, above 4 Hz.
        {5, "xx", 4, "Hz", 51, 0, kStartStop},
        {5, "KHz", 4, "kHz", 51, 0, kStartStop}, // "kHz" is not "KHz"
    };
    for (const Case& c : cases) {
        // A new page for each row keeps values of one case from leaking into the next.
        CSetup page;
        page.startValue = c.start;
        page.startUnit = c.startUnit;
        page.stopValue = c.stop;
        page.stopUnit = c.stopUnit;
        page.numPoints = c.points;
        page.sweepType = c.sweepType;
        const auto m = page.CheckLeave();
        SCOPED_TRACE(std::to_string(c.start) + c.startUnit + " " + std::to_string(c.stop) +
                     c.stopUnit + " n=" + std::to_string(c.points));
        EXPECT_EQ(TextOf(m), c.message);
        // A passing row has no message, so caption and style can be read only inside this branch.
        if (m) {
            EXPECT_EQ(m->caption, "Setup");
            EXPECT_EQ(m->style, unsigned(kOk)); // OK only, no icon
        }
    }
}

TEST(SweepPageCheck, FreeSpaceMessage) {
    // The message comes from a free function, so its wording is checked without setting up a page.
    const SheetMessage m = FreeSpaceLogSweepMessage();
    EXPECT_EQ(m.text, "'Log sweep' is not allowed with a freespace sample holder.  The setup is "
                      "being changed to 'Linear sweep'.");
    EXPECT_EQ(m.caption, "Free Space Calibration");
    EXPECT_EQ(m.style, unsigned(kOk));
}

constexpr const char* kCutoff = "The cutoff frequency must be greater than zero.";
constexpr const char* kThickness = "The sample thickness must be greater than zero.";

// Runs the same kind of row through three page classes that share a base. Kind 1 is the waveguide,
// the one kind whose cutoff must be positive, and the thickness rule differs between the stack
// page and the other two.
TEST(HolderPageCheck, Cases) {
    // Being unscoped, the enum converts to an integer, which std::to_string in the trace below
    // relies on.
    enum Page { Holder1, Holder3, Stack };
    struct Case {
        Page page;
        int kind;
        double cutoff;
        const char* unit;
        double thickness;
        const char* message;
    } cases[] = {
        {Holder1, 1, 0.0, "GHz", 1.0, kCutoff},
        {Holder1, 1, -1.0, "GHz", 1.0, kCutoff},
        {Holder1, 1, 6.56, "GHz", 0.0, kThickness}, // cutoff first, then the thickness
        {Holder1, 1, 0.0, "GHz", 0.0, kCutoff},
        {Holder1, 1, 6.56, "GHz", 2.0, ""},
        {Holder1, 0, 0.0, "GHz", 2.0, ""}, // coax, free space, corrugated ignore the cutoff
        {Holder1, 2, 0.0, "GHz", 2.0, ""},
        {Holder1, 3, 0.0, "GHz", 2.0, ""},
        {Holder1, 0, 0.0, "GHz", 0.0, kThickness},
        {Holder1, 2, 0.0, "GHz", -1.0, kThickness},
        {Holder3, 1, 0.0, "GHz", 1.0, kCutoff},
        {Holder3, 0, 0.0, "GHz", 0.0, kThickness},
        {Holder3, 1, 6.56, "GHz", 1.0, ""},
        {Stack, 1, 0.0, "GHz", 1.0, kCutoff},
        {Stack, 0, 0.0, "GHz", 0.0, ""}, // the stack page accepts a thickness of 0
        {Stack, 1, 6.56, "GHz", 0.0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page) + " kind " + std::to_string(c.kind));
        // Declared outside the branches because each page lives only inside its own branch, while
        // the checks on the message follow after them.
        std::optional<SheetMessage> m;
        // Taking the base by reference lets one lambda fill all three page types. Holder length
        // and distance are not set, so these rows run with the values a new page has.
        auto fill = [&](HolderPageBase& p) {
            p.holderKind = c.kind;
            p.cutoffValue = c.cutoff;
            p.cutoffUnit = c.unit;
            p.thickness = c.thickness;
        };
        // CheckLeave is called on the concrete class because the outcome depends on it: kind 0
        // with thickness 0 is refused by CHolder1 and CHolder3 but accepted by CStackPP.
        if (c.page == Holder1) {
            CHolder1 p;
            fill(p);
            m = p.CheckLeave();
        } else if (c.page == Holder3) {
            CHolder3 p;
            fill(p);
            m = p.CheckLeave();
        } else {
            CStackPP p;
            fill(p);
            m = p.CheckLeave();
        }
        EXPECT_EQ(TextOf(m), c.message);
        if (m) {
            EXPECT_EQ(m->style, unsigned(kOk));
        }
    }
}

// The sample holder page refuses lengths no holder has, naming the value; with a
// transmission model a coaxial line or waveguide must hold the distance plus the sample, where
// a reflection model, free space and the corrugated guide take any length.
TEST(HolderPageCheck, LengthsNoHolderHas) {
    // The first three rows show that the sign and 10 m limits hold whatever the model, even for
    // -1. The sum rule depends on model and kind: for model 8 in a waveguide 5.9 is below 2 + 4 =
    // 6 and is refused, while a length of exactly 6 passes for model 0 in a coaxial line. A length
    // of -10 is also below the sum, but the sign is reported first.
    struct Case {
        int model, kind;
        double length, distance, thickness;
        const char* message;
    } cases[] = {
        {0, 0, -10, 2, 4, "The sample holder length must not be negative: it is -10 mm."},
        {3, 2, 1e308, 0, 4, "The sample holder length must be less than 10 m: it is 1e+308 mm."},
        {-1, 0, 20, -0.5, 4, "The distance to sample must not be negative: it is -0.5 mm."},
        {0, 0, 5, 2, 4,
         "The sample holder length 5 mm is shorter than the distance to sample 2 mm plus the "
         "sample thickness 4 mm."},
        {8, 1, 5.9, 2, 4,
         "The sample holder length 5.9 mm is shorter than the distance to sample 2 mm plus the "
         "sample thickness 4 mm."},
        {0, 0, 6, 2, 4, ""},
        {3, 0, 0, 2, 4, ""},
        {4, 1, 0, 2, 4, ""},
        {0, 2, 3, 2, 4, ""},
        {0, 3, 0, 0, 4, ""},
        {-1, 0, 0, 2, 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.model) + " " + std::to_string(c.kind) + " " +
                     std::to_string(c.length));
        CHolder1 p;
        p.holderKind = c.kind;
        // With this unit index the messages give the lengths in mm, which the expected texts
        // depend on.
        p.lengthUnit = 3;
        // A positive cutoff is needed for the waveguide rows; with 0 they would stop at the cutoff
        // message and never reach the length checks.
        p.cutoffValue = 6.56;
        p.holderLength = c.length;
        p.distance = c.distance;
        p.thickness = c.thickness;
        EXPECT_EQ(TextOf(p.CheckLeave(c.model)), c.message);
    }
}

// Layout is static and depends on the kind alone, so no page object is needed.
TEST(HolderPageLayout, ByKind) {
    // CHolder1: cutoff only for waveguide; the label and note by kind.
    EXPECT_TRUE(CHolder1::Layout(1).cutoffEnabled);
    EXPECT_FALSE(CHolder1::Layout(1).cutoffRewritten);
    EXPECT_FALSE(CHolder1::Layout(1).note.has_value());
    // The two flags are opposites for the four kinds: where the cutoff field is disabled it is
    // rewritten, and for the waveguide it is enabled and left as it is.
    for (int k : {0, 2, 3}) {
        EXPECT_FALSE(CHolder1::Layout(k).cutoffEnabled) << k;
        EXPECT_TRUE(CHolder1::Layout(k).cutoffRewritten) << k;
    }
    EXPECT_EQ(CHolder1::Layout(0).lengthLabel, "Sample holder length");
    EXPECT_EQ(CHolder1::Layout(1).lengthLabel, "Sample holder length");
    EXPECT_EQ(CHolder1::Layout(2).lengthLabel, "Metal plate thickness");
    // The corrugated guide has an empty length label, and its thickness row moves up, as checked
    // below.
    EXPECT_EQ(CHolder1::Layout(3).lengthLabel, "");
    // Dereferencing needs a note to be present. Kinds 0, 2 and 3 have one; kind 1 was shown above
    // to have none.
    EXPECT_EQ(*CHolder1::Layout(0).note, "Note: This sample holder selection is equivalent to the "
                                         "'Coax' and 'Freespace' selection in the LumexB/C/D.");
    EXPECT_EQ(*CHolder1::Layout(2).note,
              "Note: The distance to the sample is the distance from the sample surface to the "
              "surface of the calibration metal plate on the port 1 side.");
    EXPECT_EQ(*CHolder1::Layout(3).note,
              "Note: The distance to the sample is the distance from the sample surface to the "
              "surface of the calibration metal plate on the port 1 side. For corrugated circular "
              "waveguide fixture with sample holder, this is usually zero.");
    EXPECT_EQ(CHolder1::Layout(3).rows, HolderLayout::Rows::ThicknessMovedUp);
    EXPECT_EQ(CHolder1::Layout(0).rows, HolderLayout::Rows::Template);
    // CHolder3 has no note; CStackPP moves its stack rows.
    EXPECT_FALSE(CHolder3::Layout(0).noteChanges);
    EXPECT_EQ(CHolder3::Layout(3).rows, HolderLayout::Rows::ThicknessMovedUp);
    EXPECT_EQ(CHolder3::Layout(2).lengthLabel, "Metal plate thickness");
    // For the same kind 3 the holder pages report ThicknessMovedUp, while the stack page has a row
    // arrangement of its own.
    EXPECT_EQ(CStackPP::Layout(3).rows, HolderLayout::Rows::StackRowsMovedUp);
    EXPECT_FALSE(CStackPP::Layout(0).noteChanges);
    // Any other kind changes nothing.
    EXPECT_FALSE(CHolder1::Layout(7).noteChanges);
    EXPECT_EQ(CHolder1::Layout(-1).lengthLabel, "");
}

TEST(HolderPageRules, DeembedAndAdjustDistanceByModel) {
    // Both arrays are indexed by model number. Models 0 and 7 allow both options, model 1 just the
    // distance adjustment, models 2, 8 and 9 just de-embedding, and 3 to 6 neither.
    const bool deembed[10] = {1, 0, 1, 0, 0, 0, 0, 1, 1, 1};
    const bool adjust[10] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0};
    for (int m = 0; m < 10; ++m) {
        EXPECT_EQ(CHolder1::DeembedEnabled(m), deembed[m]) << m;
        EXPECT_EQ(CHolder1::AdjustDistanceEnabled(m), adjust[m]) << m;
    }
}

// The four checks run in the order k1 to k4, and the first that fails gives the message. Each
// refuses a value strictly below its limit, so equal diameters pass.
TEST(CoaxCorrectionCheck, FirstFailingCheckWins) {
    constexpr const char* k1 = "The conductor outer diameter must be greater than inner diameter.";
    constexpr const char* k2 = "The sample outer diameter must be greater than inner diameter.";
    constexpr const char* k3 =
        "The sample inner diameter must be greater than the conductor inner diameter.";
    constexpr const char* k4 =
        "The conductor outer diameter must be greater than the sample outer diameter.";
    struct Case {
        double conductorInner, conductorOuter, sampleInner, sampleOuter;
        // Whether the correction is on does not matter to the check: rows with false are still
        // refused with k1 and k4.
        bool on;
        const char* message;
    } cases[] = {
        {0, 0, 0, 0, false, ""},       // a new page passes
        {3.04, 7, 3.04, 7, true, ""},  // equal diameters pass
        {3.04, 3, 3.04, 7, true, k1},  // conductor outer below inner
        {3.04, 7, 5, 4, true, k2},     // sample outer below inner
        {3.04, 2, 5, 4, false, k1},    // both: the first wins, correction off or not
        {3.04, 7, 3.0, 7, true, k3},   // sample inner below conductor inner
        {3.04, 7, 3.0, 2.9, true, k2}, // k3 only when the first two pass
        {3.04, 7, 3.1, 7.1, false, k4},
    };
    for (const Case& c : cases) {
        CCoaxCorrection page;
        page.conductorInner = c.conductorInner;
        page.conductorOuter = c.conductorOuter;
        page.sampleInner = c.sampleInner;
        page.sampleOuter = c.sampleOuter;
        page.correctionOn = c.on;
        const auto m = page.CheckLeave();
        EXPECT_EQ(TextOf(m), c.message) << c.conductorInner << " " << c.conductorOuter << " "
                                        << c.sampleInner << " " << c.sampleOuter;
        if (m) {
            EXPECT_EQ(m->style, unsigned(kOk));
        }
    }
}

TEST(WaveguideCorrectionCheck, Cases) {
    // One page passes through three states: as constructed, with equal widths, which pass, and
    // with a waveguide of 10.1 around a sample of 10.16, which is refused.
    CWaveGuideCorr page;
    EXPECT_EQ(TextOf(page.CheckLeave()), "");
    page.sampleWidth = 10.16;
    page.waveguideWidth = 10.16;
    EXPECT_EQ(TextOf(page.CheckLeave()), "");
    page.waveguideWidth = 10.1;
    EXPECT_EQ(TextOf(page.CheckLeave()),
              "The waveguide width must be greater than the sample width.");
}

// Ports are stored as zero-based indices and listed from "1". With four ports, Initialise builds
// four entries and pulls the stored index 5 back to 3, the last one, while index 0 is in range and
// stays.
TEST(SelectPortsPage, InitialisationAndCheck) {
    CSelectPorts page;
    page.portCount = 4;
    page.firstPort = 0; // ports 1 and 6
    page.secondPort = 5;
    const auto entries = page.Initialise();
    // The outer parentheses are needed because the preprocessor would otherwise split the braced
    // list into macro arguments at its commas.
    EXPECT_EQ(entries, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_EQ(page.firstPort, 0);
    EXPECT_EQ(page.secondPort, 3); // shown as "4"
    EXPECT_FALSE(page.CheckLeave());
    // Both indices are now 0, so the pair that passed a moment ago is refused.
    page.secondPort = 0;
    const auto m = page.CheckLeave();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->text, "The two ports cannot be the same.");
    EXPECT_EQ(m->caption, "Select Ports");
    EXPECT_EQ(m->style, unsigned(kOk | kIconExclamation));
}

// SetShapeIndex writes the name into shapeText and GetShapeIndex finds the index from that text,
// so the text is the state the two share.
TEST(GatingPage, ShapeTextAndIndex) {
    CGatingPropertyPage page;
    EXPECT_EQ(page.shapeText, "Normal");
    EXPECT_EQ(page.gateSpan, 400.0);
    const char* names[] = {"Maximum", "Wide", "Normal", "Minimum"};
    for (int i = 0; i < 4; ++i) {
        page.SetShapeIndex(i);
        EXPECT_EQ(page.shapeText, names[i]);
        EXPECT_EQ(page.GetShapeIndex(), i);
    }
    // The loop above leaves the page at "Minimum", so the first pass shows that an index out of
    // range is replaced by "Normal" and does not just keep the old shape.
    for (int i : {-1, 4, 99}) {
        page.SetShapeIndex(i);
        EXPECT_EQ(page.shapeText, "Normal");
    }
    // The lookup is exact: a different case, a misspelling, an empty text or a trailing space
    // matches no name and gives 2, the index of "Normal".
    for (const char* typed : {"maximum", "Maximun", "", "wide "}) {
        page.shapeText = typed;
        EXPECT_EQ(page.GetShapeIndex(), 2) << typed;
    }
}

} // namespace

// Every setting the sheet edits survives sheet -> channel -> sheet: a channel whose settings
// all differ from their defaults is shown, its pages are applied to a second channel whose
// settings all differ again, and a sheet on that channel shows the first one's pages. A
// setting the channel keeps for itself stays the second channel's; a cancelled sheet leaves
// the channel as it was.

#include "engine/line/Line.h"
#include "platform/operator/ScriptedOperator.h"
#include "setup/line/sheet/LineSetup.h"
#include "tests/engine/TestLineHost.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <typeindex>
#include <vector>

namespace {

using P = SheetPage;

struct Scene {
    const char* name;
    int model;
    int holder;
};

// Which scenes take a setting over: the air-gap widths only beside a waveguide correction
// page, the diameters beside a coax one, the stack layers with the stack model, the gate's on
// flag with a corrugated guide. Kept settings are never taken (the stored measurement's model
// is not among them: setting the analyzer up again clears it).
enum class When { Always, Coax, NotCoax, Stack, Gated, Kept };

bool Taken(When when, const Scene& s) {
    switch (when) {
    case When::Always:
        return true;
    case When::Coax:
        return s.holder == COAX;
    case When::NotCoax:
        return s.holder != COAX;
    case When::Stack:
        return s.model == STACK;
    case When::Gated:
        return s.holder == kCorrugatedWaveguideHolder;
    case When::Kept:
        return false;
    }
    return false;
}

struct Row {
    std::string name;
    std::type_index group;
    When when;
    std::function<void(CLine&, bool first)> set;
    std::function<bool(const CLine&, const CLine&)> same;
};

// One setting: its value on the first channel and on the second; both differ from the
// setting's default. The first channel's values are ones the channel keeps when it rebuilds
// its frequency list (a start above 10 kHz, a point count that ten log segments divide).
template <class Group, class T>
Row Field(const char* name, Group CLine::*group, T Group::*field, T first, T second,
          When when = When::Always) {
    return {name, typeid(Group), when,
            [=](CLine& l, bool one) { (l.*group).*field = one ? first : second; },
            [=](const CLine& a, const CLine& b) { return (a.*group).*field == (b.*group).*field; }};
}

std::vector<Row> Rows() {
    using S = LineSweep;
    using H = SampleHolder;
    using O = ModelOptions;
    using C = Corrections;
    const auto sw = &CLine::sweep;
    const auto h = &CLine::holder;
    const auto o = &CLine::options;
    const auto c = &CLine::corrections;
    using str = std::string;
    return {
        Field("startFrequency", sw, &S::startFrequency, 15.5, 2.5),
        Field("startUnit", sw, &S::startUnit, str("KHz"), str("Hz")),
        Field("stopFrequency", sw, &S::stopFrequency, 3.5, 4.5),
        Field("stopUnit", sw, &S::stopUnit, str("MHz"), str("Hz")),
        Field("numPoints", sw, &S::numPoints, 41, 44),
        Field("sweepType", sw, &S::sweepType, int(LOG_SWEEP), 2),
        Field("averageCount", sw, &S::averageCount, 7, 8),
        Field("ifBandwidth", sw, &S::ifBandwidth, 1000.0, 2000.0),
        Field("sourcePower", sw, &S::sourcePower, -3.0, -4.0),
        Field("port1", sw, &S::port1, 3, 2),
        Field("port2", sw, &S::port2, 4, 1),

        Field("lengthUnit", h, &H::lengthUnit, int(MIL), int(CM)),
        Field("holderLength", h, &H::holderLength, 11.5, 12.5),
        Field("sampleThickness", h, &H::sampleThickness, 2.25, 3.25),
        Field("distanceToSample", h, &H::distanceToSample, 0.75, 0.5),
        Field("cutoffFrequency", h, &H::cutoffFrequency, 5.5, 6.5),
        Field("cutoffUnit", h, &H::cutoffUnit, str("MHz"), str("KHz")),
        Field("diameterUnit", h, &H::diameterUnit, int(INCH), int(MIL), When::Coax),
        Field("conductorInnerDiameter", h, &H::conductorInnerDiameter, 1.1, 2.1, When::Coax),
        Field("conductorOuterDiameter", h, &H::conductorOuterDiameter, 9.1, 8.1, When::Coax),
        Field("sampleInnerDiameter", h, &H::sampleInnerDiameter, 1.2, 2.2, When::Coax),
        Field("sampleOuterDiameter", h, &H::sampleOuterDiameter, 9.2, 8.2, When::Coax),
        Field("widthUnit", h, &H::widthUnit, int(CM), int(MIL), When::NotCoax),
        Field("sampleWidth", h, &H::sampleWidth, 4.4, 5.4, When::NotCoax),
        Field("waveguideWidth", h, &H::waveguideWidth, 4.6, 5.6, When::NotCoax),
        Field("port1EpsImag", h, &H::port1EpsImag, 0.11, 0.21),
        Field("port1EpsReal", h, &H::port1EpsReal, 2.1, 3.1),
        Field("port1Thickness", h, &H::port1Thickness, 0.31, 0.41),
        Field("port2Thickness", h, &H::port2Thickness, 0.32, 0.42),
        Field("port2EpsImag", h, &H::port2EpsImag, 0.12, 0.22),
        Field("port2EpsReal", h, &H::port2EpsReal, 2.2, 3.2),
        Field("backingEpsImag", h, &H::backingEpsImag, 0.13, 0.23, When::Stack),
        Field("backingEpsReal", h, &H::backingEpsReal, 2.3, 3.3, When::Stack),
        Field("dielectricEpsImag", h, &H::dielectricEpsImag, 0.14, 0.24, When::Stack),
        Field("dielectricEpsReal", h, &H::dielectricEpsReal, 2.4, 3.4, When::Stack),
        Field("backingThickness", h, &H::backingThickness, 0.51, 0.61, When::Stack),
        Field("dielectricThickness", h, &H::dielectricThickness, 0.52, 0.62, When::Stack),

        Field("polynomialOrder", o, &O::polynomialOrder, 4, 5),
        Field("verifyEstimate", o, &O::verifyEstimate, 1, 0),
        Field("showFitStatistics", o, &O::showFitStatistics, 0, 1),
        Field("showSetupOnMeasure", o, &O::showSetupOnMeasure, 0, 1),
        Field("fitPermeability", o, &O::fitPermeability, false, true, When::Kept),
        Field("averageOnly", o, &O::averageOnly, 0, 1, When::Kept),
        Field("forwardOnly", o, &O::forwardOnly, 1, 0, When::Kept),
        Field("checkCalibration", o, &O::checkCalibration, false, true, When::Kept),

        Field("airGapCorrection", c, &C::airGapCorrection, 1, 0),
        Field("deembed", c, &C::deembed, 1, 0),
        Field("adjustDistance", c, &C::adjustDistance, true, false),
        // Off on the second channel: without a corrugated guide the flag is taken as off.
        Field("gatingOn", c, &C::gatingOn, 1, 0, When::Gated),
        Field("gatingCenter", c, &C::gatingCenter, 2.5, 3.5),
        Field("gatingSpan", c, &C::gatingSpan, 150.0, 250.0),
        Field("gatingShape", c, &C::gatingShape, int(GATE_MINIMUM), int(GATE_WIDE)),
        Field("portCorrectionLength", c, &C::portCorrectionLength, 0, 1, When::Kept),
        Field("portCorrection", c, &C::portCorrection, 1, 0, When::Kept),
    };
}

// What the operator typed into one sheet, typed into another.
void CopyPages(const CLineSetup& from, CLineSetup& to) {
    to.portsPage = from.portsPage;
    to.coaxPage = from.coaxPage;
    to.waveguidePage = from.waveguidePage;
    to.gatingPage = from.gatingPage;
    to.sweepPage = from.sweepPage;
    to.modelPage = from.modelPage;
    to.holderPage = from.holderPage;
    to.thicknessPage = from.thicknessPage;
    to.stackPage = from.stackPage;
}

class RoundTrip : public ::testing::TestWithParam<Scene> {
protected:
    void SetUp() override {
        host.ports = 4;
        for (CLine* line : {&first, &second}) {
            line->SetHost(&host);
        }
        const Scene& s = GetParam();
        for (const Row& row : rows) {
            row.set(first, true);
            row.set(second, false);
        }
        first.options.model = s.model;
        first.holder.holderType = s.holder;
        second.options.model = s.model == NRW ? POLY_E : NRW;
        second.holder.holderType = s.holder == COAX ? WAVEGUIDE : COAX;
        second.lastSetupPage = 7;
    }

    velloran::op::ScriptedOperator op;
    velloran::op::ScopedOperator use{op};
    TestLineHost host;
    std::vector<Row> rows = Rows();
    CLine first, second;
};

TEST_P(RoundTrip, EverySettingSurvivesSheetChannelSheet) {
    const Scene& s = GetParam();
    CLineSetup shown;
    shown.SetLine(&first);
    CLineSetup typed;
    typed.SetLine(&second);
    CopyPages(shown, typed);
    // What the channel keeps for itself may change while the sheet is open.
    for (const Row& row : rows) {
        if (row.when == When::Kept) {
            row.set(second, true);
        }
    }
    const CLine before = second;
    ASSERT_TRUE(typed.SetActivePage(P::Band)); // a page without a check
    ASSERT_TRUE(typed.OnApplyNow());
    EXPECT_TRUE(op.Messages().empty());

    EXPECT_EQ(second.options.model, s.model);
    EXPECT_EQ(second.holder.holderType, s.holder);
    EXPECT_EQ(second.lastSetupPage, 0);
    for (const Row& row : rows) {
        const bool taken = Taken(row.when, s);
        EXPECT_TRUE(row.same(second, taken ? first : before))
            << row.name << (taken ? " was not taken over" : " was not kept");
    }

    CLineSetup again;
    again.SetLine(&second);
    EXPECT_EQ(again.sweepPage, shown.sweepPage);
    EXPECT_EQ(again.portsPage, shown.portsPage);
    // Whether the precision model is offered is the channel's hardware, which stays.
    CModel model = shown.modelPage;
    model.precisionUnavailable = again.modelPage.precisionUnavailable;
    EXPECT_EQ(again.modelPage, model);
    EXPECT_EQ(again.holderPage, shown.holderPage);
    EXPECT_EQ(again.thicknessPage, shown.thicknessPage);
    EXPECT_EQ(static_cast<const HolderPageBase&>(again.stackPage),
              static_cast<const HolderPageBase&>(shown.stackPage));
    if (s.model == STACK) {
        EXPECT_EQ(again.stackPage, shown.stackPage);
    }
    if (s.holder == COAX) {
        EXPECT_EQ(again.coaxPage, shown.coaxPage);
    } else {
        EXPECT_EQ(again.waveguidePage, shown.waveguidePage);
    }
    if (s.holder == kCorrugatedWaveguideHolder) {
        EXPECT_EQ(again.gatingPage, shown.gatingPage);
    }
    EXPECT_EQ(again.Pages(), shown.Pages());
}

TEST_P(RoundTrip, CancelledSheetChangesNothing) {
    CLineSetup shown;
    shown.SetLine(&first);
    const CLine before = second;
    {
        CLineSetup typed;
        typed.SetLine(&second);
        CopyPages(shown, typed);
        typed.ClickModel(GetParam().model);
        typed.ClickHolderKind(P::Holder, GetParam().holder);
    }
    for (const Row& row : rows) {
        EXPECT_TRUE(row.same(second, before)) << row.name;
    }
    EXPECT_EQ(second.options.model, before.options.model);
    EXPECT_EQ(second.holder.holderType, before.holder.holderType);
    EXPECT_EQ(second.lastSetupPage, before.lastSetupPage);
}

// How many fields an aggregate has: the most initialisers it takes.
struct AnyValue {
    template <class T> operator T() const;
};
template <class T, class... Given> consteval int FieldCount() {
    if constexpr (requires { T{Given{}..., AnyValue{}}; }) {
        return FieldCount<T, Given..., AnyValue>();
    } else {
        return static_cast<int>(sizeof...(Given));
    }
}

// Every field of the groups the sheet edits has a row above, or is named here: a field
// added to one of them has to say what the sheet does with it.
TEST(RoundTripRows, CoverEveryFieldOfTheGroups) {
    const std::vector<Row> rows = Rows();
    auto count = [&](std::type_index group) {
        int n = 0;
        for (const Row& row : rows) {
            n += row.group == group ? 1 : 0;
        }
        return n;
    };
    // The frequency list is rebuilt, not edited.
    EXPECT_EQ(count(typeid(LineSweep)) + 1, FieldCount<LineSweep>());
    // The holder type is each scene's own.
    EXPECT_EQ(count(typeid(SampleHolder)) + 1, FieldCount<SampleHolder>());
    // The model is each scene's own; the stored measurement's model the analyzer's set-up.
    EXPECT_EQ(count(typeid(ModelOptions)) + 2, FieldCount<ModelOptions>());
    EXPECT_EQ(count(typeid(Corrections)), FieldCount<Corrections>());
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, RoundTrip,
    ::testing::Values(Scene{"HolderPageCoax", NRW, COAX},
                      Scene{"ThicknessPageWaveguide", TWO_THICKNESS, WAVEGUIDE},
                      Scene{"StackPageCorrugatedGuide", STACK, kCorrugatedWaveguideHolder}),
    [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

} // namespace

/*
 * Ties page fields to fields of the channel's setting groups through constant tables of function
 * pairs. ShowLinks walks a table to fill a page from the groups, and TakeLinks walks the same
 * table to write the page back and report whether any group value changed. TakeLinks calls every
 * take function even after a change has been found, so no field is skipped. The links keep no
 * state of their own: page and groups are passed in on each call, and adding a field to both
 * directions takes one table entry.
 */
#include "setup/line/sheet/PageLinks.h"

#include <type_traits>

namespace {

using S = LineSetupSettings;

// The member pointers are template arguments, so the lambdas capture nothing and convert to the
// plain function pointers of FieldLink. That is what allows the tables to be constexpr. A misspelt
// field or an impossible conversion fails to compile.
template <class Page, auto PageField, auto Group, auto Field> constexpr FieldLink<Page> Link() {
    return {[](Page& page, const S& groups) {
                using Shown = std::remove_cvref_t<decltype(page.*PageField)>;
                // The cast lets the two sides differ in type. Where an integer is stored and the
                // page has a bool, any nonzero value shows as true and comes back as 1.
                page.*PageField = static_cast<Shown>((groups.*Group).*Field);
            },
            [](const Page& page, S& groups) {
                auto& value = (groups.*Group).*Field;
                using Stored = std::remove_cvref_t<decltype(value)>;
                // The page value is converted to the stored type before the compare, so a
                // difference in type alone is no change. The compare must precede the move, which
                // may empty taken.
                Stored taken = static_cast<Stored>(page.*PageField);
                const bool changed = !(value == taken);
                value = std::move(taken);
                return changed;
            }};
}

// Values and units are copied separately and without scaling: 200 with "MHz" is stored as those
// two values. No group field appears twice, so the order of entries has no effect.
constexpr FieldLink<CSetup> kSweep[] = {
    Link<CSetup, &CSetup::stopValue, &S::sweep, &LineSweep::stopFrequency>(),
    Link<CSetup, &CSetup::startValue, &S::sweep, &LineSweep::startFrequency>(),
    Link<CSetup, &CSetup::startUnit, &S::sweep, &LineSweep::startUnit>(),
    Link<CSetup, &CSetup::stopUnit, &S::sweep, &LineSweep::stopUnit>(),
    Link<CSetup, &CSetup::numPoints, &S::sweep, &LineSweep::numPoints>(),
    Link<CSetup, &CSetup::sweepType, &S::sweep, &LineSweep::sweepType>(),
    Link<CSetup, &CSetup::averageCount, &S::sweep, &LineSweep::averageCount>(),
    Link<CSetup, &CSetup::ifBandwidth, &S::sweep, &LineSweep::ifBandwidth>(),
    Link<CSetup, &CSetup::sourcePower, &S::sweep, &LineSweep::sourcePower>(),
};

using H = HolderPageBase;
// Typed on the base class, so only members declared there can be linked. Six entries go to the
// holder group; showWhen goes to the model options.
constexpr FieldLink<H> kHolder[] = {
    Link<H, &H::holderKind, &S::holder, &SampleHolder::holderType>(),
    Link<H, &H::lengthUnit, &S::holder, &SampleHolder::lengthUnit>(),
    Link<H, &H::holderLength, &S::holder, &SampleHolder::holderLength>(),
    Link<H, &H::thickness, &S::holder, &SampleHolder::sampleThickness>(),
    Link<H, &H::cutoffValue, &S::holder, &SampleHolder::cutoffFrequency>(),
    Link<H, &H::cutoffUnit, &S::holder, &SampleHolder::cutoffUnit>(),
    Link<H, &H::showWhen, &S::options, &ModelOptions::showSetupOnMeasure>(),
};

// Most entries belong to the holder group, but deembed and adjustDistance are stored with the
// corrections.
constexpr FieldLink<CHolder1> kPortSections[] = {
    Link<CHolder1, &CHolder1::distance, &S::holder, &SampleHolder::distanceToSample>(),
    Link<CHolder1, &CHolder1::deembed, &S::corrections, &Corrections::deembed>(),
    Link<CHolder1, &CHolder1::port1EpsReal, &S::holder, &SampleHolder::port1EpsReal>(),
    Link<CHolder1, &CHolder1::port1EpsImag, &S::holder, &SampleHolder::port1EpsImag>(),
    Link<CHolder1, &CHolder1::port1Thickness, &S::holder, &SampleHolder::port1Thickness>(),
    Link<CHolder1, &CHolder1::port2Thickness, &S::holder, &SampleHolder::port2Thickness>(),
    Link<CHolder1, &CHolder1::port2EpsImag, &S::holder, &SampleHolder::port2EpsImag>(),
    Link<CHolder1, &CHolder1::port2EpsReal, &S::holder, &SampleHolder::port2EpsReal>(),
    Link<CHolder1, &CHolder1::adjustDistance, &S::corrections, &Corrections::adjustDistance>(),
};

using V = StackValues;
constexpr FieldLink<V> kStack[] = {
    Link<V, &V::backingThickness, &S::holder, &SampleHolder::backingThickness>(),
    Link<V, &V::backingEpsImag, &S::holder, &SampleHolder::backingEpsImag>(),
    Link<V, &V::backingEpsReal, &S::holder, &SampleHolder::backingEpsReal>(),
    Link<V, &V::dielectricThickness, &S::holder, &SampleHolder::dielectricThickness>(),
    Link<V, &V::dielectricEpsImag, &S::holder, &SampleHolder::dielectricEpsImag>(),
    Link<V, &V::dielectricEpsReal, &S::holder, &SampleHolder::dielectricEpsReal>(),
};

// precisionUnavailable has no link, so showing the groups leaves it as it was. orderChoice is
// stored without an offset, as the page's own value.
constexpr FieldLink<CModel> kModel[] = {
    Link<CModel, &CModel::model, &S::options, &ModelOptions::model>(),
    Link<CModel, &CModel::verifyEstimate, &S::options, &ModelOptions::verifyEstimate>(),
    Link<CModel, &CModel::orderChoice, &S::options, &ModelOptions::polynomialOrder>(),
    Link<CModel, &CModel::showStatistics, &S::options, &ModelOptions::showFitStatistics>(),
};

using C = CCoaxCorrection;
// correctionOn shares its stored flag with the waveguide table below, so if both pages were taken,
// the later one would decide it. The page's lengthUnit is the diameter unit here, separate from
// the holder's length unit.
constexpr FieldLink<C> kCoax[] = {
    Link<C, &C::correctionOn, &S::corrections, &Corrections::airGapCorrection>(),
    Link<C, &C::conductorInner, &S::holder, &SampleHolder::conductorInnerDiameter>(),
    Link<C, &C::conductorOuter, &S::holder, &SampleHolder::conductorOuterDiameter>(),
    Link<C, &C::sampleInner, &S::holder, &SampleHolder::sampleInnerDiameter>(),
    Link<C, &C::sampleOuter, &S::holder, &SampleHolder::sampleOuterDiameter>(),
    Link<C, &C::lengthUnit, &S::holder, &SampleHolder::diameterUnit>(),
};

using W = CWaveGuideCorr;
constexpr FieldLink<W> kWaveguide[] = {
    Link<W, &W::correctionOn, &S::corrections, &Corrections::airGapCorrection>(),
    Link<W, &W::sampleWidth, &S::holder, &SampleHolder::sampleWidth>(),
    Link<W, &W::waveguideWidth, &S::holder, &SampleHolder::waveguideWidth>(),
    Link<W, &W::lengthUnit, &S::holder, &SampleHolder::widthUnit>(),
};

using G = CGatingPropertyPage;
constexpr FieldLink<G> kGate[] = {
    Link<G, &G::gateCenter, &S::corrections, &Corrections::gatingCenter>(),
    Link<G, &G::gateSpan, &S::corrections, &Corrections::gatingSpan>(),
};

} // namespace

// The tables have static storage, so this span and those returned below stay valid for the whole
// run. The length comes from the array, so a new entry needs no change here.
std::span<const FieldLink<CSetup>> SweepLinks() {
    return kSweep;
}
std::span<const FieldLink<HolderPageBase>> HolderLinks() {
    return kHolder;
}
std::span<const FieldLink<CHolder1>> PortSectionLinks() {
    return kPortSections;
}
std::span<const FieldLink<StackValues>> StackLinks() {
    return kStack;
}
std::span<const FieldLink<CModel>> ModelLinks() {
    return kModel;
}
std::span<const FieldLink<CCoaxCorrection>> CoaxLinks() {
    return kCoax;
}
std::span<const FieldLink<CWaveGuideCorr>> WaveguideLinks() {
    return kWaveguide;
}
std::span<const FieldLink<CGatingPropertyPage>> GateLinks() {
    return kGate;
}

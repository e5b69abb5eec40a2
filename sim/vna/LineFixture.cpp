/*
 * Calculates what the analyzer sees of a line holder by treating its contents as a chain of
 * layers. layersOf turns the load into a list of layers, section turns each into a matrix, and
 * lineSParameters multiplies these from port 1 on and converts the product, or gives two separate
 * reflections when the end is shorted. lineLoadProblem measures the same list, so the fit test and
 * the calculation agree on what is held.
 */
#include "sim/vna/LineFixture.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velloran::sim {
namespace {

// Normalised ABCD matrix of one two-port.
struct Abcd {
    // The default is the identity, a two-port of no length, from which a product can start.
    cplx a{1.0}, b{0.0}, c{0.0}, d{1.0};
};

Abcd operator*(const Abcd& x, const Abcd& y) {
    return {x.a * y.a + x.b * y.c, x.a * y.b + x.b * y.d, x.c * y.a + x.d * y.c,
            x.c * y.b + x.d * y.d};
}

// A length of line filled with `layer`'s material; its wave impedance relative to the empty
// line's is mu gamma0 / gamma (TEM and TE10 alike). Air is the holder's own line.
Abcd section(const Slab& medium, const LineLayer& layer, double airVelocity, double frequency) {
    // This also absorbs the tiny negative rest of air that lineLoadProblem's tolerance can leave
    // behind a full holder.
    if (layer.thickness <= 0.0)
        return {};
    if (layer.epsilon == 1.0 && layer.mu == 1.0) {
        const cplx gl = propagationConstant(medium, 1.0, frequency) / airVelocity * layer.thickness;
        return {std::cosh(gl), std::sinh(gl), std::sinh(gl), std::cosh(gl)};
    }
    const cplx gamma0 = propagationConstant(medium, 1.0, frequency);
    const cplx gamma = propagationConstant(medium, layer.epsilon * layer.mu, frequency);
    // On a TEM line epsilon 4 and mu 1 double gamma, so z is 0.5.
    const cplx z = layer.mu * gamma0 / gamma;
    const cplx gl = gamma * layer.thickness;
    return {std::cosh(gl), z * std::sinh(gl), std::sinh(gl) / z, std::cosh(gl)};
}

LineLayer air(double thickness) {
    return {thickness, {1.0, 0.0}, {1.0, 0.0}};
}

// The layers from port 1 on, air between them, up to the back of the last one.
std::vector<LineLayer> layersOf(const LineFixture& fixture, const Slab& sample,
                                LineFixture::Load load) {
    const double d = sample.thickness;
    // The gap changes the sample's layer alone; backing and dielectric enter as given.
    const LineLayer own = gappedSample(fixture.gap, {d, sample.epsilon, sample.mu});
    using Load = LineFixture::Load;
    switch (load) {
    case Load::Sample:
        return {air(fixture.distance), own};
    case Load::Stack:
        return {air(fixture.distance), own, fixture.backing};
    case Load::StackDielectric:
        return {air(fixture.distance), own, fixture.backing, fixture.dielectric};
    case Load::Backing:
        return {air(fixture.distance + d), fixture.backing};
    // With distance 0.01 and d 0.004 this is 0.006 of air and 0.008 of sample, ending at 0.014 as
    // the single sample does.
    case Load::Second: {
        LineLayer twice = own;
        twice.thickness = 2.0 * d;
        return {air(fixture.distance - d), twice};
    }
    case Load::Empty:
        break;
    }
    return {};
}

double lengthOf(const std::vector<LineLayer>& layers) {
    double total = 0.0;
    for (const LineLayer& l : layers)
        total += l.thickness;
    return total;
}

} // namespace

LineLayer gappedSample(const AirGap& gap, const LineLayer& sample) {
    LineLayer seen = sample;
    if (gap.kind == AirGap::Kind::Coaxial) {
        const double l1 = std::log(gap.d2 / gap.d1) + std::log(gap.d4 / gap.d3);
        const double l2 = std::log(gap.d3 / gap.d2);
        const double l3 = std::log(gap.d4 / gap.d1);
        // Without gaps l1 is 0 and l2 equals l3, which gives back the sample's own values.
        seen.epsilon = l3 / (l1 + l2 / sample.epsilon);
        seen.mu = (l1 + sample.mu * l2) / l3;
    } else if (gap.kind == AirGap::Kind::Waveguide) {
        const double b = gap.guideWidth;
        const double d = gap.sampleWidth;
        // A guide of 10 mm, a sample of 9 mm and epsilon 10 give 10 / (1 + 0.9), about 5.26: even
        // a thin gap counts heavily.
        seen.epsilon = b / ((b - d) + d / sample.epsilon);
        seen.mu = ((b - d) + sample.mu * d) / b;
    }
    return seen;
}

SParameters lineSParameters(const LineFixture& fixture, const Slab& sample, double frequency) {
    std::vector<LineLayer> layers = layersOf(fixture, sample, fixture.load);
    // The short stays behind the sample's place when less than that is held.
    const double filled = lengthOf(layers);
    // An empty holder with distance 0.01 and thickness 0.004 gets its short at 0.014.
    const double end = std::max(filled, fixture.distance + sample.thickness);
    if (fixture.end == LineFixture::End::Match)
        layers.push_back(air(fixture.holderLength - filled));
    else if (end > filled)
        layers.push_back(air(end - filled));
    Abcd m;
    for (const LineLayer& layer : layers)
        m = m * section(sample, layer, fixture.airVelocity, frequency);
    if (fixture.end == LineFixture::End::Short) {
        // Port 1 sees the short through the layers; port 2 the short's back through air.
        const cplx zin = m.b / m.d;
        // The factor 2 is the way to the short and back. The max leaves no air, and so a
        // reflection of -1, when the short lies at or past the holder's end.
        const cplx back = -std::exp(-2.0 * propagationConstant(sample, 1.0, frequency) /
                                    fixture.airVelocity *
                                    std::max(0.0, fixture.holderLength - end));
        return {(zin - 1.0) / (zin + 1.0), 0.0, 0.0, back};
    }
    const cplx den = m.a + m.b + m.c + m.d;
    // Each section has determinant cosh² - sinh² = 1, so S12 and S21 differ by rounding alone.
    const cplx det = m.a * m.d - m.b * m.c;
    return {(m.a + m.b - m.c - m.d) / den, 2.0 / den, 2.0 * det / den,
            (-m.a + m.b - m.c + m.d) / den};
}

const char* lineLoadName(LineFixture::Load load) {
    using Load = LineFixture::Load;
    switch (load) {
    case Load::Sample:
        return "sample";
    case Load::Backing:
        return "backing";
    case Load::Stack:
        return "stack";
    case Load::StackDielectric:
        return "stack-dielectric";
    case Load::Second:
        return "second";
    case Load::Empty:
        break;
    }
    return "empty";
}

bool lineLoadFromName(const std::string& name, LineFixture::Load& load) {
    using Load = LineFixture::Load;
    // Comparing with lineLoadName keeps the spelling in one place, but a new load is found only
    // once it is in this list too.
    for (Load l : {Load::Sample, Load::Backing, Load::Stack, Load::StackDielectric, Load::Second,
                   Load::Empty}) {
        if (name == lineLoadName(l)) {
            load = l;
            return true;
        }
    }
    return false;
}

std::string lineLoadProblem(const LineFixture& fixture, const Slab& sample,
                            LineFixture::Load load) {
    // The length test below cannot catch this, because the negative air and the doubled sample
    // still add up to distance plus thickness.
    if (load == LineFixture::Load::Second && fixture.distance < sample.thickness)
        return "the second thickness needs a distance to the sample of at least its thickness";
    const double filled = lengthOf(layersOf(fixture, sample, load));
    // The relative tolerance lets a load that fills the holder exactly pass despite rounding in
    // the sum.
    if (filled > fixture.holderLength * (1.0 + 1e-12))
        return std::string("the ") + lineLoadName(load) + " does not fit in the holder";
    return {};
}

} // namespace velloran::sim

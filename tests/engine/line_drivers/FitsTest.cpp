// The polynomial and HT fits: the fast misfit against the plain one, the search against a
// plain pattern search written here, recovery of known materials, the Auto order loop, the
// progress window and the fit report.

#include "engine/models/HtModel.h"
#include "engine/models/PolynomialFit.h"
#include "engine/models/SlabMisfit.h"
#include "tests/engine/line_drivers/Channel.h"
#include "tests/engine/line_drivers/ChannelFits.h"
#include "tests/engine/line_drivers/PlainSearch.h"

#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace {

using namespace drivertest;

// Captures the channel's fit reports instead of showing them.
class ReportCapture {
public:
    // Switches the channel's host to collecting reports and drops earlier ones. Create it before
    // the fit runs, and keep the channel alive longer than this object, which holds a reference to
    // the host. The switch stays on afterwards.
    explicit ReportCapture(Channel& ch) : host_(ch.host) {
        host_.captureReports = true;
        host_.reports.clear();
    }
    const std::vector<std::string>& Texts() const { return host_.reports; }

private:
    TestLineHost& host_;
};

// A magnetic, lossy sample. Tests of models that keep mu at 1 must set s.mu to 1 themselves, or
// the data cannot be matched.
Scene Sample(int holder, int points) {
    Scene s;
    s.name = "sample";
    s.holder = holder;
    s.points = points;
    s.thickness = 0.004;
    s.holderLength = s.thickness; // the data at the sample's faces
    // The band starts above the cutoff fc, so the wave propagates at every point of the sweep.
    if (holder == WAVEGUIDE) {
        s.fc = 6.557e9;
        s.fStart = 8.2e9;
        s.fStop = 12.4e9;
    } else {
        s.fStart = 1e9;
        s.fStop = 10e9;
    }
    s.eps = {3.0, -0.1};
    s.mu = {1.6, -0.2};
    return s;
}

TEST(FitMisfit, FastEvaluationEqualsThePlainOneBitForBit) {
    // A fixed seed keeps the trial materials the same from run to run.
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(-0.5, 0.5);
    for (int holder : {COAX, WAVEGUIDE}) {
        for (bool withMu : {false, true}) {
            for (int nodes = 1; nodes <= 5; ++nodes) {
                SCOPED_TRACE(std::to_string(holder) + (withMu ? " mu " : " eps ") +
                             std::to_string(nodes));
                Channel ch;
                ch.Measure(Sample(holder, 37));
                ch.line.options.fitPermeability = withMu;
                const int n = ch.line.sweep.numPoints;
                std::vector<double> nodeFreqs;
                std::vector<CComplex> eps, mu;
                for (int j = 0; j < nodes; ++j) {
                    // Spreads the nodes evenly from the first to the last point. With n = 37 the
                    // 36 intervals divide by 1, 2, 3 and 4, so five nodes fall on points 0, 9, 18,
                    // 27 and 36. std::max avoids a division by zero for one node.
                    nodeFreqs.push_back(
                        ch.line.sweep.frequencyList[j * (n - 1) / std::max(1, nodes - 1)]);
                    // Trial values scatter around the sample's, so the misfit being compared is
                    // not simply zero. The imaginary parts stay negative, which is a loss in this
                    // sign convention.
                    eps.emplace_back(3.0 + u(random), -0.1 + 0.1 * u(random));
                    mu.emplace_back(1.5 + u(random), -0.2 + 0.1 * u(random));
                }
                const velloran::engine::SlabMisfit fast(
                    ch.line.constants, ch.line.holder.GetSampleThicknessM(),
                    ch.line.holder.GetCutoffFrequencyHz(), ch.line.sweep.frequencyList.GetData(),
                    ch.line.measured.s11.GetData(), ch.line.measured.s21.GetData(), n,
                    nodeFreqs.data(), nodes, withMu);
                const double plain = velloran::engine::PolynomialFitError(
                    eps.data(), mu.data(), nodeFreqs.data(), ch.line.measured.s11,
                    ch.line.measured.s21, Geometry(ch.line), nodes, withMu);
                // Without mu the fast form gets a null pointer while the plain one gets random mu
                // values and withMu = false. Equality therefore also shows that those values have
                // no influence.
                EXPECT_EQ(fast(eps.data(), withMu ? mu.data() : nullptr), plain);
            }
        }
    }
}

// Both searches start from the same nodes and must end on identical doubles. A step taken in
// another order or with another size would normally show up in the last digits.
TEST(FitSearch, TakesTheSameStepsAsThePlainPatternSearch) {
    for (bool withMu : {false, true}) {
        for (int nodes : {1, 3}) {
            SCOPED_TRACE(std::string(withMu ? "mu " : "eps ") + std::to_string(nodes));
            Channel ch;
            Scene s = Sample(COAX, 41);
            s.dispersive = true;
            // Permittivity drifts across the band, so a single node cannot follow it. The searches
            // are thus also compared where the best misfit is not zero.
            s.epsEnd = {2.7, -0.08};
            ch.Measure(s);
            ch.line.options.fitPermeability = withMu;
            ch.line.options.polynomialOrder = nodes;
            ch.line.options.showFitStatistics = 0;
            const int n = s.points;
            std::vector<double> nodeFreqs;
            std::vector<CComplex> eps, mu;
            for (int j = 0; j < nodes; ++j) {
                // One node sits at the first point, which also avoids dividing by nodes - 1 = 0.
                // Three nodes over 41 points sit at 0, 20 and 40.
                nodeFreqs.push_back(
                    ch.line.sweep.frequencyList[nodes == 1 ? 0 : j * (n - 1) / (nodes - 1)]);
                // The start is well off the sample, 4.0, 3.7 and 3.4 against about 3, so that the
                // search has a way to go.
                eps.emplace_back(4.0 - 0.3 * j, -0.3);
                mu.emplace_back(1.0, 0.0);
            }
            // Copied before either search runs, since both overwrite the node values they are
            // given.
            std::vector<CComplex> plainEps = eps, plainMu = mu;
            PlainPatternSearch(ch.line, plainEps.data(), plainMu.data(), nodeFreqs.data(), nodes);

            velloran::engine::PolynomialFitOptions options;
            options.polynomialOrder = nodes;
            options.fitPermeability = withMu;
            velloran::engine::PolynomialFit fit;
            EXPECT_TRUE(velloran::engine::FitPolynomialModel(
                eps.data(), mu.data(), nodeFreqs.data(), ch.line.measured.s11, ch.line.measured.s21,
                Geometry(ch.line), nodes, options, fit));
            const CData& epsOut = fit.material.permittivity;
            const CData& muOut = fit.material.permeability;
            for (int j = 0; j < nodes; ++j) {
                EXPECT_EQ(eps[j].re, plainEps[j].re) << "node " << j;
                EXPECT_EQ(eps[j].im, plainEps[j].im) << "node " << j;
                // Compared without mu as well: a fit of eps alone must leave these nodes where the
                // plain search leaves them.
                EXPECT_EQ(mu[j].re, plainMu[j].re) << "node " << j;
                EXPECT_EQ(mu[j].im, plainMu[j].im) << "node " << j;
            }
            ASSERT_EQ(epsOut.GetSize(), n);
            for (int i = 0; i < n; ++i) {
                // The fitted curve is the polynomial through the final nodes. It is rebuilt here
                // from the plain search's nodes, and the imaginary part changes sign because
                // results store losses as positive.
                const CComplex e = velloran::engine::InterpolateLagrange(
                    ch.line.sweep.frequencyList[i], nodeFreqs.data(), plainEps.data(), nodes);
                EXPECT_EQ(epsOut[i].re, e.re);
                EXPECT_EQ(epsOut[i].im, -e.im);
                if (!withMu) {
                    EXPECT_EQ(muOut[i].re, 1.0);
                    EXPECT_EQ(muOut[i].im, 0.0);
                }
            }
        }
    }
}

// Auto tries orders from 0 upwards. A constant material must stop at order 0 and a linear one at
// order 1, so an order accepted too early or too late changes the report.
TEST(PolynomialFit, AutoAcceptsTheFirstOrderThatMatchesAndShowsProgress) {
    struct Row {
        const char* name;
        bool dispersive;
        bool withMu;
        const char* order; // as the report states it
    };
    const Row rows[] = {
        {"constant, mu and eps", false, true, "Polynomial Order : 0\n"},
        {"linear eps", true, false, "Polynomial Order : 1\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Channel ch;
        ReportCapture report(ch);
        Scene s = Sample(COAX, 61);
        s.dispersive = row.dispersive;
        s.epsEnd = {2.6, -0.1};
        // POLY_E does not solve mu. A magnetic sample would leave a misfit at every order and Auto
        // would not stop where the row expects.
        if (!row.withMu) {
            s.mu = {1.0, 0.0};
        }
        ch.Measure(s);
        ch.line.options.model = row.withMu ? POLY_UE : POLY_E;
        ch.line.options.fitPermeability = row.withMu;
        // 0 selects Auto. Other values count nodes, one more than the order the report states.
        ch.line.options.polynomialOrder = 0;
        const velloran::engine::PolynomialFit fit =
            Polynomial(ch.line, s.thickness, s.fc, s.points);
        const CData &eps = fit.material.permittivity, &mu = fit.material.permeability;
        const CData& s21Fit = fit.s21Fit;
        ASSERT_EQ(report.Texts().size(), 1u);
        EXPECT_NE(report.Texts()[0].find(row.order), std::string::npos) << report.Texts()[0];
        for (int i = 0; i < s.points; ++i) {
            const cd want = Stored(s.EpsAt(ch.line.sweep.frequencyList[i]));
            EXPECT_NEAR(eps[i].re, want.real(), 3e-4) << "point " << i;
            EXPECT_NEAR(eps[i].im, want.imag(), 3e-4) << "point " << i;
            const cd wantMu = row.withMu ? Stored(s.mu) : cd(1.0, 0.0);
            EXPECT_NEAR(mu[i].re, wantMu.real(), 3e-4) << "point " << i;
            EXPECT_NEAR(mu[i].im, wantMu.imag(), 3e-4) << "point " << i;
            // The fit's own S21 must agree with a slab of the true material, which ties the
            // returned curve to the returned eps and mu.
            const TwoPort p = SlabTwoPort(ch.line.sweep.frequencyList[i], s.fc, s.thickness,
                                          s.EpsAt(ch.line.sweep.frequencyList[i]), s.mu);
            EXPECT_NEAR(std::abs(Channel::Get(s21Fit, i) - p.s21), 0.0, 1e-3);
        }
        // One progress window, range 100, one step per level of every order tried, closed.
        ASSERT_EQ(ch.ops.WindowCount(), 1);
        const auto& w = ch.ops.Window(0);
        EXPECT_EQ(w.dialogId, 141);
        EXPECT_EQ(w.range, 100);
        // Each order tried adds 5 steps: order 0 alone gives 5, orders 0 and 1 give 10.
        EXPECT_EQ(w.position, row.dispersive ? 10 : 5);
        EXPECT_FALSE(w.alive);
        // The channel must drop its pointer once the window is gone, or later progress updates
        // would reach a dead dialog.
        EXPECT_EQ(ch.line.fitProgressDialog, nullptr);
    }
}

// Order 4 is the last resort: Auto must end there and still report, rather than go on or give up
// without a result.
TEST(PolynomialFit, AutoEndsAtOrderFourWhenNothingMatches) {
    Channel ch;
    ReportCapture report(ch);
    Scene s = Sample(COAX, 41);
    ch.Measure(s);
    // Noise that no polynomial follows.
    std::mt19937 random(3);
    // A deviation of 0.05 in both parts of S21 is independent from point to point, so a smooth
    // curve through five nodes cannot absorb it.
    std::normal_distribution<double> noise(0.0, 0.05);
    for (int i = 0; i < s.points; ++i) {
        ch.line.measured.s21[i].re += noise(random);
        ch.line.measured.s21[i].im += noise(random);
    }
    ch.line.options.model = POLY_E;
    ch.line.options.fitPermeability = false;
    ch.line.options.polynomialOrder = 0;
    Polynomial(ch.line, s.thickness, s.fc, s.points);
    ASSERT_EQ(report.Texts().size(), 1u);
    EXPECT_NE(report.Texts()[0].find("Polynomial Order : 4\n"), std::string::npos);
    // Five orders, 0 to 4, at 5 steps each.
    EXPECT_EQ(ch.ops.Window(0).position, 25);
}

// A polynomial of order N needs N + 1 distinct frequencies, so four points carry order 3 at most.
// More nodes than points would put two on one frequency, and Lagrange interpolation would divide
// by zero.
TEST(PolynomialFit, AnOrderBeyondTheSweepIsLoweredToWhatItCarries) {
    struct Row {
        int points;
        int order;
        const char* reported;
    };
    for (const Row& row : {Row{2, 5, "Polynomial Order : 1\n"}, Row{1, 3, "Polynomial Order : 0\n"},
                           Row{4, 5, "Polynomial Order : 3\n"}}) {
        SCOPED_TRACE(row.points);
        Channel ch;
        ReportCapture report(ch);
        // The scene is measured with at least two points. The one-point case then lowers
        // numPoints, which leaves the arrays longer than the sweep.
        Scene s = Sample(COAX, std::max(row.points, 2));
        ch.Measure(s);
        ch.line.sweep.numPoints = row.points;
        ch.line.options.model = POLY_E;
        ch.line.options.fitPermeability = false;
        ch.line.options.polynomialOrder = row.order;
        const velloran::engine::PolynomialFit fit =
            Polynomial(ch.line, s.thickness, s.fc, row.points);
        const CData& eps = fit.material.permittivity;
        ASSERT_EQ(report.Texts().size(), 1u);
        EXPECT_NE(report.Texts()[0].find(row.reported), std::string::npos) << report.Texts()[0];
        for (int i = 0; i < row.points; ++i) {
            // Coinciding nodes would show up here as NaN or infinity, even if the reported order
            // were right.
            EXPECT_TRUE(std::isfinite(eps[i].re) && std::isfinite(eps[i].im)) << i;
        }
    }
}

// The arguments after the model are maximum transmission and reflection, then average transmission
// and reflection. The last two values do not appear in the text.
TEST(FitReport, NamesTheModelAndShowsReflectionOnlyForModelsThatUseIt) {
    Channel ch;
    ReportCapture report(ch);
    ch.line.ShowFitStatistics(2, POLY_UE, -45.7, -30.2, -61.9, -50.5, -40, -40);
    // 999 fills the places of the reflection values, which this model does not use. The expected
    // text has no line for them.
    ch.line.ShowFitStatistics(1, HT_LOW_LOSS, -52.3, 999, -70.8, 999, 999, 999);
    // With statistics switched off the third call must add nothing, hence two reports below.
    ch.line.options.showFitStatistics = 0;
    ch.line.ShowFitStatistics(1, HT_LOW_LOSS, -52.3, 999, -70.8, 999, 999, 999);
    ASSERT_EQ(report.Texts().size(), 2u);
    char name7[64] = {}, name9[64] = {};
    ch.line.GetModelName(POLY_UE, name7);
    ch.line.GetModelName(HT_LOW_LOSS, name9);
    const std::string d = " difference between the measured and calculated ";
    // Decibels are cut towards zero, not rounded: -45.7 reads -45 and -61.9 reads -61.
    EXPECT_EQ(report.Texts()[0], "Measurement Model : " + std::string(name7) +
                                     "\nPolynomial Order : 2\nMaximum" + d +
                                     "transmission coefficient : -45 dB\nMaximum" + d +
                                     "reflection coefficient : -30 dB\nAverage" + d +
                                     "transmission coefficient : -61 dB\nAverage" + d +
                                     "reflection coefficient : -50 dB\n");
    EXPECT_EQ(report.Texts()[1], "Measurement Model : " + std::string(name9) +
                                     "\nPolynomial Order : 1\nMaximum" + d +
                                     "transmission coefficient : -52 dB\nAverage" + d +
                                     "transmission coefficient : -70 dB\n");
}

TEST(FitReport, DefaultPresenterIsAMessageBox) {
    Channel ch;
    // A perfect match has a difference of 0, whose logarithm is minus infinity. That has no
    // integer form to be cut to, so the text must read "-inf". No ReportCapture is set here, which
    // lets the report reach the message box.
    ch.line.ShowFitStatistics(0, POLY_E, -INFINITY, 0, -INFINITY, 0, 0, 0);
    ASSERT_EQ(ch.ops.Messages().size(), 1u);
    EXPECT_EQ(ch.ops.Messages()[0].caption, "Measurement Statistics");
    EXPECT_NE(ch.ops.Messages()[0].text.find("transmission coefficient : -inf dB"),
              std::string::npos);
}

TEST(HtModel, RecoversALowLossLineAndItsHilbertLoss) {
    struct Row {
        const char* name;
        int holder;
        double first, last; // e' at the band ends
    };
    for (const Row& row :
         {Row{"coax, falling", COAX, 2.6, 2.5}, Row{"waveguide, flat", WAVEGUIDE, 2.2, 2.2}}) {
        SCOPED_TRACE(row.name);
        Channel ch;
        ReportCapture report(ch);
        Scene s = Sample(row.holder, 81);
        // The model ties the loss to the fall of e' across the band, so the sample must obey the
        // same rule to be recoverable: 0.2206 * (2.6 - 2.5) = 0.02206 for coax, and 0 for the flat
        // waveguide row.
        const double loss = 0.2206 * (row.first - row.last);
        s.eps = {row.first, -loss};
        s.epsEnd = {row.last, -loss};
        s.dispersive = true;
        s.mu = {1.0, 0.0};
        ch.Measure(s);
        ch.line.options.model = HT_LOW_LOSS;
        const velloran::engine::Material m = Ht(ch.line, s.thickness, s.fc, s.points);
        const CData &eps = m.permittivity, &mu = m.permeability;
        for (int i = 0; i < s.points; ++i) {
            const cd want = Stored(s.EpsAt(ch.line.sweep.frequencyList[i]));
            EXPECT_NEAR(eps[i].re, want.real(), 1e-6) << i;
            EXPECT_NEAR(eps[i].im, want.imag(), 1e-6) << i;
            EXPECT_EQ(mu[i].re, 1.0);
            EXPECT_EQ(mu[i].im, 0.0);
            if (loss == 0.0) {
                EXPECT_EQ(eps[i].im, 0.0);
                // EXPECT_EQ takes -0.0 and 0.0 as equal, so the sign needs its own check. Negating
                // a zero loss for storage could otherwise leave "-0" in the results.
                EXPECT_FALSE(std::signbit(eps[i].im)) << "a loss of -0 at point " << i;
            }
        }
        ASSERT_EQ(report.Texts().size(), 1u);
        // The model fits a straight line, two nodes, and reports it as order 1.
        EXPECT_NE(report.Texts()[0].find("Polynomial Order : 1\n"), std::string::npos);
        EXPECT_EQ(report.Texts()[0].find("reflection"), std::string::npos);
        // Unlike the polynomial fit, this one opens no progress window.
        EXPECT_EQ(ch.ops.WindowCount(), 0);
    }
}

TEST(HtModel, NodeRuleKeepsTheLineAtOrAboveOneAndNeverRising) {
    struct Row {
        CComplex in[2];
        CComplex out[2];
    };
    // Row one lifts 0.5 and 0.2 to 1, which leaves no fall and so no loss. Row two pulls the
    // rising end from 3 down to 2, again flat. Row three falls by 1 and gets 0.2206 * 1 as loss at
    // both nodes, negative in the kernel's sign. The imaginary parts passed in are replaced.
    const Row rows[] = {
        {{{0.5, 3.0}, {0.2, 1.0}}, {{1.0, 0.0}, {1.0, 0.0}}},
        {{{2.0, 0.0}, {3.0, 0.0}}, {{2.0, 0.0}, {2.0, 0.0}}},
        {{{3.0, 0.0}, {2.0, 0.0}}, {{3.0, -0.2206}, {2.0, -0.2206}}},
    };
    for (const Row& r : rows) {
        CComplex nodes[2] = {r.in[0], r.in[1]};
        velloran::engine::ApplyHtNodeRule(nodes, 2);
        for (int j = 0; j < 2; ++j) {
            EXPECT_DOUBLE_EQ(nodes[j].re, r.out[j].re);
            EXPECT_NEAR(nodes[j].im, r.out[j].im, 1e-15);
        }
    }
}

TEST(HtModel, OnePointSweepIsMarkedUnsolved) {
    Channel ch;
    ReportCapture report(ch);
    Scene s = Sample(COAX, 2);
    ch.Measure(s);
    // The scene has two points but the model is told of one, too few for a line. It must return
    // the unsolved mark 9999 in eps and mu and show no report, since nothing was fitted.
    const velloran::engine::Material m = Ht(ch.line, s.thickness, s.fc, 1);
    const CData &eps = m.permittivity, &mu = m.permeability;
    ASSERT_EQ(eps.GetSize(), 1);
    EXPECT_EQ(eps[0].re, 9999.0);
    EXPECT_EQ(eps[0].im, 9999.0);
    EXPECT_EQ(mu[0].re, 9999.0);
    EXPECT_TRUE(report.Texts().empty());
}

} // namespace

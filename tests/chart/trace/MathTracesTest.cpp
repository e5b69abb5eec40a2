// Trace-math traces: equations shown in a plot format, statistics over traces, channels.
#include "chart/math/MathArithmetic.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/TraceStatistics.h"
#include "tests/chart/trace/TraceFixture.h"

#include <cmath>
#include <gtest/gtest.h>

namespace {

// Supplies a registry, a store of definitions and makers of traces over them. Traces are locals of
// the test bodies, so they are gone before these members are destroyed and can still release their
// containers and definitions.
class MathTraces : public ::testing::Test {
protected:
    CDataContainerMgr registry;
    CTraceMathMgr maths{&registry};
    // Read by Network and Material at the moment of the call. A test that changes it between two
    // calls gets traces with different frequencies, and the earlier trace keeps its own.
    std::vector<double> freq{1e9, 2e9, 3e9};

    std::unique_ptr<CNewTrace> Network(const std::vector<Cplx>& s, int channel = 1) {
        return MakeDataTrace(MakeContainer(registry, 21, freq, s, channel), 9);
    }
    std::unique_ptr<CNewTrace> Material(const std::vector<Cplx>& e) {
        return MakeDataTrace(MakeMaterial(registry, freq, e, e), 1);
    }
    // The kind, type and definition are set before the plot format, because setting the format is
    // the step after which the tests read computed values.
    std::unique_ptr<CNewTrace> MathTrace(CTraceMathInfo* info, int kind, int format) {
        auto t = std::make_unique<CNewTrace>();
        t->SetName("Eq");
        t->SetDataKind(kind);
        t->SetType(CNewTrace::kTypeMath);
        t->SetTraceMathInfo(info);
        t->SetPlotFormat(format);
        return t;
    }
    // The operands are bound to the traces' containers, not to the traces. The definition starts
    // with a reference count of zero, and a trace made by MathTrace adds the first reference.
    // Operation 1 adds, 2 subtracts and 4 divides.
    CTraceMathInfo* Equation(int op, CNewTrace& left, CNewTrace& right) {
        CTraceMathInfo* info = maths.Create();
        info->SetOperation(op);
        info->GetLeftOperand().SetType(CMathOperand::kDataTrace);
        info->GetLeftOperand().BindContainer(left.GetDataContainer());
        info->GetRightOperand().SetType(CMathOperand::kDataTrace);
        info->GetRightOperand().BindContainer(right.GetDataContainer());
        return info;
    }
};

TEST_F(MathTraces, NetworkQuotientIsTheDecibelValueOfTheComplexQuotient) {
    const std::vector<Cplx> a{{0.5, 0.5}, {0.2, -0.1}, {0.3, 0.0}};
    const std::vector<Cplx> b{{0.25, 0.0}, {0.0, 0.5}, {0.0, 0.0}};
    auto tr1 = Network(a);
    auto tr2 = Network(b);
    auto eq = MathTrace(Equation(4, *tr1, *tr2), 2, 9);
    ASSERT_EQ(eq->GetYValues().size(), 3u);
    // The complex division comes first and the decibels after it: (0.5 + j0.5) / 0.25 = 2 + j2,
    // whose magnitude 2.83 is 9.03 dB.
    EXPECT_NEAR(eq->GetYValues()[0], 20 * std::log10(std::abs(a[0] / b[0])), 1e-12);
    EXPECT_NEAR(eq->GetYValues()[1], 20 * std::log10(std::abs(a[1] / b[1])), 1e-12);
    // |b| = 0: 1000000 + j1000000.
    EXPECT_NEAR(eq->GetYValues()[2], 20 * std::log10(std::abs(Cplx(1e6, 1e6))), 1e-9);
    EXPECT_EQ(eq->GetLabelText(), "Tr -1  Eq");
    EXPECT_EQ(eq->GetChannel(), 1);
    // The same definition is evaluated again for the new format. The second quotient is (0.2 -
    // j0.1) / j0.5 = -0.2 - j0.4, an angle of about -116.6 degrees.
    eq->SetPlotFormat(11);
    EXPECT_NEAR(eq->GetYValues()[1], std::arg(a[1] / b[1]) * 180 / M_PI, 1e-12);
}

TEST_F(MathTraces, MaterialSumUsesRealArithmeticInTheFormat) {
    auto e1 = Material({{3, -1}, {4, -2}, {5, 0}});
    auto e2 = Material({{1, -0.5}, {0, 0}, {2, 1}});
    auto eq = MathTrace(Equation(4, *e1, *e2), 1, 2); // e'' / e''
    // Format 2 shows the negated imaginary part, so the first point is 1 / 0.5 = 2. The second is
    // 2 / 0, for which real division gives 1000000 with no imaginary part, unlike the complex
    // case.
    EXPECT_DOUBLE_EQ(eq->GetYValues()[0], 2.0);
    EXPECT_DOUBLE_EQ(eq->GetYValues()[1], 1000000.0);
    EXPECT_DOUBLE_EQ(eq->GetYValues()[2], 0.0);
    EXPECT_EQ(eq->GetXValues(), freq);
    eq->SetPlotFormat(4); // Cole-Cole: x values combine too
    // The x values are the real parts here, and the quotient applies to them as well: 3 / 1 = 3.
    EXPECT_DOUBLE_EQ(eq->GetXValues()[0], 3.0);
}

TEST_F(MathTraces, AnInvalidEquationMarksTheLabel) {
    auto tr1 = Network({{1, 0}, {1, 0}, {1, 0}});
    // Only the last point moves, from 3 to 3.1 GHz, which is enough to make the whole equation
    // invalid.
    freq = {1e9, 2e9, 3.1e9};
    auto tr2 = Network({{1, 0}, {1, 0}, {1, 0}});
    auto eq = MathTrace(Equation(1, *tr1, *tr2), 2, 9);
    EXPECT_FALSE(eq->GetTraceMathInfo()->IsValid());
    EXPECT_EQ(eq->GetLabelText(), "Tr -1  Eq ?");
    EXPECT_EQ(GetTraceMathError(), "The two traces do not have same frequency settings!");
}

TEST_F(MathTraces, ReleasingTheLastTraceRemovesTheDefinitionAndFreesItsSlot) {
    auto tr1 = Network({{1, 0}, {1, 0}, {1, 0}});
    auto tr2 = Network({{1, 0}, {1, 0}, {1, 0}});
    CTraceMathInfo* info = Equation(3, *tr1, *tr2);
    EXPECT_EQ(info->GetId(), 0);
    EXPECT_EQ(tr1->GetDataContainer()->refCount, 3); // test, trace, operand
    auto eq = MathTrace(info, 2, 9);
    EXPECT_EQ(info->GetRefCount(), 1);
    // The only reference goes with the trace, and the definition with it. Its operands let go of
    // their containers, which brings the count from 3 to 2. The pointer info must not be used
    // after this.
    eq.reset();
    EXPECT_EQ(maths.Get(0), nullptr);
    EXPECT_EQ(tr1->GetDataContainer()->refCount, 2);
    EXPECT_EQ(maths.Create()->GetId(), 0); // the slot is reused
}

TEST_F(MathTraces, StatisticsOverThreeTraces) {
    auto t1 = Network({{1, 0}, {0.1, 0}, {1, 0}});
    auto t2 = Network({{2, 0}, {0.1, 0}, {1, 0}});
    auto t3 = Network({{3, 0}, {0.1, 0}, {1, 0}});
    const std::vector<CNewTrace*> traces{t1.get(), t2.get(), t3.get()};
    struct Case {
        int op;
        double y0;
    };
    // At the first point the values are 1, 2, 3: mean 2, band sqrt(1 + 0 + 1) = sqrt(2).
    for (const Case& k :
         {Case{7, 2.0}, Case{5, 2.0 + std::sqrt(2.0)}, Case{6, 2.0 - std::sqrt(2.0)}}) {
        SCOPED_TRACE(k.op);
        CTraceMathInfo* info = maths.Create();
        info->SetOperation(k.op);
        std::vector<double> f, x, y;
        ASSERT_TRUE(ComputeStatistics(*info, 17, traces, f, x, y));
        // The squared deviations are summed without dividing by the number of traces; a sample
        // standard deviation of 1, 2, 3 would be 1, not sqrt(2). At the second point all traces
        // agree, so the band has no width and all three operations give 0.1.
        EXPECT_DOUBLE_EQ(y[0], k.y0);
        EXPECT_DOUBLE_EQ(y[1], 0.1);
        EXPECT_EQ(x, freq);
        EXPECT_EQ(f, freq);
        EXPECT_EQ(info->GetStatisticsTraces(), traces);
        // No trace holds this definition, so its count is still zero. Taking and releasing one
        // reference lets go of it the way a last trace does.
        info->AddRef();
        info->Release();
    }
}

TEST_F(MathTraces, StatisticsOfOneTraceIsTheTraceItself) {
    auto t1 = Network({{0.5, 0.5}, {0.1, -0.2}, {1, 0}});
    // With one trace the deviation is zero, so the mean and both edges of the band coincide.
    for (int op : {5, 6, 7}) {
        CTraceMathInfo* info = maths.Create();
        info->SetOperation(op);
        std::vector<double> f, x, y;
        ASSERT_TRUE(ComputeStatistics(*info, 13, {t1.get()}, f, x, y));
        // The trace was still in format 9 during the computation, which worked in the requested
        // format 13. It is switched only now, to give the lists to compare with.
        t1->SetPlotFormat(13);
        EXPECT_EQ(x, t1->GetXValues());
        EXPECT_EQ(y, t1->GetYValues());
        // The definition never had a reference, so it is taken out of the store and deleted by
        // hand. Remove comes first because it needs the id from the living object.
        maths.Remove(info->GetId());
        delete info;
    }
}

TEST_F(MathTraces, StatisticsChecks) {
    auto net = Network({{1, 0}, {1, 0}, {1, 0}});
    auto mat = Material({{1, 0}, {1, 0}, {1, 0}});
    CTraceMathInfo* info = maths.Create();
    info->SetOperation(7);
    std::vector<double> f, x, y;
    EXPECT_FALSE(ComputeStatistics(*info, 9, {}, f, x, y));
    EXPECT_EQ(GetTraceMathError(), "No valid trace !");
    EXPECT_FALSE(ComputeStatistics(*info, 9, {net.get(), mat.get()}, f, x, y));
    EXPECT_EQ(GetTraceMathError(), "The traces are not of the same type!");
    // Cleared so that the next failure can be seen to leave no message: a format of the wrong
    // family is refused silently, though the definition is still marked invalid.
    SetTraceMathError("");
    EXPECT_FALSE(ComputeStatistics(*info, 1, {net.get()}, f, x, y)); // family of e' is 1
    EXPECT_EQ(GetTraceMathError(), "");
    EXPECT_FALSE(info->IsValid());
    // Operation 3 combines two operands and is no statistic, so it fails even with a matching
    // trace and format.
    info->SetOperation(3);
    EXPECT_FALSE(ComputeStatistics(*info, 9, {net.get()}, f, x, y));
}

TEST_F(MathTraces, FrequencyCheckToleratesOnePartPerMillion) {
    freq.assign(201, 0.0);
    for (int i = 0; i < 201; ++i)
        freq[i] = 1e9 + 1e7 * i;
    std::vector<Cplx> s(201, {0.5, 0});
    auto a = Network(s);
    // At 1 GHz b is off by 100 Hz and c by 2000 Hz, on either side of the 1000 Hz that one part
    // per million allows. Dividing by 1 + 1e-7 below undoes the first shift, so c is measured from
    // a.
    for (double& v : freq)
        v *= 1 + 1e-7;
    auto b = Network(s);
    for (double& v : freq)
        v *= (1 + 2e-6) / (1 + 1e-7);
    auto c = Network(s);
    CTraceMathInfo* info = maths.Create();
    info->SetOperation(7);
    std::vector<double> f, x, y;
    EXPECT_TRUE(ComputeStatistics(*info, 9, {a.get(), b.get()}, f, x, y));
    EXPECT_FALSE(ComputeStatistics(*info, 9, {a.get(), c.get()}, f, x, y));
    EXPECT_EQ(GetTraceMathError(), "The two traces do not have same frequency settings!");
}

TEST_F(MathTraces, StatisticsTraceGetsItsValuesFromItsChart) {
    auto t1 = Network({{0.1, 0}, {0.2, 0}, {0.4, 0}}, 4);
    auto t2 = Network({{0.3, 0}, {0.2, 0}, {0.4, 0}}, 4);
    TestChart chart;
    chart.statisticsOver = {t1.get(), t2.get()};
    CTraceMathInfo* info = maths.Create();
    info->SetOperation(7);
    auto mean = MathTrace(info, 2, 0);
    // The chart has to be known before the format is set, since it supplies the traces to average:
    // (0.1 + 0.3) / 2 = 0.2.
    mean->SetPlot(&chart);
    mean->SetPlotFormat(17);
    ASSERT_EQ(mean->GetYValues().size(), 3u);
    EXPECT_DOUBLE_EQ(mean->GetYValues()[0], 0.2);
    EXPECT_EQ(mean->GetChannel(), 4); // the first operand trace's channel
    // Once both operand traces are forgotten there is none left to take a channel from, hence -1.
    info->ForgetStatisticsTrace(t1.get());
    info->ForgetStatisticsTrace(t2.get());
    EXPECT_EQ(mean->GetChannel(), -1);
}

TEST_F(MathTraces, ChannelFollowsNestedDefinitions) {
    auto tr1 = Network({{1, 0}, {1, 0}, {1, 0}}, 6);
    auto tr2 = Network({{1, 0}, {1, 0}, {1, 0}}, 2);
    CTraceMathInfo* inner = Equation(1, *tr1, *tr2);
    CTraceMathInfo* outer = maths.Create();
    outer->SetOperation(2);
    outer->GetLeftOperand().SetType(CMathOperand::kMath);
    outer->GetLeftOperand().BindMathInfo(inner);
    outer->GetRightOperand().SetType(CMathOperand::kDataTrace);
    outer->GetRightOperand().BindContainer(tr2->GetDataContainer());
    auto t = MathTrace(outer, 2, 17);
    // The channel is found through the left operand, then through the left operand of the inner
    // definition: 6 from tr1, although tr2 on channel 2 is bound directly.
    EXPECT_EQ(t->GetChannel(), 6);
    EXPECT_DOUBLE_EQ(t->GetYValues()[0], 1.0); // (1 + 1) - 1
}

TEST_F(MathTraces, ADefinitionThatReachesItselfFailsInsteadOfRecursing) {
    CTraceMathInfo* info = maths.Create();
    info->SetOperation(1);
    info->GetLeftOperand().SetType(CMathOperand::kMath);
    // Both operands point back at the definition itself, so evaluation and the search for a
    // channel have to notice the loop and give up with false and -1.
    info->GetLeftOperand().BindMathInfo(info);
    info->GetRightOperand().SetType(CMathOperand::kMath);
    info->GetRightOperand().BindMathInfo(info);
    std::vector<double> f, x, y;
    EXPECT_FALSE(info->Evaluate(9, f, x, y));
    EXPECT_FALSE(info->EvaluateComplex(f, x, y));
    auto t = MathTrace(info, 2, 9);
    EXPECT_EQ(t->GetChannel(), -1);
    t.reset();
    maths.RemoveAll(); // a loop keeps its own count up; the registry deletes it
}

} // namespace

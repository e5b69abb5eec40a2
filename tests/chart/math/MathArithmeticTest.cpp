// Arithmetic, the frequency check, operand binding with reference counts, and the registry.
#include "chart/math/MathArithmetic.h"

#include "chart/math/MathOperand.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"

#include <complex>
#include <gtest/gtest.h>

namespace {

// Checks trace math from the bottom up: arithmetic on lists and complex values, the comparison of
// frequency lists, operands bound to data containers or other definitions, evaluation, and the
// registry's slots. The Operands fixture supplies a container registry and a math registry built
// on it. A test sets an operand's type first and binds it afterwards, because binding is refused
// for the wrong type. Reference counts decide lifetimes: a definition that loses its last
// reference leaves its slot empty.
TEST(MathArithmetic, RealOperationsAndDivisionByZero) {
    const std::vector<double> a{6, -2, 0, 5}, b{3, 4, 0, 0};
    struct Case {
        int op;
        std::vector<double> r;
    };
    // Operations 1 to 4 add, subtract, multiply and divide; 9 is unknown and gives zeros. Dividing
    // by zero gives 1e6 whatever the dividend: 0 / 0 and 5 / 0 both do.
    for (const Case& k : {Case{1, {9, 2, 0, 5}}, Case{2, {3, -6, 0, 5}}, Case{3, {18, -8, 0, 0}},
                          Case{4, {2, -0.5, 1e6, 1e6}}, Case{9, {0, 0, 0, 0}}}) {
        std::vector<double> r;
        RealArithmetic(k.op, a, b, r);
        EXPECT_EQ(r, k.r) << k.op;
    }
}

TEST(MathArithmetic, ComplexOperationsAndDivisionByZero) {
    const std::complex<double> p(1.5, -2), q(0.5, 4);
    const CComplex a(p.real(), p.imag()), b(q.real(), q.imag());
    // std::complex supplies independent results, ordered so that operation op is at index op - 1.
    const std::complex<double> expected[] = {p + q, p - q, p * q, p / q};
    for (int op = 1; op <= 4; ++op) {
        const CComplex r = ComplexArithmetic(op, a, b);
        EXPECT_NEAR(r.re, expected[op - 1].real(), 1e-14) << op;
        EXPECT_NEAR(r.im, expected[op - 1].imag(), 1e-14) << op;
    }
    const CComplex z = ComplexArithmetic(4, a, CComplex(0, 0));
    EXPECT_EQ(z.re, 1e6);
    EXPECT_EQ(z.im, 1e6);
}

TEST(MathArithmetic, FrequencyCheckAllowsOnePartPerMillion) {
    // The error text is shared state that outlives a call, so it is cleared before the check that
    // success leaves it empty.
    SetTraceMathError("");
    const std::vector<double> a{1e9, 2e9};
    // The tolerance grows with the frequency: 1000 Hz at 1 GHz and 2000 Hz at 2 GHz. So 999 and
    // 1999 Hz pass, and 1001 Hz at 1 GHz fails below.
    EXPECT_TRUE(CheckFrequencies(a, {1e9 + 999, 2e9 - 1999}));
    EXPECT_EQ(GetTraceMathError(), "");
    EXPECT_FALSE(CheckFrequencies(a, {1e9 + 1001, 2e9}));
    EXPECT_EQ(GetTraceMathError(), "The two traces do not have same frequency settings!");
    // Lists of different length do not match, while two empty ones do.
    EXPECT_FALSE(CheckFrequencies(a, {1e9}));
    EXPECT_TRUE(CheckFrequencies({}, {}));
}

class Operands : public ::testing::Test {
protected:
    // Must be declared before maths, which is given its address.
    CDataContainerMgr registry;
    CTraceMathMgr maths{&registry};

    CDataContainer* Network(std::vector<std::complex<double>> s) {
        CDataContainer* c = registry.Create();
        c->type = 21;
        std::vector<double> f;
        std::vector<CComplex> z;
        for (std::size_t i = 0; i < s.size(); ++i) {
            // Points lie at 1, 2, ... GHz, so networks of equal length pass the frequency check.
            f.push_back(1e9 * static_cast<double>(i + 1));
            z.emplace_back(s[i].real(), s[i].imag());
        }
        c->SetFrequencies(f);
        c->SetData(21, z);
        c->valid = true;
        // The test's own reference: counts start at 1, and an operand letting go does not bring
        // them to 0.
        c->AddRef();
        return c;
    }
};

TEST_F(Operands, BindingTakesAndReleasesReferences) {
    CDataContainer* a = Network({{1, 0}});
    CDataContainer* b = Network({{2, 0}});
    {
        CMathOperand op;
        op.SetType(CMathOperand::kDataTrace);
        EXPECT_TRUE(op.BindContainer(a));
        EXPECT_EQ(a->refCount, 2);
        EXPECT_EQ(op.GetContainerId(), a->registryId);
        // Binding another container releases the previous one, so a falls back to 1.
        EXPECT_TRUE(op.BindContainer(b));
        EXPECT_EQ(a->refCount, 1);
        EXPECT_EQ(b->refCount, 2);
        EXPECT_TRUE(op.BindContainer(b)); // again: the count stays
        EXPECT_EQ(b->refCount, 2);
        // The definition created here takes slot 0 and is fetched again with maths.Get(0) below.
        EXPECT_FALSE(op.BindMathInfo(maths.Create())); // not a math operand
        EXPECT_EQ(op.GetTraceMathInfo(), nullptr);
    }
    // The operand released b when its scope ended.
    EXPECT_EQ(b->refCount, 1);
    CMathOperand math;
    math.SetType(CMathOperand::kMath);
    EXPECT_FALSE(math.BindContainer(a));
    CTraceMathInfo* info = maths.Get(0);
    EXPECT_TRUE(math.BindMathInfo(info));
    EXPECT_EQ(info->GetRefCount(), 1);
    EXPECT_EQ(math.GetMathId(), 0);
    EXPECT_EQ(math.GetDataContainer(), nullptr);
    EXPECT_TRUE(math.BindMathInfo(nullptr)); // the last reference goes: the slot empties
    EXPECT_EQ(maths.Get(0), nullptr);
}

TEST_F(Operands, EvaluateInAPlotFormatAndComplex) {
    CTraceMathInfo* info = maths.Create();
    info->SetOperation(CTraceMathInfo::kMultiply);
    info->GetLeftOperand().SetType(CMathOperand::kDataTrace);
    info->GetLeftOperand().BindContainer(Network({{0.5, 0.5}, {2, 0}}));
    info->GetRightOperand().SetType(CMathOperand::kMemory);
    info->GetRightOperand().BindContainer(Network({{0.5, -0.5}, {0, 3}}));
    std::vector<double> f, x, y;
    ASSERT_TRUE(info->Evaluate(17, f, x, y)); // real parts multiplied
    EXPECT_EQ(y, (std::vector<double>{0.25, 0}));
    EXPECT_EQ(x, f);
    // The two lists are multiplied separately: 0.5 * 0.5 for x and 0.5 * -0.5 for y. This is not
    // the complex product, which EvaluateComplex gives below.
    ASSERT_TRUE(info->Evaluate(13, f, x, y)); // Polar: both lists combine
    EXPECT_EQ(x, (std::vector<double>{0.25, 0}));
    EXPECT_EQ(y, (std::vector<double>{-0.25, 0}));
    EXPECT_FALSE(info->Evaluate(0, f, x, y)); // no format reads e', which S-parameters lack
    ASSERT_TRUE(info->EvaluateComplex(f, x, y));
    // (0.5 + j0.5)(0.5 - j0.5) = 0.5; 2 * j3 = j6.
    EXPECT_DOUBLE_EQ(x[0], 0.5);
    EXPECT_DOUBLE_EQ(y[0], 0.0);
    EXPECT_DOUBLE_EQ(x[1], 0.0);
    EXPECT_DOUBLE_EQ(y[1], 6.0);
    EXPECT_FALSE(info->Evaluate(1, f, x, y)); // network data have no "e'"
    // The failed Evaluate also withdraws the valid state.
    EXPECT_FALSE(info->IsValid());
    info->AddRef();
    // A new definition has count 0, so this pair takes it to 1 and back, which removes it.
    info->Release();
}

TEST_F(Operands, FormatsOutsideOneToEighteenGiveEmptyValidOutputs) {
    CDataContainer* m = registry.Create();
    m->type = 8;
    m->SetFrequencies(std::vector<double>{1e9});
    const std::vector<CComplex> e{{3, -1}};
    m->SetData(CDataContainer::kPermittivityKey, e);
    m->valid = true;
    m->AddRef();
    CTraceMathInfo* info = maths.Create();
    info->SetOperation(CTraceMathInfo::kAdd);
    info->GetLeftOperand().SetType(CMathOperand::kDataTrace);
    info->GetLeftOperand().BindContainer(m);
    info->GetRightOperand().SetType(CMathOperand::kDataTrace);
    info->GetRightOperand().BindContainer(m);
    // Filled beforehand, so that the empty results prove x and y were cleared.
    std::vector<double> f, x{1}, y{1};
    ASSERT_TRUE(info->Evaluate(0, f, x, y));
    EXPECT_TRUE(x.empty());
    EXPECT_TRUE(y.empty());
    EXPECT_EQ(f, (std::vector<double>{1e9}));
    EXPECT_TRUE(info->IsValid());
    // Format 2 reads the second part of the data: -1 + -1 = -2.
    ASSERT_TRUE(info->Evaluate(2, f, x, y));
    EXPECT_EQ(y, (std::vector<double>{-2}));
}

TEST_F(Operands, RegistryReusesEmptySlots) {
    CTraceMathInfo* a = maths.Create();
    CTraceMathInfo* b = maths.Create();
    CTraceMathInfo* c = maths.Create();
    EXPECT_EQ(b->GetId(), 1);
    // Remove hands the definition to the caller and clears its owner, so the caller deletes it.
    EXPECT_EQ(maths.Remove(1), b);
    EXPECT_EQ(b->GetOwner(), nullptr);
    delete b;
    // The gap at slot 1 is filled before a slot is added at the end.
    EXPECT_EQ(maths.Create()->GetId(), 1);
    EXPECT_EQ(maths.Get(5), nullptr);
    EXPECT_EQ(maths.Get(-1), nullptr);
    EXPECT_EQ(maths.Remove(7), nullptr);
    a->AddRef();
    a->Release();
    EXPECT_EQ(maths.Get(0), nullptr);
    EXPECT_EQ(maths.Create()->GetId(), 0);
    EXPECT_EQ(c->GetOwner(), &maths);
    maths.RemoveAll();
    EXPECT_EQ(maths.GetSize(), 0);
}

} // namespace

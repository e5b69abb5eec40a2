#include "engine/models/TwoPortKernels.h"

#include "engine/models/ComplexOps.h"

namespace velloran::engine {
using namespace complex_ops;

void CascadeTwoPorts(CComplex a11, CComplex a21, CComplex a12, CComplex a22, CComplex b11,
                     CComplex b21, CComplex b12, CComplex b22, CComplex& s11, CComplex& s21,
                     CComplex& s12, CComplex& s22) {
    const CComplex d = 1.0 - Mul(a22, b11);
    const CComplex r11 = Add(a11, Div(Mul(Mul(a21, a12), b11), d));
    const CComplex r21 = Div(Mul(a21, b21), d);
    const CComplex r12 = Div(Mul(a12, b12), d);
    const CComplex r22 = Add(b22, Div(Mul(Mul(b21, b12), a22), d));
    s11 = r11;
    s21 = r21;
    s12 = r12;
    s22 = r22;
}

void InvertTwoPort(CComplex a11, CComplex a21, CComplex a12, CComplex a22, CComplex& b11,
                   CComplex& b21, CComplex& b12, CComplex& b22) {
    const CComplex delta = Sub(Mul(a11, a22), Mul(a21, a12));
    const CComplex r11 = Div(a11, delta);
    const CComplex rest = 1.0 - Mul(a22, r11);
    const CComplex r21 = Div(rest, a21);
    const CComplex r12 = Div(rest, a12);
    const CComplex r22 = Div(Mul(Mul(r21, r12), a22), Sub(Mul(a22, r11), Make(1.0, 0.0)));
    b11 = r11;
    b21 = r21;
    b12 = r12;
    b22 = r22;
}

void SymmetricSToAbcd(CComplex s11, CComplex s21, CComplex s12, CComplex /*s22*/, CComplex& a,
                      CComplex& b, CComplex& c, CComplex& dOut) {
    const CComplex one = Make(1.0, 0.0);
    const CComplex qr = Mul(s21, s12);
    const CComplex twoR = s12 * 2.0;
    const CComplex plus = Add(one, s11);
    const CComplex minus = Sub(one, s11);
    const CComplex ad = Div(Add(Mul(plus, minus), qr), twoR);
    const CComplex bv = Div(Sub(Mul(plus, plus), qr), twoR);
    const CComplex cv = Div(Sub(Mul(minus, minus), qr), twoR);
    a = ad;
    b = bv;
    c = cv;
    dOut = ad;
}

} // namespace velloran::engine

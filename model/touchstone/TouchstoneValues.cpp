/*
 * Converts complex values to and from pairs of magnitude or dB and degrees, carried in a CComplex
 * in that order, and cuts text into trimmed pieces.
 */
#include "model/touchstone/TouchstoneValues.h"

#include "platform/text/Strings.h"

#include <cmath>

CComplex ComplexFromMagDeg(double magnitude, double degrees) {
    const double t = degrees * kTouchstoneDegToRad;
    return {magnitude * std::cos(t), magnitude * std::sin(t)};
}

CComplex ComplexFromDbDeg(double db, double degrees) {
    return ComplexFromMagDeg(std::pow(10.0, db / 20.0), degrees);
}

CComplex ComplexToMagDeg(const CComplex& z) {
    return {z.Magnitude(), std::atan2(z.im, z.re) * kTouchstoneRadToDeg};
}

CComplex ComplexToDbDeg(const CComplex& z) {
    double m = z.Magnitude();
    // log10(0) would be minus infinity. Smaller non-zero magnitudes are kept as they are, so 1e-8
    // still gives -160.
    if (m == 0.0)
        m = 1e-6;
    return {20.0 * std::log10(m), std::atan2(z.im, z.re) * kTouchstoneRadToDeg};
}

void SplitString(const std::string& text, const std::string& delimiter,
                 std::vector<std::string>& out) {
    // Neither text nor delimiter may be an element of out, since the elements are destroyed here
    // before the text is read.
    out.clear();
    auto keep = [&](std::string_view piece) {
        piece = velloran::text::Trim(piece);
        if (!piece.empty())
            out.emplace_back(piece);
    };
    // find matches an empty delimiter at start without ever advancing, so the loop below would not
    // end.
    if (delimiter.empty()) {
        keep(text);
        return;
    }
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(delimiter, start);
        if (at == std::string::npos) {
            keep(std::string_view(text).substr(start));
            return;
        }
        keep(std::string_view(text).substr(start, at - start));
        start = at + delimiter.size();
    }
}

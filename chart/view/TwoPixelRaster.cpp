#include "chart/view/TwoPixelRaster.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cstdlib>

std::optional<CTwoPixelRaster> CTwoPixelRaster::For(QPainter& p, const QColor& colour) {
    // An opaque colour is the same 32-bit word in each format the pixels come in.
    if (colour.alpha() != 255 || p.opacity() != 1.0 || p.testRenderHint(QPainter::Antialiasing) ||
        (p.compositionMode() != QPainter::CompositionMode_SourceOver &&
         p.compositionMode() != QPainter::CompositionMode_Source))
        return std::nullopt;
    const std::optional<PainterPixels> pixels = PainterPixels::Of(p);
    if (!pixels)
        return std::nullopt;
    CTwoPixelRaster r;
    r.pixels = *pixels;
    r.rgb = colour.rgba();
    return r;
}

void CTwoPixelRaster::Put(long long x, long long y) const {
    const QRect& clip = pixels.clip;
    if (x < clip.left() || x > clip.right() || y < clip.top() || y > clip.bottom())
        return;
    pixels.Row(y)[x] = rgb;
}

bool CTwoPixelRaster::DrawPolyline(const std::vector<DevicePoint>& points) const {
    // Within this bound the products of the stepping below stay far inside 64 bits.
    constexpr int kFar = 1 << 24;
    for (const DevicePoint& d : points)
        if (d.x > kFar || d.x < -kFar || d.y > kFar || d.y < -kFar)
            return false;
    if (points.size() == 1)
        DrawSegment(points[0], points[0]);
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        DrawSegment(points[i], points[i + 1]);
    return true;
}

void CTwoPixelRaster::DrawSegment(DevicePoint a, DevicePoint b) const {
    const QRect& clip = pixels.clip;
    if (clip.isEmpty())
        return;
    // Image pixels, 64-bit: a point far off the grid stays exact.
    const long long ax = a.x + pixels.dx, ay = a.y + pixels.dy;
    const long long bx = b.x + pixels.dx, by = b.y + pixels.dy;
    const bool flat = std::llabs(bx - ax) >= std::llabs(by - ay);
    // Along the main axis u by one pixel a step, the other one v by the nearest pixel to the
    // exact line (halves forward), which meets both ends exactly.
    const long long u0 = flat ? ax : ay, u1 = flat ? bx : by;
    const long long v0 = flat ? ay : ax, v1 = flat ? by : bx;
    const long long du = std::llabs(u1 - u0), dv = std::llabs(v1 - v0);
    const int su = u1 >= u0 ? 1 : -1, sv = v1 >= v0 ? 1 : -1;
    // The steps whose main coordinate lies inside the clip.
    const long long lo = flat ? clip.left() : clip.top();
    const long long hi = flat ? clip.right() : clip.bottom();
    long long first = su > 0 ? lo - u0 : u0 - hi;
    long long last = su > 0 ? hi - u0 : u0 - lo;
    first = std::max(first, 0LL);
    last = std::min(last, du);
    if (first > last)
        return;
    // v(k) = v0 + sv * floor((2 k dv + du) / (2 du)), kept as a quotient and a remainder.
    const long long twoDu = 2 * std::max(du, 1LL), twoDv = 2 * dv;
    const long long n = 2 * first * dv + std::max(du, 1LL);
    long long q = n / twoDu, rest = n % twoDu;
    const int bu = flat ? 0 : -1, bv = flat ? -1 : 0; // the pixel beside
    // A segment inside the clip with its pixels beside, as most are, writes them unchecked.
    const bool inside = std::min(ax, bx) - 1 >= clip.left() && std::max(ax, bx) <= clip.right() &&
                        std::min(ay, by) - 1 >= clip.top() && std::max(ay, by) <= clip.bottom();
    auto steps = [&](auto put) {
        for (long long k = first; k <= last; ++k) {
            const long long u = u0 + su * k, v = v0 + sv * q;
            const long long x = flat ? u : v, y = flat ? v : u;
            put(x, y);
            put(x + bu, y + bv);
            rest += twoDv;
            if (rest >= twoDu) {
                rest -= twoDu;
                ++q;
            }
        }
    };
    if (inside)
        steps([this](long long x, long long y) { pixels.Row(y)[x] = rgb; });
    else
        steps([this](long long x, long long y) { Put(x, y); });
}

// The shortened polyline of a dense trace draws the same pixels as the full one with the
// chart's solid one-pixel pen.

#include "chart/view/geometry/ColumnDecimator.h"

#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QPainter>
#include <QPolygon>
#include <random>

namespace velloran::chart::test {
namespace {

QImage Draw(const std::vector<DevicePoint>& path) {
    QImage image(1366, 768, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setClipRect(QRect(150, 60, 1100, 650));
    QPen pen(QColor(128, 0, 0), 0);
    pen.setCosmetic(true);
    p.setPen(pen);
    QPolygon poly;
    for (const DevicePoint& d : path)
        poly.append(QPoint(d.x, d.y));
    p.drawPolyline(poly.constData(), static_cast<int>(poly.size()));
    return image;
}

std::vector<DevicePoint> Shortened(const std::vector<DevicePoint>& path) {
    CColumnDecimator d;
    for (const DevicePoint& p : path)
        d.Add(p);
    return d.Take();
}

int DifferentPixels(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

struct PathCase {
    const char* what;
    std::vector<DevicePoint> path;
};

std::vector<PathCase> Cases() {
    std::vector<PathCase> cases;
    std::mt19937 rng(7);
    // A 100,001-point sweep over 1,000 columns with ripple, as the benchmark draws it.
    {
        PathCase c{"dense sweep", {}};
        for (int i = 0; i <= 100000; ++i) {
            const double x = 200 + 1000.0 * i / 100000;
            const double y = 380 - 150 * std::sin(i * 0.0007) - 30 * std::sin(i * 0.9);
            c.path.push_back({static_cast<int>(std::lround(x)), static_cast<int>(std::lround(y))});
        }
        cases.push_back(std::move(c));
    }
    // Random walks: many points per column, steep jumps, ends beyond the clip and the image.
    for (int k = 0; k < 40; ++k) {
        PathCase c{"random walk", {}};
        std::uniform_int_distribution<int> step(-40, 40);
        std::uniform_int_distribution<int> stay(0, k % 3 == 0 ? 3 : 12);
        std::uniform_int_distribution<int> still(0, 4);
        int x = 100, y = 400;
        for (int i = 0; i < 20000; ++i) {
            if (stay(rng) == 0)
                x += 1;
            // Repeated points too: a flat stretch lands on one pixel several times.
            if (still(rng) != 0)
                y = std::clamp(y + step(rng), -200, 1000);
            c.path.push_back({x, y});
        }
        cases.push_back(std::move(c));
    }
    // A path that goes back to an earlier column.
    cases.push_back({"back and forth",
                     {{300, 300},
                      {300, 310},
                      {301, 290},
                      {300, 500},
                      {300, 200},
                      {305, 400},
                      {299, 100},
                      {299, 120}}});
    cases.push_back({"single column", {{400, 100}, {400, 500}, {400, 300}}});
    return cases;
}

TEST(ColumnDecimator, ShortenedPolylineDrawsTheSamePixels) {
    QtApp();
    for (const PathCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const std::vector<DevicePoint> shorter = Shortened(c.path);
        EXPECT_LE(shorter.size(), c.path.size());
        EXPECT_EQ(shorter.front(), c.path.front());
        EXPECT_EQ(shorter.back(), c.path.back());
        EXPECT_EQ(DifferentPixels(Draw(c.path), Draw(shorter)), 0);
    }
}

TEST(ColumnDecimator, KeepsAtMostSixPointsPerColumnRun) {
    CColumnDecimator d;
    for (int y : {50, 45, 70, 10, 90, 40, 60, 55})
        d.Add({7, y});
    d.Add({8, 5});
    EXPECT_EQ(d.Take(), (std::vector<DevicePoint>{
                            {7, 50}, {7, 45}, {7, 10}, {7, 90}, {7, 60}, {7, 55}, {8, 5}}));
    EXPECT_TRUE(d.Empty());
    for (int y : {50, 90, 10})
        d.Add({3, y});
    EXPECT_EQ(d.Take(), (std::vector<DevicePoint>{{3, 50}, {3, 90}, {3, 10}}));
}

} // namespace
} // namespace velloran::chart::test

#pragma once
// The Qt application of the chart view tests (made on first use, so that listing the tests
// needs no display), traces of known values, and a fixture that leaves the process-wide
// registries empty between tests.

#include "tests/chart/support/ChartRegistries.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace velloran::chart::test {

inline QApplication& QtApp() {
    static int argc = 1;
    static char name[] = "velloran-chart-view-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Colour distance, largest channel difference (JPEG and antialiased text move colours).
inline int ColourDistance(QRgb a, const QColor& b) {
    return std::max({std::abs(qRed(a) - b.red()), std::abs(qGreen(a) - b.green()),
                     std::abs(qBlue(a) - b.blue())});
}

class ChartRegistries : public HeadlessChartRegistries {
protected:
    void SetUp() override {
        QtApp();
        Clear();
    }
};

} // namespace velloran::chart::test

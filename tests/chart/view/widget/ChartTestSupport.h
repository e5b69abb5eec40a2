#pragma once
// The Qt application of the chart view tests (made on first use, so that listing the tests
// needs no display), traces of known values, and a fixture that leaves the process-wide
// registries empty between tests.

#include "chart/limit/LimitTestMgr.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainerMgr.h"
#include "model/containers/DataMemoryMgr.h"
#include "model/format/DisplayFormat.h"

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

// A trace without a source: its lists are the given ones (f is x), in a plot format, with
// its scale set to the given limits.
inline std::unique_ptr<CNewTrace> MakeTrace(int format, const std::vector<double>& x,
                                            const std::vector<double>& y, double xMin, double xMax,
                                            double yMin, double yMax) {
    auto t = std::make_unique<CNewTrace>();
    t->SetName("T");
    t->SetDataKind(format >= 9 ? CNewTrace::kKindNetwork : CNewTrace::kKindMaterial);
    t->SetPlotFormat(format);
    t->SetValues(x, x, y);
    CScale* s = t->GetDisplayFormat()->GetScale();
    s->xMin = xMin;
    s->xMax = xMax;
    s->yMin = yMin;
    s->yMax = yMax;
    t->SetShown(true);
    return t;
}

inline void SetScale(CNewTrace& t, double xMin, double xMax, double yMin, double yMax) {
    CScale* s = t.GetDisplayFormat()->GetScale();
    s->xMin = xMin;
    s->xMax = xMax;
    s->yMin = yMin;
    s->yMax = yMax;
}

inline std::vector<double> Linspace(double a, double b, int n) {
    std::vector<double> v(n);
    for (int i = 0; i < n; ++i)
        v[i] = n == 1 ? a : a + (b - a) * i / (n - 1);
    return v;
}

// Colour distance, largest channel difference (JPEG and antialiased text move colours).
inline int ColourDistance(QRgb a, const QColor& b) {
    return std::max({std::abs(qRed(a) - b.red()), std::abs(qGreen(a) - b.green()),
                     std::abs(qBlue(a) - b.blue())});
}

class ChartRegistries : public ::testing::Test {
protected:
    void SetUp() override {
        QtApp();
        Clear();
    }
    void TearDown() override { Clear(); }
    static void Clear() {
        GetCommandHistory().Clear();
        GetScreenTraceMgr()->RemoveAll();
        GetTraceMathMgr()->RemoveAll();
        GetDataMemoryMgr()->RemoveAll();
        GetActiveMeasMgr()->RemoveAll();
        GetDataContainerArray()->DeleteAll();
        *GetLimitTestMgr() = CLimitTestMgr();
    }
};

} // namespace velloran::chart::test

#pragma once
// Traces of known values and a fixture that leaves the process-wide registries empty between
// tests, without Qt: the chart document and its commands are tested headless with them.

#include "chart/limit/LimitTestMgr.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "model/command/CommandHistory.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainerMgr.h"
#include "model/containers/DataMemoryMgr.h"
#include "model/format/DisplayFormat.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace velloran::chart::test {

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

class HeadlessChartRegistries : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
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

#pragma once
// A probe document's window side with charts and nothing else.

#include "chart/document/ChartDocument.h"
#include "methods/probe/document/VovurDocHost.h"

namespace probetest {

class ChartsHost : public NoVovurDocHost {
public:
    CChartDocument* Charts() override { return &charts; }
    bool HasView() const override { return true; }
    void ResetView() override { charts.ResetView(); }
    CChartDocument charts;
};

} // namespace probetest

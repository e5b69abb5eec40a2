#pragma once
// The chart commands' answers of a window whose channels have no transmission-line model and
// whose traces carry no error bands: "NRW Discontinuity..." and "Show Errors" stay disabled.
// The window's host derives from NoLineModelHost<its base> and answers the rest.

#include "chart/viewmenu/ChartCommandHost.h"

namespace chartmenu {

template <class Host = IChartCommandHost> class NoLineModelHost : public Host {
public:
    using Host::Host;

    int ActiveChannelModel() override { return -1; }
    void ShowNrwDiscontinuity() override {}
    ShowErrorsFacts ShowErrorsFactsOf(CNewTrace* trace) override {
        ShowErrorsFacts facts;
        facts.hasTrace = trace != nullptr;
        return facts;
    }
    void ToggleShowErrors(CNewTrace&) override {}
};

} // namespace chartmenu

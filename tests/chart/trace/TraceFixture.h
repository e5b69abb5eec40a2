/*
 * Builds points a test can calculate with, binds a trace to them and records the events that trace
 * causes. MakeContainer or MakeMaterial fills a container inside a registry, and MakeDataTrace
 * ties a new trace to it. SetPlot with a TestChart then joins the trace to a dispatcher, on which
 * a CountingListener can be registered. The containers live in the registry, so it must outlive
 * the traces bound to them.
 */
#pragma once
// Containers with known points and a chart stand-in that gives traces a dispatcher, limit
// settings and statistics over a list of traces.

#include "chart/event/GuiEventDispatcher.h"
#include "chart/limit/LimitTestMgr.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/TraceChart.h"
#include "chart/trace/TraceStatistics.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"

#include <complex>
#include <memory>
#include <vector>

using Cplx = std::complex<double>;

// The container carries one reference of the test's own, so it lives as long as the
// registry whatever the traces do.
inline CDataContainer* MakeContainer(CDataContainerMgr& registry, int type,
                                     const std::vector<double>& f, const std::vector<Cplx>& s,
                                     int channel = 1) {
    CDataContainer* c = registry.Create();
    c->type = type;
    c->id = CMeasDataId(channel, 0);
    c->SetFrequencies(f);
    std::vector<CComplex> z;
    for (const Cplx& v : s)
        z.emplace_back(v.real(), v.imag());
    // The values sit under a key equal to the type number, so type 21 stores them under 21. A test
    // that replaces them later has to use the same key.
    c->SetData(static_cast<std::uint16_t>(type), z);
    c->valid = true;
    c->AddRef();
    return c;
}

// Two curves go under separate keys here, where MakeContainer has one under its type number. The
// caller gives e and u one value for each entry of f.
inline CDataContainer* MakeMaterial(CDataContainerMgr& registry, const std::vector<double>& f,
                                    const std::vector<Cplx>& e, const std::vector<Cplx>& u,
                                    int channel = 1) {
    CDataContainer* c = registry.Create();
    c->type = 8;
    c->id = CMeasDataId(channel, 0);
    c->SetFrequencies(f);
    std::vector<CComplex> ze, zu;
    for (const Cplx& v : e)
        ze.emplace_back(v.real(), v.imag());
    for (const Cplx& v : u)
        zu.emplace_back(v.real(), v.imag());
    c->SetData(CDataContainer::kPermittivityKey, ze);
    c->SetData(CDataContainer::kPermeabilityKey, zu);
    c->valid = true;
    c->AddRef();
    return c;
}

// Needs a non-null container, as the data kind comes from its type. The trace adds its own
// reference to the one from MakeContainer, which makes 2. The format is set last, with the points
// already bound.
inline std::unique_ptr<CNewTrace> MakeDataTrace(CDataContainer* c, int format) {
    auto t = std::make_unique<CNewTrace>();
    t->SetDataKind(GetDataTypeFamily(c->type));
    t->SetType(CNewTrace::kTypeData);
    t->SetDataContainer(c);
    t->SetPlotFormat(format);
    return t;
}

class TestChart : public ITraceChart {
public:
    CGuiEventDispatcher dispatcher;
    CLimitTestMgr limits;
    // Not owned. The test fills it before it asks for statistics.
    std::vector<CNewTrace*> statisticsOver;

    CGuiEventDispatcher* GetEventDispatcher() override { return &dispatcher; }
    CLimitTestMgr* GetLimitTestSettings() override { return &limits; }
    bool ComputeStatisticsValues(CNewTrace& trace, int format, std::vector<double>& f,
                                 std::vector<double>& x, std::vector<double>& y) override {
        return ComputeStatistics(*trace.GetTraceMathInfo(), format, statisticsOver, f, x, y);
    }
};

// Counts the events it hears, by name.
class CountingListener : public IGuiEventListener {
public:
    // Kept in order of arrival with repeats, so comparing the whole vector checks the number and
    // order of events too.
    std::vector<std::string> heard;
    void OnPlotActivated(std::int32_t, std::intptr_t) override { heard.push_back("PlotActivated"); }
    void OnScaleChanged(std::int32_t, std::intptr_t) override { heard.push_back("ScaleChanged"); }
    void OnPlotTraceInserted(std::int32_t, std::intptr_t) override {
        heard.push_back("TraceInserted");
    }
    void OnPlotTraceDeleted(std::int32_t, std::intptr_t) override {
        heard.push_back("TraceDeleted");
    }
    void OnTraceActivated(std::int32_t, std::intptr_t) override {
        heard.push_back("TraceActivated");
    }
    void OnTracePlotFormatChanged(std::int32_t, std::intptr_t) override {
        heard.push_back("FormatChanged");
    }
    void OnMarkerActivated(std::int32_t, std::intptr_t) override {
        heard.push_back("MarkerActivated");
    }
    void OnMarkerTurnedOn(std::int32_t, std::intptr_t) override { heard.push_back("MarkerOn"); }
    void OnMarkerTurnedOff(std::int32_t, std::intptr_t) override { heard.push_back("MarkerOff"); }
    void OnMarkerMoved(std::int32_t, std::intptr_t) override { heard.push_back("MarkerMoved"); }
    void OnMarkerMoving(std::int32_t, std::intptr_t) override { heard.push_back("MarkerMoving"); }
};

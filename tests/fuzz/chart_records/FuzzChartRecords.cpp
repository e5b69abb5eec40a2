// Feeds arbitrary bytes to the readers of the chart records of a setup file. The first byte
// picks the record; the rest is read as that record against a small fixed set of data
// containers (ids 0 to 3) and math definitions (ids 0 and 1). Whatever the input, a read
// either succeeds or throws CArchiveException; a loaded record stores the same bytes after
// a second load, and a loaded trace can be computed, scaled and read out.

#include "chart/limit/LimitTestMgr.h"
#include "chart/marker/Marker.h"
#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/plot/PlotModel.h"
#include "chart/plot/ScaleCouplingMgr.h"
#include "chart/results/MyTrace.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/trace/TraceAttribute.h"
#include "model/archive/Archive.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "model/data/FreqList.h"
#include "model/format/Format.h"
#include "model/format/Scale.h"

#include <cstdlib>
#include <functional>
#include <limits>

namespace {

// Built anew for each input, so a record that changes a container or definition cannot affect the
// next run. The containers are declared first because maths is constructed with their address and
// must be destroyed before them.
struct Fixture {
    CDataContainerMgr containers;
    CTraceMathMgr maths{&containers};

    Fixture() {
        containers.Create()->AddRef(); // id 0: an empty container
        const std::vector<double> f{1e9, 2e9, 3e9};
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // The last point has a NaN real part, so evaluation and scaling also meet a value that is
        // not a number.
        const std::vector<CComplex> s{{0.5, 0.1}, {1.0, 0.0}, {nan, 0.2}};
        // Creation order sets the ids that loaded records refer to: type 21 becomes id 1, type 8
        // id 2 and type 9 id 3. Reordering this list changes what existing inputs bind to.
        for (int type : {21, 8, 9}) {
            CDataContainer* c = containers.Create();
            c->type = type;
            c->id = CMeasDataId(type == 8 ? 2 : 1, 0);
            c->SetFrequencies(f);
            // Type 8 keeps its values under the two material keys; the others use their own type
            // number as the key, so 21 is stored under 21.
            if (type == 8) {
                c->SetData(CDataContainer::kPermittivityKey, s);
                c->SetData(CDataContainer::kPermeabilityKey, s);
            } else {
                c->SetData(static_cast<std::uint16_t>(type), s);
            }
            c->valid = true;
            c->AddRef();
        }
        // Id 0 divides container 1 by container 3; id 1 is a mean whose operands are left as
        // created, so unbound definitions are evaluated too.
        for (int op : {CTraceMathInfo::kDivide, CTraceMathInfo::kMean}) {
            CTraceMathInfo* info = maths.Create();
            info->SetOperation(op);
            info->AddRef();
            if (op == CTraceMathInfo::kDivide) {
                info->GetLeftOperand().SetType(CMathOperand::kDataTrace);
                info->GetLeftOperand().BindContainer(containers.GetAt(1));
                info->GetRightOperand().SetType(CMathOperand::kMemory);
                info->GetRightOperand().BindContainer(containers.GetAt(3));
            }
        }
    }
};

// Stores, loads into a fresh object, stores again: the two stored forms must agree.
template <class T>
void RoundTrip(T& loaded, const std::function<void(T&, CArchive&)>& serialize,
               const std::function<std::unique_ptr<T>()>& make) {
    // The same serialize callback both stores and loads, following the archive's direction, so one
    // function has to serve both.
    std::vector<std::uint8_t> first;
    {
        CArchive out(first);
        serialize(loaded, out);
        out.Flush();
    }
    // The caller supplies the fresh object because not every T can be default constructed here:
    // the math manager is given its containers.
    std::unique_ptr<T> again = make();
    {
        CArchive in(first.data(), first.size());
        serialize(*again, in);
        // A load that stops early would leave bytes that a following record in a setup file would
        // then misread.
        if (in.RemainingBytes() != 0u)
            std::abort();
    }
    std::vector<std::uint8_t> second;
    {
        CArchive out(second);
        serialize(*again, out);
        out.Flush();
    }
    // Comparing stored bytes needs no == on T and lets NaN values match.
    if (first != second)
        std::abort();
}

// For records whose Serialize takes only the archive. Input left over after the first load is
// accepted; only the stored form must be consumed whole.
template <class T> void Plain(const std::uint8_t* data, std::size_t size) {
    T object;
    CArchive in(data, size);
    object.Serialize(in);
    RoundTrip<T>(
        object, [](T& o, CArchive& ar) { o.Serialize(ar); }, [] { return std::make_unique<T>(); });
}

// A loaded trace put through what a chart does with it.
void Exercise(CNewTrace& trace) {
    // Both managers are declared outside the inner scope because the chart holds their addresses
    // and must be destroyed first.
    CScreenTraceMgr screen;
    CScaleCouplingMgr coupling;
    {
        CPlotModel chart(&screen, &coupling);
        // The chart receives clones, so the original trace remains usable after the chart is gone.
        chart.InsertTrace(trace.Clone(), -1, true);
        chart.InsertTrace(trace.Clone(), 0, false);
        chart.Autoscale();
        chart.SetScaleCoupling(2);
        chart.SetDefaultScales();
        chart.SetScaleCoupling(0);
        chart.Autoscale();
    }
    trace.UpdateData();
    trace.Autoscale();
    trace.FitXScalesToFrequencyRange();
    double x = 0, y = 0;
    // For a trace on the fixture's data, 2.5e9 lies between the points at 2e9 and 3e9, and the
    // latter holds the NaN.
    trace.InterpolateAt(2.5e9, x, y);
    // 1e12 is far above the fixture's highest frequency, 3e9, so the marker is asked for outside
    // the data.
    trace.TurnMarkerOn(3, 1e12, true, true);
    // Marker 0 is turned off whether or not the loaded trace had it on.
    trace.TurnMarkerOff(0);
    trace.GetLabelText();
    trace.GetChannel();
    trace.Clone();
}

// Loads one trace against the fixture, takes the references its bindings need, checks the round
// trip and then exercises it. Container and math pointers may be null, so each is tested before
// use.
void LoadTrace(Fixture& fx, const std::uint8_t* data, std::size_t size) {
    CNewTrace trace;
    CArchive in(data, size);
    trace.Serialize(in, fx.containers, fx.maths);
    auto serialize = [&fx](CNewTrace& t, CArchive& ar) {
        t.Serialize(ar, fx.containers, fx.maths);
    };
    // Loading binds without a reference; the copies below each stand for one.
    auto hold = [](CNewTrace& t) {
        if (CDataContainer* c = t.GetDataContainer())
            c->AddRef();
        if (CTraceMathInfo* m = t.GetTraceMathInfo())
            m->AddRef();
    };
    hold(trace);
    RoundTrip<CNewTrace>(
        trace,
        [&](CNewTrace& t, CArchive& ar) {
            serialize(t, ar);
            // Only a load creates new bindings. Taking references while storing as well would
            // count the same trace twice.
            if (ar.IsLoading())
                hold(t);
        },
        [] { return std::make_unique<CNewTrace>(); });
    Exercise(trace);
}

void LoadRegistry(Fixture& fx, const std::uint8_t* data, std::size_t size) {
    CScreenTraceMgr registry;
    CArchive in(data, size);
    registry.Serialize(in, fx.containers, fx.maths);
    std::vector<std::uint8_t> stored;
    CArchive out(stored);
    // The stored bytes are not compared; this step checks that a registry can be written while its
    // loaded traces are still waiting to be taken.
    registry.Serialize(out, fx.containers, fx.maths);
    for (int id = 1; id < registry.GetIdTableSize(); ++id) {
        // Taking a trace moves its ownership here, and ids without one give null. The references
        // are added before t is destroyed at the end of this block.
        if (std::unique_ptr<CNewTrace> t = registry.TakeLoadedTrace(id)) {
            if (CDataContainer* c = t->GetDataContainer())
                c->AddRef();
            if (CTraceMathInfo* m = t->GetTraceMathInfo())
                m->AddRef();
            registry.Unregister(id);
        }
    }
}

void LoadMaths(Fixture& fx, const std::uint8_t* data, std::size_t size) {
    {
        CArchive in(data, size);
        // Loads into the manager that already holds the fixture's two definitions, not into an
        // empty one.
        fx.maths.Serialize(in);
    }
    std::vector<double> f, x, y;
    for (int id = 0; id < fx.maths.GetSize(); ++id) {
        // The id range can have gaps, for which Get returns null.
        if (CTraceMathInfo* info = fx.maths.Get(id)) {
            info->Evaluate(9, f, x, y);
            info->Evaluate(4, f, x, y);
            info->EvaluateComplex(f, x, y);
        }
    }
    RoundTrip<CTraceMathMgr>(
        fx.maths, [](CTraceMathMgr& m, CArchive& ar) { m.Serialize(ar); },
        [&fx] { return std::make_unique<CTraceMathMgr>(&fx.containers); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::uint8_t kind = data[0];
    ++data;
    --size;
    // Declared outside the try, so when a read throws, the records bound to the fixture are
    // unwound before it is destroyed.
    Fixture fx;
    try {
        // Kinds 0 to 10 have their own case and 11 is the palette: a first byte of 14 gives 2, a
        // scale, and 23 gives 11.
        switch (kind % 12) {
        case 0:
            LoadTrace(fx, data, size);
            break;
        case 1:
            LoadRegistry(fx, data, size);
            break;
        case 2:
            Plain<CScale>(data, size);
            break;
        case 3: {
            Plain<CLimitTestMgr>(data, size);
            // Plain keeps its object to itself, so the same bytes are loaded again to get limit
            // lines to test.
            CLimitTestMgr mgr;
            CArchive in(data, size);
            mgr.Serialize(in);
            LimitTestResult out;
            const std::vector<double> fx3{1e9, 2e9, 3e9};
            for (const auto& [key, lines] : mgr.GetLineMap())
                for (const LimitLine& line : lines)
                    mgr.RunTest(key, line.format, fx3, fx3, out);
            break;
        }
        case 4:
            Plain<CMarker>(data, size);
            break;
        case 5:
            LoadMaths(fx, data, size);
            break;
        case 6:
            Plain<CFormat>(data, size);
            break;
        case 7:
            Plain<CFreqList>(data, size);
            break;
        case 8:
            Plain<CMyTrace>(data, size);
            break;
        case 9:
            Plain<LimitLine>(data, size);
            break;
        case 10:
            Plain<CTraceAttribute>(data, size);
            break;
        default: {
            CTraceAttributeArray palette;
            // Loading starts from the full default palette, and the size must still be 16
            // afterwards, whatever the input says.
            CopyDefaultPalette(palette);
            CArchive in(data, size);
            SerializePalette(in, palette);
            if (palette.size() != 16u)
                std::abort();
            break;
        }
        }
    } catch (const CArchiveException&) {
    }
    return 0;
}

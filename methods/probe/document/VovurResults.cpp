// The probe channels' arrays in the data managers: the results and the raw sample reflection
// after each measurement, the standards, module states, refresh standard and error terms after
// each calibration step; and the undoable record of a measurement.

#include "chart/document/ChartDocument.h"
#include "chart/trace/NewTrace.h"
#include "chart/viewcmd/TraceCommands.h"
#include "methods/probe/document/ProbeContainers.h"
#include "methods/probe/document/VovurDoc.h"
#include "model/command/CommandHistory.h"
#include "model/command/Q7360RCommand.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <map>

namespace {

using vovur::ProbeArray;

// Complex values with a NaN part stored as -1000000, as the framework stores them.
std::vector<CComplex> Stored(const CData& data, int count) {
    // count must not exceed data's size, which both callers ensure. The two parts are tested
    // separately, so (NaN, 0.5) is stored as (-1000000, 0.5).
    std::vector<CComplex> values(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        CComplex v = data[i];
        if (std::isnan(v.re))
            v.re = -1000000.0;
        if (std::isnan(v.im))
            v.im = -1000000.0;
        values[static_cast<std::size_t>(i)] = v;
    }
    return values;
}

// Rewrites one container with a single array under key. The callers pass only arrays as long as
// m_nPoints, because the whole sweep is set as the frequency axis beside them.
void Fill(CDataContainer& c, const CProbe& probe, std::uint16_t key, const CData& data,
          std::int64_t time) {
    c.id.ports = CPortPair(probe.m_nPort, -1);
    c.timeStamp = time;
    c.ClearData(); // nothing of an earlier sweep stays beside the new arrays
    c.SetFrequencies(probe.m_freqs);
    c.SetData(key, Stored(data, data.GetSize()));
    c.valid = true;
}

// What one measurement writes: the results and the sample reflection.
struct Content {
    bool valid = false;
    std::int64_t timeStamp = 0;
    CPortPair ports;
    std::vector<double> frequencies;
    std::map<std::uint16_t, std::vector<CComplex>> arrays;
};
using Contents = std::map<std::pair<int, int>, Content>;

// Copies the two containers that StoreMeasurement may write: type 8 kind 0 and type 21
// kSampleKind. A container added to StoreMeasurement has to be added to this list as well, or undo
// will leave it as measured.
Contents Snapshot(int channel) {
    Contents contents;
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    for (const auto& [type, kind] : {std::pair{8, 0}, std::pair{21, vovur::kSampleKind}}) {
        const CDataContainer* c = mgr.GetContainer(type, CMeasDataId(channel, kind));
        Content& s = contents[{type, kind}];
        s.valid = c->valid;
        s.timeStamp = c->timeStamp;
        s.ports = c->id.ports;
        s.frequencies = c->GetFrequencies();
        // The arrays are copied by value, so clearing or refilling the container later does not
        // touch the snapshot.
        for (const auto& [key, array] : c->GetArrays())
            s.arrays[key] = *array;
    }
    return contents;
}

// Puts back both containers, including the valid flag: one that held nothing valid at the snapshot
// is marked so again.
void Restore(int channel, const Contents& contents) {
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    for (const auto& [set, s] : contents) {
        CDataContainer* c = mgr.GetContainer(set.first, CMeasDataId(channel, set.second));
        // Without the clearing, an array stored after the snapshot and missing from it would
        // survive the undo.
        c->ClearData();
        c->SetFrequencies(s.frequencies);
        for (const auto& [key, array] : s.arrays)
            c->SetData(key, array);
        c->valid = s.valid;
        c->timeStamp = s.timeStamp;
        c->id.ports = s.ports;
    }
}

// "Trigger Vovur": executing stores the channel's results; undo puts the earlier contents
// back, redo the new ones; the channel's traces redraw after each step.
class CProbeMeasCommand : public CQ7360RCommand {
public:
    // The document is held by reference and has to outlive the command.
    CProbeMeasCommand(const std::string& name, CVovurDoc& document, int channel)
        : doc_(document), channel_(channel) {
        SetName(name);
    }
    // Takes a snapshot on each side of the storing. Redo then replays the second one instead of
    // reading the probe again, whose arrays may have changed by that time, and the time stamp
    // stays that of the first execution.
    int DoExecute() override {
        before_ = Snapshot(channel_);
        doc_.StoreMeasurement(channel_, static_cast<std::int64_t>(std::time(nullptr)));
        after_ = Snapshot(channel_);
        doc_.Host().ChannelDataChanged(channel_);
        return 0;
    }
    int DoUndo() override {
        Restore(channel_, before_);
        doc_.Host().ChannelDataChanged(channel_);
        return 0;
    }
    int DoRedo() override {
        Restore(channel_, after_);
        doc_.Host().ChannelDataChanged(channel_);
        return 0;
    }

private:
    CVovurDoc& doc_;
    int channel_;
    // Both are filled by DoExecute. Before that they are empty maps, with which Restore does
    // nothing.
    Contents before_, after_;
};

} // namespace

namespace vovur {

// Each row ties a channel array to its container by the pair of type and kind. The three error
// terms share kind 24 and differ by type; the type 21 rows differ by kind. The type also serves as
// the array's key within the container. The table is built on the first call, so the returned
// reference stays good.
const std::vector<ProbeArray>& ProbeArrays() {
    static const std::vector<ProbeArray> rows = {
        {21, 17, "Standard 1 measurement", "Std1", &CProbe::m_std1Meas},
        {21, 18, "Standard 2 measurement", "Std2", &CProbe::m_std2Meas},
        {21, 19, "Standard 3 measurement", "Std3", &CProbe::m_std3Meas},
        {21, kSampleKind, "Vovur measured", "Vovur", &CProbe::m_sampleMeas},
        {21, 21, "Vexa load", "Vexa Load", &CProbe::m_moduleLoad},
        {21, 22, "Vexa open", "Vexa Open", &CProbe::m_moduleOpen},
        {21, 23, "Vexa short", "Vexa Short", &CProbe::m_moduleShort},
        {9, 24, "Directivity", "ED", &CProbe::m_ed},
        {13, 24, "Source match", "ES", &CProbe::m_es},
        {11, 24, "Reflection tracking", "ER", &CProbe::m_er},
        {21, 25, "Refresh standard", "Refresh std", &CProbe::m_refreshMeas},
    };
    return rows;
}

// Sets frequencies, permittivity and the valid flag only. Ports and time stamp are left to the
// caller, since the conversion of old charts uses this function too and supplies its own.
void CopySlotResults(const CMyTrace& slot, const CFreqList& frequencies,
                     CDataContainer& container) {
    // The shorter length counts, so that every stored value has its frequency: a sweep of 101
    // points with 51 results stores 51 of each.
    const int n = std::min(frequencies.GetSize(), slot.eArray.GetSize());
    // The probe has no permeability: an earlier sweep's placeholder must not stay.
    container.ClearData();
    container.SetFrequencies(frequencies.GetData(), n);
    container.SetData(CDataContainer::kPermittivityKey, Stored(slot.eArray, n));
    container.valid = true;
}

} // namespace vovur

// Goes through the ProbeArrays table, so a new row there is stored without a change here. An
// unknown channel is ignored.
void CVovurDoc::StoreIntermediateData(int channel, std::int64_t time) {
    const CProbe* probe = channels.GetChannel(channel);
    if (probe == nullptr)
        return;
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    for (const ProbeArray& row : vovur::ProbeArrays()) {
        if (row.kind == vovur::kSampleKind)
            continue; // the sample goes with the measurement
        const CData& data = probe->*row.array;
        // An array that was not measured or belongs to another sweep length is passed over, and
        // its container keeps what it held. With m_nPoints 51, an empty array or one of 101 values
        // is skipped.
        if (data.GetSize() != probe->m_nPoints)
            continue;
        // The row's type is used twice, as container type and as array key: directivity goes to
        // container type 9 under key 9.
        Fill(*mgr.GetContainer(row.type, CMeasDataId(channel, row.kind)), *probe,
             static_cast<std::uint16_t>(row.type), data, time);
    }
}

// The sample has its own function because it is written with a measurement, not with a calibration
// step. The same length rule applies as for the other arrays.
void CVovurDoc::StoreSampleData(int channel, std::int64_t time) {
    const CProbe* probe = channels.GetChannel(channel);
    if (probe == nullptr || probe->m_sampleMeas.GetSize() != probe->m_nPoints)
        return;
    Fill(*GetActiveMeasMgr()->GetContainer(21, CMeasDataId(channel, vovur::kSampleKind)), *probe,
         21, probe->m_sampleMeas, time);
}

// Results are taken from the first legacy trace slot, and only if it is both shown and filled.
// Otherwise the sample reflection alone is stored.
void CVovurDoc::StoreMeasurement(int channel, std::int64_t time) {
    const CProbe* probe = channels.GetChannel(channel);
    if (probe == nullptr)
        return;
    const CMyTrace& slot = legacyTraces[0];
    if (slot.shown && slot.hasData) {
        CDataContainer& c = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(channel, 0));
        c.id.ports = CPortPair(probe->m_nPort, -1);
        c.timeStamp = time;
        vovur::CopySlotResults(slot, probe->m_freqs, c);
        // Moves only when results were really copied, so a measurement without them leaves the
        // earlier channel as the last one.
        lastResultChannel_ = channel;
    }
    StoreSampleData(channel, time);
}

// Falls back to the active channel when no results were stored yet or the remembered channel no
// longer exists. The result can be null if there is no active channel either.
CProbe* CVovurDoc::LastResultChannel() const {
    if (lastResultChannel_ > 0)
        if (CProbe* probe = channels.GetChannel(lastResultChannel_))
            return probe;
    return Active();
}

// Goes through the command history instead of calling StoreMeasurement directly, which makes the
// storing undoable.
void CVovurDoc::RecordMeasurement(int channel, const std::string& name) {
    GetCommandHistory().Execute(new CProbeMeasCommand(name, *this, channel));
}

void CVovurDoc::RefreshActiveChannel(CProbe& probe) {
    const int n = probe.GetChannelNumber();
    CDataContainer& c = *GetActiveMeasMgr()->GetContainer(8, CMeasDataId(n, 0));
    // Only a container without valid results is initialised, with the channel's current
    // frequencies; existing results are left alone.
    if (!c.valid)
        c.InitMaterialData(std::vector<double>(probe.m_freqs.GetData(),
                                               probe.m_freqs.GetData() + probe.m_freqs.GetSize()));
    host_->ChannelDataChanged(n);
}

// Adds up to three traces to the active plot, one per user standard, with the permittivity
// calculated at the channel's sweep points. Each trace is its own command in the history.
void CVovurDoc::OnShowUserStandards() {
    CProbe* probe = Active();
    CChartDocument* charts = host_->Charts();
    if (probe == nullptr || charts == nullptr || charts->GetActivePlot() == nullptr)
        return;
    const int n = probe->m_freqs.GetSize();
    for (int k = 0; k < 3; ++k) {
        std::vector<CComplex> e(static_cast<std::size_t>(n)), zeros(static_cast<std::size_t>(n));
        try {
            for (int i = 0; i < n; ++i)
                e[static_cast<std::size_t>(i)] =
                    probe->UserStdPermittivity(k + 1, probe->m_freqs[i]);
        } catch (const std::exception&) {
            continue; // a table standard without its table: nothing to show
        }
        // Created only after every point was calculated, so a standard that throws leaves no
        // half-filled container in the array.
        CDataContainer* c = GetDataContainerArray()->Create();
        c->type = 8;
        c->id = CMeasDataId(probe->GetChannelNumber(), 0);
        // The values are calculated, not measured at a port, so the port number is not set.
        c->id.ports = CPortPair(-1, -1);
        c->timeStamp = static_cast<std::int64_t>(std::time(nullptr));
        c->SetFrequencies(probe->m_freqs);
        c->SetData(CDataContainer::kPermittivityKey, e);
        c->SetData(CDataContainer::kPermeabilityKey, zeros);
        c->valid = true;
        auto trace = std::make_unique<CNewTrace>();
        trace->SetType(1);     // a data trace
        trace->SetDataKind(1); // material results
        trace->SetDataContainer(c);
        trace->SetName("Std" + std::to_string(k + 1));
        trace->SetPlotFormat(1);
        GetCommandHistory().Execute(
            new CNewTraceCommand(charts, charts->GetActivePlotIndex(), std::move(trace), true));
    }
}

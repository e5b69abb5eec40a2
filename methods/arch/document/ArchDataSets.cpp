/*
 * Copies an arch channel's arrays into containers of the current-measurement registry, each found
 * by a data type and an id made of channel number and kind. References and reflection coefficients
 * take the path through Store, which checks the length and stamps ports and time. Results are
 * built point by point from a trace record and marked valid at the end, the flag by which a set
 * with data is told from an empty one.
 */
#include "methods/arch/document/ArchDataSets.h"

#include "app/document/MeasurementResults.h"
#include "chart/results/MyTrace.h"
#include "methods/arch/channel/Arch.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velloran::arch {

namespace {

double Plain(double v) {
    return std::isnan(v) ? -1000000.0 : v; // as the charts' data keep a missing value
}

void Store(const CArch& arch, const CData& values, int type, int kind, std::int64_t time) {
    // Tested before the container is touched, so a rejected array also leaves the older set's time
    // and ports as they were.
    if (values.GetSize() != arch.m_numPoints) {
        return;
    }
    CDataContainer* c =
        GetActiveMeasMgr()->GetContainer(type, CMeasDataId(arch.GetChannelNumber(), kind));
    c->id.ports = CPortPair(arch.m_port1, arch.m_port2);
    c->timeStamp = time;
    CopyArrayToContainer(&values, &arch.m_frequencies, c);
}

// The array must be in the order S11, S21, S12, S22, and the type numbers must stay consecutive: p
// = 2 gives 21 + 2 = 23, which is S12.
void StoreFour(const CArch& arch, const std::array<CData, 4>& set, int kind, std::int64_t time) {
    for (int p = 0; p < 4; ++p) {
        Store(arch, set[static_cast<std::size_t>(p)], kTypeS11 + p, kind, time);
    }
}

} // namespace

void StoreArchReferences(const CArch& arch, std::int64_t time) {
    StoreFour(arch, arch.m_tePlate, kKindTePlate, time);
    StoreFour(arch, arch.m_teEmpty, kKindTeEmpty, time);
    StoreFour(arch, arch.m_tmPlate, kKindTmPlate, time);
    StoreFour(arch, arch.m_tmEmpty, kKindTmEmpty, time);
}

void StoreArchReflectivity(const CArch& arch, std::int64_t time) {
    Store(arch, arch.m_teReflectivityS21, kTypeS21, kKindTeReflectivity, time);
    Store(arch, arch.m_teReflectivityS12, kTypeS12, kKindTeReflectivity, time);
    Store(arch, arch.m_tmReflectivityS21, kTypeS21, kKindTmReflectivity, time);
    Store(arch, arch.m_tmReflectivityS12, kTypeS12, kKindTmReflectivity, time);
}

void StoreArchResults(const CArch& arch, const CMyTrace& record, std::int64_t time) {
    // An unfilled record leaves an earlier result in place, together with its time stamp.
    if (!record.IsFilled()) {
        return;
    }
    CDataContainer* c =
        GetActiveMeasMgr()->GetContainer(kResultType, CMeasDataId(arch.GetChannelNumber(), 0));
    c->id.ports = CPortPair(arch.m_port1, arch.m_port2);
    c->timeStamp = time;
    CopyRecordResults(arch, record, *c);
}

void CopyRecordResults(const CArch& arch, const CMyTrace& record, CDataContainer& set) {
    CDataContainer* c = &set;
    // The shorter list decides: 101 frequencies and 51 values give a set of 51 points.
    const int n = std::min(arch.m_frequencies.GetSize(), record.eArray.GetSize());
    std::vector<CComplex> points;
    points.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        // The two parts are replaced independently, so a point whose TM value is missing keeps its
        // TE value.
        points.emplace_back(Plain(record.eArray[i].re), Plain(record.eArray[i].im));
    }
    c->SetFrequencies(arch.m_frequencies.GetData(), n);
    // Formats 1 and 2 of a result read the first result array's key.
    c->SetData(CDataContainer::kPermittivityKey, points);
    c->valid = true;
}

void FollowChannelFrequencies(const CArch& arch) {
    CDataContainer* c =
        GetActiveMeasMgr()->GetContainer(kResultType, CMeasDataId(arch.GetChannelNumber(), 0));
    // A valid set keeps the frequencies its values belong to. Only an empty one takes over the
    // channel's new list.
    if (!c->valid) {
        c->SetFrequencies(arch.m_frequencies);
    }
}

} // namespace velloran::arch

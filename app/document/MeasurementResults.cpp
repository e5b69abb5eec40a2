#include "app/document/MeasurementResults.h"

#include "app/document/TamrixDoc.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kNaNValue = -1000000.0;

double Plain(double v) {
    return std::isnan(v) ? kNaNValue : v;
}

std::vector<CComplex> Points(const CData& values, int count) {
    std::vector<CComplex> points;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        points.emplace_back(Plain(values[i].re), Plain(values[i].im));
    }
    return points;
}

void StoreFrequencies(CDataContainer& c, const CFreqList& f, int count) {
    c.SetFrequencies(f.GetData(), count);
}

} // namespace

bool CopyTraceResults(const CMyTrace* results, const CFreqList* frequencies,
                      CDataContainer* container) {
    if (!results || !frequencies || !container) {
        return false;
    }
    const int n =
        std::min({frequencies->GetSize(), results->eArray.GetSize(), results->uArray.GetSize()});
    StoreFrequencies(*container, *frequencies, n);
    container->SetData(CDataContainer::kPermittivityKey, Points(results->eArray, n));
    container->SetData(CDataContainer::kPermeabilityKey, Points(results->uArray, n));
    container->valid = true;
    return true;
}

bool CopyArrayToContainer(const CData* values, const CFreqList* frequencies,
                          CDataContainer* container) {
    if (!values || !frequencies || !container) {
        return false;
    }
    const int n = std::min(frequencies->GetSize(), values->GetSize());
    StoreFrequencies(*container, *frequencies, n);
    container->SetData(static_cast<std::uint16_t>(container->type), Points(*values, n));
    container->valid = true;
    return true;
}

void StoreMeasurementResults(CTamrixDoc& document, int channel, const CPortPair& ports,
                             std::int64_t stamp) {
    CLine* line = document.channels.GetChannel(channel);
    if (!line) {
        return;
    }
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    const CFreqList& f = line->sweep.frequencyList;
    const int slots = line->options.averageOnly ? 1 : 3;
    for (int kind = 0; kind < slots; ++kind) {
        if (!document.IsTraceSlotFilled(kind)) {
            continue;
        }
        CDataContainer* c = mgr.GetContainer(8, CMeasDataId(channel, kind));
        c->id.ports = ports;
        c->timeStamp = stamp;
        CopyTraceResults(&document.legacyTraces[kind], &f, c);
    }
    const CPortPair own(line->sweep.port1, line->sweep.port2);
    const struct {
        int kind;
        const TwoPortData* data;
    } sets[] = {{5, &line->measured}, {6, &line->working}};
    for (const auto& set : sets) {
        const CData* arrays[] = {&set.data->s11, &set.data->s21, &set.data->s12, &set.data->s22};
        for (int k = 0; k < 4; ++k) {
            if (arrays[k]->GetSize() != f.GetSize()) {
                continue; // never measured: the container keeps what it had
            }
            CDataContainer* c = mgr.GetContainer(21 + k, CMeasDataId(channel, set.kind));
            c->id.ports = own;
            c->timeStamp = stamp;
            CopyArrayToContainer(arrays[k], &f, c);
        }
    }
}

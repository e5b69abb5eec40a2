/*
 * Copies a channel's sweep arrays and the document's result slots into the containers of the
 * current-measurement manager. The calibration and measurement stores first rebuild the line's
 * rotated S-parameters, then list their arrays as (type, kind, array) rows that point into the
 * line, and a shared loop finds, stamps and fills the container of each row. Points pass through
 * one conversion that replaces NaN, and the check of the measured arrays against their record uses
 * the same conversion, so the two can be compared exactly.
 */
#include "app/document/MeasurementResults.h"

#include "app/document/TamrixDoc.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A finite value in place of NaN. NaN differs from itself, so a stored NaN would make
// MeasuredAsRecorded report a change that never happened.
constexpr double kNaNValue = -1000000.0;

double Plain(double v) {
    return std::isnan(v) ? kNaNValue : v;
}

// The count is not checked against the array, so callers must pass no more than values holds. The
// two parts are replaced separately: (NaN, 0.5) becomes (-1000000, 0.5).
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
    // With 201 frequencies, 201 points in eArray and 101 in uArray, n is 101 for all three, so
    // each stored value has its frequency. An n of 0 still marks the container valid, with empty
    // arrays.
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

namespace {

// One array per set, in the order the sets are stored: (type, kind, array).
struct ArraySet {
    int type;
    int kind;
    const CData* values;
};

// Types 21 to 24 follow the order of All(), so k = 2 becomes type 23. MeasuredAsRecorded relies on
// the same pairing.
void AddFour(std::vector<ArraySet>& sets, int kind, const TwoPortData& data) {
    const auto arrays = data.All();
    for (int k = 0; k < 4; ++k) {
        sets.push_back({21 + k, kind, arrays[static_cast<std::size_t>(k)]});
    }
}

std::vector<ArraySet> CalibrationSets(const CLine& line) {
    std::vector<ArraySet> sets;
    // Types 9..20 pair the terms by port: directivity, reflection tracking and source match
    // of ports 1 and 2, then transmission tracking, load match and crosstalk of 21 and 12.
    static constexpr int kTermOfType[12] = {0, 9, 1, 10, 2, 11, 4, 7, 5, 8, 3, 6};
    // For t = 1 the row is type 10 from errorTerms[9], for t = 11 it is type 20 from
    // errorTerms[6].
    for (int t = 0; t < 12; ++t) {
        sets.push_back({9 + t, 3, &line.calibration.errorTerms[kTermOfType[t]]});
    }
    const TwoPortData& plate = line.standards.plate;
    const TwoPortData& empty = line.standards.empty;
    // These rows reuse types of the error terms; kind 4 instead of 3 keeps them in separate
    // containers. Source match (13, 14) and load match (17, 18) get no row.
    const ArraySet grl[] = {{9, 4, &empty.s11},  {10, 4, &empty.s22}, {11, 4, &plate.s11},
                            {12, 4, &plate.s22}, {15, 4, &empty.s21}, {16, 4, &empty.s12},
                            {19, 4, &plate.s21}, {20, 4, &plate.s12}};
    sets.insert(sets.end(), std::begin(grl), std::end(grl));
    AddFour(sets, 9, line.standards.keptPlate);
    AddFour(sets, 8, line.standards.keptEmpty);
    return sets;
}

std::vector<ArraySet> MeasurementSets(const CLine& line) {
    std::vector<ArraySet> sets;
    AddFour(sets, 5, line.measured);
    AddFour(sets, 6, line.uploads.rotated);
    AddFour(sets, 7, line.uploads.deembedded);
    AddFour(sets, 33, line.results.calc);
    AddFour(sets, 34, line.results.calcForward);
    AddFour(sets, 35, line.results.calcReverse);
    const UploadArrays& u = line.uploads;
    // Type 21 appears three times, so the kind is what tells those arrays apart. A row added or
    // removed here needs the same change in MeasurementDataSets.
    const ArraySet single[] = {{21, 10, &u.shortBackedData},
                               {21, 11, &u.arbSampleBackingData},
                               {24, 12, &u.arbBackingData},
                               {21, 13, &u.singleThicknessData},
                               {24, 14, &u.doubleThicknessData},
                               {22, 15, &u.stackSampleBackingData},
                               {23, 16, &u.stackSampleBackingDielectricData}};
    sets.insert(sets.end(), std::begin(single), std::end(single));
    return sets;
}

// An array of another length than the sweep (never measured, or of an older sweep) is
// skipped: its container keeps what it had.
void StoreSets(const CLine& line, const std::vector<ArraySet>& sets, std::int64_t stamp) {
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    const CFreqList& f = line.sweep.frequencyList;
    const CPortPair own(line.sweep.port1, line.sweep.port2);
    for (const ArraySet& set : sets) {
        // Two empty arrays have equal lengths, so the second test is what keeps an empty sweep
        // from marking containers valid with no points.
        if (set.values->GetSize() != f.GetSize() || f.GetSize() == 0) {
            continue;
        }
        CDataContainer* c =
            mgr.GetContainer(set.type, CMeasDataId(line.GetChannelNumber(), set.kind));
        c->id.ports = own;
        c->timeStamp = stamp;
        CopyArrayToContainer(set.values, &f, c);
    }
}

} // namespace

void StoreCalibrationData(CLine& line, std::int64_t stamp) {
    line.ComputeRotatedSParameters();
    StoreSets(line, CalibrationSets(line), stamp);
}

void StoreMeasurementData(CLine& line, std::int64_t stamp) {
    // Has to run before StoreSets, which copies the values as they are at that moment.
    line.ComputeRotatedSParameters();
    StoreSets(line, MeasurementSets(line), stamp);
}

bool MeasuredAsRecorded(const CLine& line) {
    const int n = line.sweep.frequencyList.GetSize();
    const auto arrays = line.measured.All();
    int compared = 0;
    for (int k = 0; k < 4; ++k) {
        const CData& values = *arrays[static_cast<std::size_t>(k)];
        if (n == 0 || values.GetSize() != n)
            continue;
        const CDataContainer* recorded = nullptr;
        for (const CDataContainer* c : GetActiveMeasMgr()->GetList()) {
            if (c->type == 21 + k && c->id == CMeasDataId(line.GetChannelNumber(), 5)) {
                recorded = c;
                break;
            }
        }
        const CDataContainer::Array* held =
            recorded ? recorded->GetData(static_cast<std::uint16_t>(21 + k)) : nullptr;
        if (held == nullptr || !recorded->valid || held->size() != static_cast<std::size_t>(n))
            return false;
        // Converted as the stored copy was, so a measured NaN is -1000000 on both sides and exact
        // comparison works.
        const std::vector<CComplex> own = Points(values, n);
        for (std::size_t i = 0; i < own.size(); ++i) {
            if (own[i].re != (*held)[i].re || own[i].im != (*held)[i].im)
                return false;
        }
        ++compared;
    }
    // With an empty sweep, or no array of its length, nothing was compared and the answer is
    // false.
    return compared > 0;
}

// Six kinds of four types plus seven single arrays give 31 pairs, which must be kept in step with
// the rows of MeasurementSets.
std::vector<std::pair<int, int>> MeasurementDataSets() {
    std::vector<std::pair<int, int>> written;
    for (int kind : {5, 6, 7, 33, 34, 35}) {
        for (int type = 21; type <= 24; ++type) {
            written.emplace_back(type, kind);
        }
    }
    for (const auto& single :
         {std::pair{21, 10}, std::pair{21, 11}, std::pair{24, 12}, std::pair{21, 13},
          std::pair{24, 14}, std::pair{22, 15}, std::pair{23, 16}}) {
        written.push_back(single);
    }
    return written;
}

void StoreMeasurementResults(CTamrixDoc& document, int channel, const CPortPair& ports,
                             std::int64_t stamp) {
    CLine* line = document.channels.GetChannel(channel);
    if (!line) {
        return;
    }
    CActiveMeasMgr& mgr = *GetActiveMeasMgr();
    const CFreqList& f = line->sweep.frequencyList;
    // The slot index doubles as the kind. With averageOnly set just slot 0 is considered,
    // otherwise slots 0 to 2; slot 3 is not stored.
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
    // Runs even when no slot was filled. These sets carry the line's own ports, not the ports
    // argument.
    StoreMeasurementData(*line, stamp);
}

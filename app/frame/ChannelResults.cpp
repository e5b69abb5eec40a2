/*
 * Looks up a channel's containers in the active measurement list and returns them only when they
 * lie over the expected frequencies. A caller takes the results from ChannelResults and hands them
 * to RecordedWithResults, which reads channel and frequencies from them, so both answers belong to
 * one sweep. Each refusal notes its reason through Refuse and returns null.
 */
#include "app/frame/ChannelResults.h"

#include "app/frame/FrameAutomation.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "platform/text/Printf.h"

#include <cmath>
#include <limits>

namespace frame::automation {

namespace {

// The containers keep a point without value as this number, which the charts leave out.
constexpr double kNoValue = -1000000.0;

// The tolerance is relative with a small absolute part: at 1e9 Hz it is 1 + 1e-6, so lists 1 Hz
// apart still match, and at 0 the 1e-6 alone applies.
bool SameFrequencies(const std::vector<double>& held, const double* frequencies, int count) {
    if (frequencies == nullptr || static_cast<int>(held.size()) != count)
        return false;
    for (int i = 0; i < count; ++i) {
        if (std::fabs(held[static_cast<std::size_t>(i)] - frequencies[i]) >
            1e-9 * std::fabs(frequencies[i]) + 1e-6)
            return false;
    }
    return true;
}

} // namespace

const CDataContainer* ChannelResults(int channel, bool measured, const double* frequencies,
                                     int count, bool permeability) {
    using velloran::text::Sprintf;
    const CDataContainer* c = nullptr;
    // The first container that fits decides; a later one with the same type and id is not looked
    // at.
    for (const CDataContainer* listed : GetActiveMeasMgr()->GetList()) {
        if (listed->type == 8 && listed->id == CMeasDataId(channel, 0)) {
            c = listed;
            break;
        }
    }
    const CDataContainer::Array* e = c ? c->GetData(CDataContainer::kPermittivityKey) : nullptr;
    const CDataContainer::Array* u = c ? c->GetData(CDataContainer::kPermeabilityKey) : nullptr;
    // The null test of c must come first, as the later terms read through it. A missing
    // permeability counts only when it was asked for.
    if (c == nullptr || !c->valid || e == nullptr || (permeability && u == nullptr) || e->empty() ||
        c->GetFrequencies().empty()) {
        Refuse(Sprintf("Channel %d holds no measurement.", channel));
        return nullptr;
    }
    // Equal sizes let a caller use one point index for the frequencies and for both arrays.
    if (!SameFrequencies(c->GetFrequencies(), frequencies, count) ||
        e->size() != c->GetFrequencies().size() || (permeability && u->size() != e->size())) {
        Refuse(Sprintf("The measurement of channel %d no longer holds: the sweep of the channel "
                       "was changed after it. Measure again.",
                       channel));
        return nullptr;
    }
    // Over the same sweep, results the channel did not measure: read from a data file, or
    // measured before the analyzer was set up again.
    if (!measured) {
        // Tested last, so that an empty channel or a changed sweep is reported with its own
        // reason.
        Refuse(Sprintf("Channel %d holds no measurement of its own set-up: its results were read "
                       "from a data file, or the analyzer was set up again after them. Measure "
                       "again.",
                       channel));
        return nullptr;
    }
    return c;
}

const std::vector<CComplex>* RecordedWithResults(const CDataContainer& results, int type,
                                                 int kind) {
    const int channel = results.id.setupId;
    for (const CDataContainer* c : GetActiveMeasMgr()->GetList()) {
        if (c->type != type || !(c->id == CMeasDataId(channel, kind)))
            continue;
        // The type serves as the array's key too, narrowed to 16 bits.
        const CDataContainer::Array* a = c->GetData(static_cast<std::uint16_t>(type));
        const std::vector<double>& f = results.GetFrequencies();
        if (c->valid && a != nullptr && a->size() == f.size() &&
            SameFrequencies(c->GetFrequencies(), f.data(), static_cast<int>(f.size())))
            return a;
        // The first container of this type and kind decides: if it does not fit, the search ends
        // in the refusal.
        break;
    }
    Refuse(velloran::text::Sprintf(
        "The measurement of channel %d holds no S-parameters over its frequencies.", channel));
    return nullptr;
}

double ResultValue(double stored) {
    // Compared exactly, because the marker is a fixed number and not a computed one; -999999.5
    // would pass as a value.
    return stored == kNoValue ? std::numeric_limits<double>::quiet_NaN() : stored;
}

} // namespace frame::automation

// The marker rules of a trace: on, off, the active marker and its hand-over, clamping.
#include "chart/marker/MarkerSnap.h"
#include "chart/trace/NewTrace.h"

#include <cmath>

namespace {
// Slots are cast to std::size_t for indexing, which would turn a negative slot into a huge index,
// so this test has to come first.
bool ValidSlot(int slot) {
    return slot >= 0 && slot < CMarker::kSlotCount;
}
} // namespace

// Creates the marker on first use. The slot keeps ownership, so callers must not delete the
// result.
CMarker* CNewTrace::GetMarker(int slot) {
    if (!ValidSlot(slot))
        return nullptr;
    auto& m = m_markers[static_cast<std::size_t>(slot)];
    if (!m)
        m = std::make_unique<CMarker>(this, slot);
    return m.get();
}

// Never creates a marker, so scans over the slots do not fill empty ones.
CMarker* CNewTrace::PeekMarker(int slot) const {
    return ValidSlot(slot) ? m_markers[static_cast<std::size_t>(slot)].get() : nullptr;
}

void CNewTrace::SetMarkerState(int slot, bool on, bool activate, double stimulus, bool delta,
                               bool discrete) {
    if (!ValidSlot(slot))
        return;
    const Values& f = GetFrequencyList();
    // A trace without points has nowhere to place a marker.
    if (f.empty() && on)
        return;
    CMarker* m = GetMarker(slot);
    m->SetOn(on);
    // The result is not needed. The call makes sure a display format exists for the current plot
    // format.
    GetDisplayFormat();
    if (!f.empty()) {
        // NaN means that no position was given and selects the first frequency.
        const double x = std::isnan(stimulus) ? f.front() : ClampToFrequencies(f, stimulus);
        m->SetPosition(x);
    }
    m->SetDelta(delta);
    m->SetDiscrete(discrete);
    if (activate) {
        ActivateMarker(slot);
        return;
    }
    m->SetActive(false);
    // The active role goes to the nearest lower marker that is on, wrapping from 0 to 9.
    for (int step = 1; step < CMarker::kSlotCount; ++step) {
        // Adding the slot count keeps the left side of % from going negative. From slot 1, step 3
        // gives (1 - 3 + 10) % 10 = 8. The step stops at 9, so the slot itself is not tested.
        const int k = (slot - step + CMarker::kSlotCount) % CMarker::kSlotCount;
        const CMarker* other = PeekMarker(k);
        if (other != nullptr && other->IsOn()) {
            ActivateMarker(k);
            return;
        }
    }
}

void CNewTrace::TurnMarkerOn(int slot, double stimulus, bool delta, bool discrete) {
    SetMarkerState(slot, true, true, stimulus, delta, discrete);
}

// Passing activate as false leads into the search for a successor. An empty slot gets a marker
// object here, switched off.
void CNewTrace::TurnMarkerOff(int slot) {
    SetMarkerState(slot, false, false, 0.0, false, false);
}

CMarker* CNewTrace::SetMarkerPosition(int slot, double stimulus) {
    CMarker* m = GetMarker(slot);
    if (m != nullptr)
        m->SetPosition(stimulus);
    return m;
}

void CNewTrace::SetMarkerDelta(int slot, bool on) {
    if (CMarker* m = GetMarker(slot))
        m->SetDelta(on);
}

void CNewTrace::SetMarkerDiscrete(int slot, bool on) {
    if (CMarker* m = GetMarker(slot))
        m->SetDiscrete(on);
}

void CNewTrace::SetMarkerDragging(int slot, bool on) {
    if (CMarker* m = GetMarker(slot))
        m->SetDragging(on);
}

// Clears the flag on every marker before setting one, so at most one is active afterwards. An
// empty slot gets a marker.
void CNewTrace::ActivateMarker(int slot) {
    if (!ValidSlot(slot))
        return;
    for (auto& m : m_markers)
        if (m)
            m->SetActive(false);
    GetMarker(slot)->SetActive(true);
}

// Returns -1 when no marker is active.
int CNewTrace::GetActiveMarkerIndex() const {
    for (int slot = 0; slot < CMarker::kSlotCount; ++slot) {
        const CMarker* m = PeekMarker(slot);
        if (m != nullptr && m->IsActive())
            return slot;
    }
    return -1;
}

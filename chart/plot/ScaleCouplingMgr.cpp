/*
 * Keeps the map from plot format codes to shared display formats and moves traces in and out of
 * it. Register either hands the trace the format its group already shares or makes the trace's own
 * the shared one; Unregister gives it a clone back. The registry holds one reference per shared
 * format, however many keys point at it, and the cleanup code depends on that.
 */
#include "chart/plot/ScaleCouplingMgr.h"

#include "chart/trace/NewTrace.h"
#include "model/format/DisplayFormat.h"
#include "model/format/PlotFormat.h"

#include <set>

namespace {
// Narrows the code to the maps' 16-bit key; lookups and writes must both go through it to meet at
// the same entry.
std::uint16_t Key(int format) {
    return static_cast<std::uint16_t>(format);
}
} // namespace

CScaleCouplingMgr::~CScaleCouplingMgr() {
    // Several keys of a group can hold the same pointer, so the set makes sure each format is
    // released once.
    std::set<CDisplayFormat*> shared;
    for (auto& [key, format] : m_formats)
        shared.insert(format);
    for (CDisplayFormat* format : shared)
        format->Release();
}

int CScaleCouplingMgr::GetCount(int format) const {
    const auto it = m_counts.find(Key(format));
    return it != m_counts.end() ? it->second : 0;
}

CDisplayFormat* CScaleCouplingMgr::GetFormat(int format) const {
    const auto it = m_formats.find(Key(format));
    return it != m_formats.end() ? it->second : nullptr;
}

CDisplayFormat* CScaleCouplingMgr::FindGroupFormat(int format) const {
    const int group = GetScaleGroup(format);
    CDisplayFormat* found = nullptr;
    for (const auto& [key, shared] : m_formats)
        if (GetScaleGroup(key) == group)
            found = shared;
    return found;
}

void CScaleCouplingMgr::Register(CNewTrace* trace, bool copyOnGroup, bool copyOnFormat) {
    if (trace == nullptr)
        return;
    const int k = trace->GetPlotFormat();
    if (CDisplayFormat* shared = GetFormat(k)) {
        // The pointer comparison avoids copying a format onto itself when the trace already uses
        // the shared one.
        if (copyOnFormat && shared != trace->GetDisplayFormat())
            shared->CopyFrom(*trace->GetDisplayFormat());
        trace->SetDisplayFormat(shared);
    } else if (CDisplayFormat* group = FindGroupFormat(k)) {
        if (copyOnGroup && group != trace->GetDisplayFormat())
            group->CopyFrom(*trace->GetDisplayFormat());
        // One reference stands for all keys of the group.
        m_formats[Key(k)] = group;
        trace->SetDisplayFormat(group);
    } else {
        CDisplayFormat* own = trace->GetDisplayFormat();
        own->AddRef();
        m_formats[Key(k)] = own;
    }
    // Counts registrations, not distinct traces.
    ++m_counts[Key(k)];
}

void CScaleCouplingMgr::Unregister(CNewTrace* trace) {
    if (trace == nullptr)
        return;
    // The key comes from the trace's present plot format, so that must not change between Register
    // and Unregister, or the old key keeps its count.
    const int k = trace->GetPlotFormat();
    CDisplayFormat* shared = GetFormat(k);
    if (shared == nullptr)
        return;
    // Replacing the format drops the trace's hold on the shared one, which the reference check
    // below relies on.
    if (trace->FindDisplayFormat(k) == shared)
        trace->SetDisplayFormat(shared->Clone());
    int& count = m_counts[Key(k)];
    if (count > 0)
        --count;
    if (count == 0) {
        m_counts.erase(Key(k));
        m_formats.erase(Key(k));
    }
    if (shared->GetRefCount() == 1) {
        // Only the registry holds it: no key may keep pointing at it.
        std::erase_if(m_formats, [shared](const auto& entry) { return entry.second == shared; });
        shared->Release();
    }
}

CScaleCouplingMgr* GetScaleCouplingMgr() {
    static CScaleCouplingMgr instance;
    return &instance;
}

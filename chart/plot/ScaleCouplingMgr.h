#pragma once
// The coupling registry of scales: traces whose plot formats belong to one scale group share
// one display format object. A chart owns one (coupling within the chart); one global
// instance serves coupling across all charts.

#include <cstdint>
#include <map>

class CDisplayFormat;
class CNewTrace;

class CScaleCouplingMgr {
public:
    static constexpr int kFormatCount = 19;

    CScaleCouplingMgr() = default;
    virtual ~CScaleCouplingMgr(); // releases the registry's references
    CScaleCouplingMgr(const CScaleCouplingMgr&) = delete;
    CScaleCouplingMgr& operator=(const CScaleCouplingMgr&) = delete;

    // The trace uses the shared format of its plot format's group, which first takes the
    // trace's settings when copyOnFormat (a format under the same key) or copyOnGroup
    // (another key of the group) is set; with none in the group the trace's own becomes the
    // shared one.
    void Register(CNewTrace* trace, bool copyOnGroup, bool copyOnFormat);
    // The trace gets a private copy; the last user of a key removes the key, and a shared
    // format nobody uses any more is deleted.
    void Unregister(CNewTrace* trace);
    // The shared format of the last key, in map order, in the same scale group; null when
    // none.
    CDisplayFormat* FindGroupFormat(int format) const;

    CDisplayFormat* GetFormat(int format) const;
    // Traces registered under a plot format.
    int GetCount(int format) const;
    const std::map<std::uint16_t, CDisplayFormat*>& GetFormats() const { return m_formats; }

private:
    std::map<std::uint16_t, CDisplayFormat*> m_formats;
    // Traces per key; kept for any code, since a code above 18 still shares a key.
    std::map<std::uint16_t, int> m_counts;
};

// The registry of coupling across all charts.
CScaleCouplingMgr* GetScaleCouplingMgr();

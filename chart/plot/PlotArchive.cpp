// The chart's record in the setup file.

#include "chart/plot/PlotModel.h"

#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "model/format/DisplayFormat.h"

namespace {
constexpr int kLabelsSchema = 1;
constexpr int kLabelVersion = 1;
} // namespace

CDisplayFormat* CPlotModel::DefaultDisplayFormat() {
    return m_defaultFormat;
}

// The trace-name labels' record: one label per trace, in chart order, naming it by id. A
// drawing's labels always mirror the trace list, so the list itself is written.
void CPlotModel::SerializeLabels(CArchive& ar) {
    ar.WriteInt32(kLabelsSchema);
    ar.WriteInt32(GetTraceCount());
    for (const auto& t : m_traces) {
        ar.WriteInt32(kLabelVersion);
        ar.WriteInt32(t->GetId());
    }
}

// Read and checked only: the labels follow the traces that the record names after them.
void CPlotModel::ReadLabels(CArchive& ar) {
    const int schema = ar.ReadInt32();
    if (schema != kLabelsSchema)
        CArchiveException::ThrowBadSchema(schema);
    const int count = ar.ReadInt32();
    // Each label takes 8 bytes: a count the stream cannot hold is a damaged record.
    if (count < 0)
        throw CArchiveException(CArchiveException::badCount);
    ar.RequireBytes(static_cast<std::uint64_t>(count) * 8);
    for (int i = 0; i < count; ++i) {
        const int version = ar.ReadInt32();
        if (version != kLabelVersion)
            CArchiveException::ThrowBadSchema(version);
        (void)ar.ReadInt32();
    }
}

void CPlotModel::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteString(m_title);
        ar.WriteString(m_subtitle);
        DefaultDisplayFormat()->Serialize(ar);
        ar.WriteByte(IsActive() ? 1 : 0);
        ar.WriteByte(m_maximized ? 1 : 0);
        SerializeLabels(ar);
        ar.WriteInt32(GetTraceCount());
        for (int i = 0; i < GetTraceCount(); ++i)
            ar.WriteInt32(GetTrace(i)->GetId());
        ar.WriteInt32(static_cast<int>(m_palette.size()));
        for (CTraceAttribute& a : m_palette)
            a.Serialize(ar);
        ar.WriteInt32(GetScaleCoupling());
        m_limits.Serialize(ar);
        return;
    }
    const int schema = ar.ReadInt32();
    if (schema != 1 && schema != 2)
        CArchiveException::ThrowBadSchema(schema);
    std::string title = ar.ReadString();
    std::string subtitle = ar.ReadString();
    CDisplayFormat* format = DefaultDisplayFormat();
    const int held = format->GetRefCount();
    format->Serialize(ar);
    // The count in the record is the writer's; here the chart alone holds its format, and a
    // damaged count would leak it or free it under the chart.
    format->ResetRefCount(held);
    const bool active = ar.ReadByte() != 0;
    const bool maximized = ar.ReadByte() != 0;
    ReadLabels(ar);
    const int count = ar.ReadInt32();
    if (count < 0)
        throw CArchiveException(CArchiveException::badCount);
    ar.RequireBytes(static_cast<std::uint64_t>(count) * 4);
    std::vector<int> ids;
    for (int i = 0; i < count; ++i)
        ids.push_back(ar.ReadInt32());
    const int paletteCount = ar.ReadInt32();
    if (paletteCount < 0)
        throw CArchiveException(CArchiveException::badCount);
    CTraceAttributeArray palette = m_palette;
    for (int i = 0; i < paletteCount; ++i) {
        CTraceAttribute a;
        a.Serialize(ar);
        // A stored palette longer than the chart's sixteen entries keeps only those.
        if (i < static_cast<int>(palette.size()))
            palette[i] = a;
    }
    const int coupling = ar.ReadInt32();
    CLimitTestMgr limits;
    if (schema >= 2)
        limits.Serialize(ar);
    // Everything is read: the chart takes the record over. A stored id the registry did not
    // load names no trace and is skipped.
    m_title = std::move(title);
    m_subtitle = std::move(subtitle);
    m_maximized = maximized;
    // The screen-trace registry loaded the traces; the chart takes its own by id.
    for (int id : ids) {
        std::unique_ptr<CNewTrace> t = m_screenTraces->TakeLoadedTrace(id);
        if (!t)
            continue;
        CNewTrace* bound = t.get();
        m_traces.push_back(std::move(t));
        bound->SetPlot(this);
    }
    if (m_observer != nullptr)
        m_observer->OnTracesReplaced();
    m_palette = palette;
    SetScaleCoupling(0);
    SetScaleCoupling(coupling);
    if (schema >= 2) {
        m_limits = limits;
        m_limits.ApplyToAllTraces(*this);
    }
    if (active != IsActive())
        SetActive(active);
    MarkDirty(kAllLayers);
}

#include "chart/view/NewPlot.h"

#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"
#include "chart/view/ChartFonts.h"
#include "chart/view/LimitTestLabel.h"
#include "chart/view/MarkerReadoutLabel.h"
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "model/format/DisplayFormat.h"

CNewPlot::CNewPlot(IPlotHost* h, CScreenTraceMgr* screenTraces, CScaleCouplingMgr* coupling)
    : CPlotModel(screenTraces, coupling), host(h), traceNames(this), readouts(this, 0, 5, 0),
      limitIndicators(this, 0, 5, 0) {
    if (const ChartFontRecord* f = GetFontMgr().GetLimitIndicatorFont())
        limitIndicators.SetCustomFont(*f);
}

CNewPlot::~CNewPlot() {
    host = nullptr;
    // The model's destructor removes the traces; their name labels go first so that no
    // label outlives its trace.
    traceNames.RemoveAll();
}

void CNewPlot::OnTraceInsertedAt(int position) {
    traceNames.Insert(std::make_unique<CTraceNameLabel>(GetTrace(position)), position);
}

void CNewPlot::OnTraceRemovedAt(int position) {
    traceNames.RemoveAt(position);
}

void CNewPlot::SetChartRect(int left, int top, int right, int bottom) {
    Relayout({left, top, right, bottom});
}

void CNewPlot::Relayout(const PixelRect& rect) {
    ChartColumnNeeds needs;
    const QFont nameFont = ChartFont("TraceNameFont");
    needs.traceNameWide = CTraceNameLabels::WideWidth(nameFont);
    needs.traceNameNarrow = CTraceNameLabels::NarrowWidth(nameFont);
    needs.colourSquare = CTraceNameLabel::kSquare;
    needs.readout = MarkerReadoutColumnWidth(ChartFont("MarkerReadoutFont"));
    needs.limitIndicator = LimitIndicatorColumnWidth(ChartFont("LimitIndicatorFont"));
    const CQtTextMetrics metrics;
    layout = ComputeChartLayout(rect, title, subtitle, needs, metrics);
    if (layout.HasInner()) {
        traceNames.SetArea(GetTraceNameRect());
        readouts.SetArea(GetReadoutRect());
        limitIndicators.SetArea(GetLimitIndicatorRect());
    } else {
        traceNames.SetArea({0, 0, 0, 0});
        readouts.SetArea({0, 0, 0, 0});
        limitIndicators.SetArea({0, 0, 0, 0});
    }
    MarkDirty(kAllLayers);
}

void CNewPlot::SetTitle(const std::string& text) {
    title = text;
    MarkDirty(kLayer1);
}

void CNewPlot::SetSubtitle(const std::string& text) {
    subtitle = text;
    MarkDirty(kLayer1);
}

void CNewPlot::DrawLayer(int layer, QPainter& p) {
    const PixelRect& c = layout.chart;
    if (c.IsEmpty() || c.IsAllZero() || !layout.HasInner() || layout.inner.IsEmpty())
        return;
    unsigned bit = 0;
    if (layer == 1)
        bit = kLayer1;
    else if (layer == 2)
        bit = kLayer2;
    else if (layer == 3)
        bit = kLayer3;
    if (bit == 0 || (GetDirtyLayers() & bit) == 0)
        return;
    p.save();
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(QRect(c.left, c.top, c.Width(), c.Height()), Qt::transparent);
    p.restore();
    p.save();
    p.setClipRect(QRect(c.left, c.top, c.Width(), c.Height()));
    if (layer == 1)
        DrawParts(p, kBackground | kTitles | kCornerMarks);
    else if (layer == 2)
        DrawParts(p, kGrid | kAxisTexts | kTraces | kTraceNames | kLimitLabels);
    else
        DrawParts(p, kMarkers | kReadouts | kZoomBox);
    p.restore();
    ClearDirty(bit);
}

void CNewPlot::DrawParts(QPainter& p, unsigned parts) {
    if (!layout.HasInner())
        return;
    if (parts & kBackground)
        DrawBackground(p, (parts & kWhite) != 0);
    if (parts & kTitles)
        DrawTitles(p);
    if (parts & kCornerMarks)
        DrawCornerMarks(p);
    if (parts & kGrid)
        DrawGrid(p);
    if (parts & kAxisTexts)
        DrawAxisTexts(p);
    if (parts & kTraces)
        DrawTraces(p);
    if (parts & kTraceNames)
        traceNames.Draw(p);
    if (parts & kLimitLabels)
        DrawLimitLabels(p);
    if (parts & kMarkers)
        DrawMarkers(p);
    if (parts & kReadouts)
        DrawReadouts(p);
    if (parts & kZoomBox)
        DrawZoomBox(p);
}

void CNewPlot::DrawAll(QPainter& p, const PixelRect& rect) {
    const PixelRect saved = layout.chart;
    Relayout(rect);
    DrawParts(p, kBackground | kTitles | kCornerMarks | kGrid | kAxisTexts | kTraces | kTraceNames |
                     kLimitLabels | kMarkers | kReadouts | kZoomBox);
    Relayout(saved);
}

void CNewPlot::DrawForReport(QPainter& p, const PixelRect& rect) {
    const PixelRect saved = layout.chart;
    Relayout(rect);
    DrawParts(p, kBackground | kWhite | kTitles | kGrid | kAxisTexts | kTraces);
    Relayout(saved);
}

void CNewPlot::DrawForLimitReport(QPainter& p, const PixelRect& rect) {
    const PixelRect saved = layout.chart;
    Relayout(rect);
    DrawParts(p, kBackground | kWhite | kTitles | kGrid | kAxisTexts | kTraces | kTraceNames |
                     kLimitLabels | kMarkers);
    Relayout(saved);
}

std::vector<CNewTrace*> CNewPlot::DrawingOrder() const {
    std::vector<CNewTrace*> order;
    CNewTrace* active = nullptr;
    for (int i = 0; i < GetTraceCount(); ++i) {
        CNewTrace* t = GetTrace(i);
        if (!t->IsShown())
            continue;
        if (t->IsActive() && active == nullptr)
            active = t;
        else
            order.push_back(t);
    }
    if (active != nullptr)
        order.push_back(active);
    return order;
}

int TracePenWidth(int attributeWidth, bool activeInActiveChart, int pointCount) {
    if (pointCount > CNewPlot::kWidePenPointLimit)
        return 0;
    if (activeInActiveChart)
        return attributeWidth >= 1 ? 2 * attributeWidth : 2;
    return attributeWidth > 0 ? attributeWidth : 0;
}

CDisplayFormat* CNewPlot::DefaultDisplayFormat() {
    // The model hands out its default format only while no trace is active.
    std::vector<CNewTrace*> active;
    for (int i = 0; i < GetTraceCount(); ++i) {
        if (GetTrace(i)->IsActive()) {
            active.push_back(GetTrace(i));
            GetTrace(i)->SetActive(false);
        }
    }
    CDisplayFormat* format = GetDisplayFormat();
    for (CNewTrace* t : active)
        t->SetActive(true);
    return format;
}

void CNewPlot::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteString(title);
        ar.WriteString(subtitle);
        DefaultDisplayFormat()->Serialize(ar);
        ar.WriteByte(IsActive() ? 1 : 0);
        ar.WriteByte(maximized ? 1 : 0);
        traceNames.Serialize(ar);
        ar.WriteInt32(GetTraceCount());
        for (int i = 0; i < GetTraceCount(); ++i)
            ar.WriteInt32(GetTrace(i)->GetId());
        ar.WriteInt32(static_cast<int>(GetPalette().size()));
        for (CTraceAttribute& a : GetPalette())
            a.Serialize(ar);
        ar.WriteInt32(GetScaleCoupling());
        GetLimitTestSettings()->Serialize(ar);
        return;
    }
    const int schema = ar.ReadInt32();
    if (schema != 1 && schema != 2)
        CArchiveException::ThrowBadSchema(schema);
    title = ar.ReadString();
    subtitle = ar.ReadString();
    DefaultDisplayFormat()->Serialize(ar);
    const bool active = ar.ReadByte() != 0;
    maximized = ar.ReadByte() != 0;
    traceNames.Serialize(ar);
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
    CTraceAttributeArray palette = GetPalette();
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
    traceNames.RemoveAll();
    // The screen-trace registry loaded the traces; the chart takes its own by id.
    for (int id : ids) {
        std::unique_ptr<CNewTrace> t = GetScreenTraces().TakeLoadedTrace(id);
        if (!t)
            continue;
        CNewTrace* bound = t.get();
        Traces().push_back(std::move(t));
        bound->SetPlot(this);
    }
    for (int i = 0; i < GetTraceCount(); ++i)
        traceNames.Insert(std::make_unique<CTraceNameLabel>(GetTrace(i)), i);
    GetPalette() = palette;
    SetScaleCoupling(0);
    SetScaleCoupling(coupling);
    if (schema >= 2) {
        *GetLimitTestSettings() = limits;
        GetLimitTestSettings()->ApplyToAllTraces(*this);
    }
    if (active != IsActive())
        SetActive(active);
    MarkDirty(kAllLayers);
}

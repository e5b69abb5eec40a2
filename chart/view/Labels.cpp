/*
 * Keeps an owned list of labels, stacks them into an area from a chosen first one on, and decides
 * whether two scroll buttons show. Draw lays the labels out anew each time, and that layout sets
 * visibleCount, so scrolling and the pointer test work from the count of the last drawing.
 * Changing the first visible label draws nothing here but tells the host which layers are stale.
 */
#include "chart/view/Labels.h"

#include "chart/view/ChartFonts.h"
#include "chart/view/geometry/LabelColumn.h"

#include <QPainter>

CLabels::CLabels(ILabelHost* h, int first, int stepIn, int gapIn)
    : host(h), firstVisible(first), step(stepIn), gap(gapIn) {}

void CLabels::SetArea(const PixelRect& a) {
    area = a;
    if (a.IsEmpty()) {
        upVisible = downVisible = false;
        return;
    }
    upButton = {a.left, a.top - kButtonHeight, a.left + kButtonWidth, a.top};
    // The second button starts 3 pixels after the first's 40: with area.left 100 they span 100 to
    // 140 and 143 to 183. The 83 in OnMouseMove is this same total, so change them together.
    downButton = {a.left + 43, a.top - kButtonHeight, a.left + 43 + kButtonWidth, a.top};
}

int CLabels::Insert(std::unique_ptr<CLabel> label, int position) {
    if (position < 0 || position >= GetCount()) {
        labels.push_back(std::move(label));
        return GetCount() - 1;
    }
    labels.insert(labels.begin() + position, std::move(label));
    return position;
}

void CLabels::RemoveAt(int index) {
    if (index >= 0 && index < GetCount())
        labels.erase(labels.begin() + index);
}

void CLabels::RemoveAll() {
    labels.clear();
}

CLabel* CLabels::GetAt(int index) const {
    return index >= 0 && index < GetCount() ? labels[index].get() : nullptr;
}

void CLabels::SetFirstVisible(int index) {
    firstVisible = index;
    if (host != nullptr) {
        host->InvalidateTraces();
        host->InvalidateMarkers();
    }
}

QFont CLabels::DrawingFont() const {
    return customFont ? MakeChartFont(*customFont) : ChartFont("MarkerReadoutFont");
}

void CLabels::Draw(QPainter& p) {
    const QFont font = DrawingFont();
    Layout(font);
    // Starting at 3 with a visibleCount of 4 draws labels 3 to 6, or fewer when the list ends
    // sooner.
    for (int i = firstVisible; i < firstVisible + visibleCount && i < GetCount(); ++i) {
        if (i >= 0)
            labels[i]->Draw(p, font);
    }
}

void CLabels::Layout(const QFont& font) {
    std::vector<int> heights;
    for (auto& l : labels)
        heights.push_back(l->CalcSize(area.Width(), area.Height(), font).height);
    const LabelColumnResult r = LayoutBaseColumn(heights, area.top, area.bottom, firstVisible);
    visibleCount = r.visibleCount;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const LabelPlacement& pl = r.labels[i];
        if (pl.placed)
            labels[i]->Place(area.left, pl.top, area.right, pl.top + pl.height);
        else
            labels[i]->Unplace();
    }
}

void CLabels::OnDoubleClick(int, int, bool&, bool&) {}
void CLabels::OnButtonDown(int, int, bool&, bool&) {}

void CLabels::OnMouseMove(int x, int y, bool&, bool&) {
    bool show = false;
    if (host != nullptr && host->GetInnerRect().Contains(x, y) && host->IsActive() &&
        (visibleCount < GetCount() || firstVisible > 0)) {
        // Integer margins widen both targets: an area 400 high gains 12 pixels above and below,
        // and the 83 by 20 strip gains 16 and 4.
        const int dy = area.Height() * 3 / 100;
        const PixelRect near{area.left, area.top - dy, area.right, area.bottom + dy};
        const PixelRect strip{area.left, area.top - kButtonHeight, area.left + 83, area.top};
        const int sx = strip.Width() * 20 / 100;
        const int sy = strip.Height() * 20 / 100;
        const PixelRect nearStrip{strip.left - sx, strip.top - sy, strip.right + sx,
                                  strip.bottom + sy};
        show = near.Contains(x, y) || nearStrip.Contains(x, y);
    }
    upVisible = downVisible = show;
}

void CLabels::ScrollUp() {
    // The leading :: picks the free function; without it the name would resolve to this member,
    // which takes no arguments.
    SetFirstVisible(::ScrollUp(firstVisible, step));
}

void CLabels::ScrollDown() {
    SetFirstVisible(::ScrollDown(firstVisible, step, GetCount(), visibleCount));
}

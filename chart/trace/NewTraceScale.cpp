// The display formats of a trace and its default, data and autoscale ranges.
#include "chart/scale/NiceRange.h"
#include "chart/trace/NewTrace.h"
#include "model/data/UnsolvedMark.h"
#include "model/format/DisplayFormat.h"
#include "model/format/PlotFormat.h"

#include <cmath>

namespace {

// The start range is inverted on purpose: the first value widens both ends, and if no value
// counts, maximum stays below minimum, which callers read as no data.
constexpr double kStartMin = 1e100;
constexpr double kStartMax = -1e100;

bool ColeCole(int f) {
    return IsColeColeFormat(f);
}
bool PolarOrSmith(int f) {
    return IsPolarOrSmithFormat(f);
}

// The format map is keyed by 16 bits, so every lookup and insertion must pass through this
// conversion to agree.
std::uint16_t Key(int format) {
    return static_cast<std::uint16_t>(format);
}

// Only values make extents: a pole (SWR at |S| = 1), a NaN or the mark of a point without a
// value (9999) has no place on an axis.
void Widen(double v, double& minimum, double& maximum) {
    if (!std::isfinite(v) || velloran::IsUnsolvedMarkValue(v))
        return;
    if (v < minimum)
        minimum = v;
    // Not an else branch: the first value has to set both ends. Starting from the inverted range,
    // a lone 5 gives 5 to 5.
    if (v > maximum)
        maximum = v;
}

void DefaultY(int format, double& minimum, double& maximum) {
    struct Range {
        double lo, hi;
    };
    // The row number is the plot format, so a new format needs its row at the matching position.
    // The assertion checks the number of rows but not their order.
    static constexpr Range kRanges[] = {{0, 100},  {0, 100},    {0, 20},     {0, 10},  {0, 100},
                                        {0, 100},  {0, 20},     {0, 10},     {0, 100}, {-50, 50},
                                        {0, 1},    {-225, 225}, {-225, 225}, {0, 1},   {0, 1},
                                        {-50, 50}, {1, 11},     {-10, 10},   {-10, 10}};
    static_assert(std::size(kRanges) == kPlotFormatCount);
    const Range r = format >= 0 && format < kPlotFormatCount ? kRanges[format] : kRanges[0];
    minimum = r.lo;
    maximum = r.hi;
}

// An axis needs some width: 5 to 5 becomes 4 to 6.
void WidenEqual(double& minimum, double& maximum) {
    if (minimum == maximum) {
        minimum -= 1.0;
        maximum += 1.0;
    }
}

} // namespace

void CNewTrace::LogAdjust(bool logAxis, double& minimum, double& maximum) const {
    if (!logAxis || minimum > 0.0)
        return;
    minimum = 1.0;
    if (maximum <= 1.0)
        maximum = 2.0;
}

// Creates the format for the current plot format when the map has none. The reference added here
// belongs to the map and is given back by SetDisplayFormatFor.
CDisplayFormat* CNewTrace::GetDisplayFormat() {
    const auto it = m_formats.find(Key(m_plotFormat));
    if (it != m_formats.end() && it->second != nullptr)
        return it->second;
    auto* format = new CDisplayFormat(m_plotFormat);
    format->AddRef();
    // Must come before SetDefaultScale, which looks the format up in the map and does nothing if
    // it is not there.
    m_formats[Key(m_plotFormat)] = format;
    SetDefaultScale();
    return format;
}

CDisplayFormat* CNewTrace::FindDisplayFormat(int format) const {
    const auto it = m_formats.find(Key(format));
    return it != m_formats.end() ? it->second : nullptr;
}

void CNewTrace::SetDisplayFormat(CDisplayFormat* format) {
    GetDisplayFormat();
    SetDisplayFormatFor(m_plotFormat, format);
}

// The map holds one reference on each format it stores. Passing null just removes the entry, and
// GetDisplayFormat builds a fresh one when the format is next needed.
void CNewTrace::SetDisplayFormatFor(int plotFormat, CDisplayFormat* format) {
    if (format != nullptr)
        format->AddRef(); // first: the same object may be stored already
    const auto it = m_formats.find(Key(plotFormat));
    if (it != m_formats.end()) {
        if (it->second != nullptr)
            it->second->Release();
        m_formats.erase(it);
    }
    if (format != nullptr)
        m_formats[Key(plotFormat)] = format;
}

void CNewTrace::GetDefaultXRange(double& minimum, double& maximum) {
    if (ColeCole(m_plotFormat)) {
        minimum = 0.0;
        maximum = 100.0;
    } else if (PolarOrSmith(m_plotFormat)) {
        minimum = 0.0;
        maximum = 1.0;
    } else if (!m_x.empty()) {
        minimum = m_x.front();
        maximum = m_x.back();
    } else {
        minimum = maximum = 0.0;
    }
    // Looks the format up without creating it. With no format there is no log setting to respect,
    // and the range stays as it is.
    if (const CDisplayFormat* d = FindDisplayFormat(m_plotFormat))
        LogAdjust(d->IsLogX(), minimum, maximum);
}

void CNewTrace::GetDefaultYRange(double& minimum, double& maximum) {
    DefaultY(m_plotFormat, minimum, maximum);
    if (const CDisplayFormat* d = FindDisplayFormat(m_plotFormat))
        LogAdjust(d->IsLogY(), minimum, maximum);
}

void CNewTrace::SetDefaultScale() {
    CDisplayFormat* d = FindDisplayFormat(m_plotFormat);
    if (d == nullptr)
        return;
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    GetDefaultXRange(x0, x1);
    GetDefaultYRange(y0, y1);
    // A trace with one point, or none, gives equal x ends, so the range is widened before it
    // reaches the scale.
    WidenEqual(x0, x1);
    WidenEqual(y0, y1);
    CScale* s = d->GetScale();
    s->xMin = x0;
    s->xMax = x1;
    s->yMin = y0;
    s->yMax = y1;
}

// The meaning depends on the plot format: the extent of the x values for Cole-Cole, the radius
// from 0 for polar and Smith, and otherwise the x range the scale has now, whatever the data.
void CNewTrace::GetXDataRange(double& minimum, double& maximum) {
    minimum = kStartMin;
    maximum = kStartMax;
    const std::size_t n = std::min(m_x.size(), m_y.size());
    if (ColeCole(m_plotFormat)) {
        for (std::size_t i = 0; i < n; ++i)
            Widen(m_x[i], minimum, maximum);
    } else if (PolarOrSmith(m_plotFormat)) {
        minimum = 0.0;
        for (std::size_t i = 0; i < n; ++i) {
            // The mark has to be tested on each part before squaring, because the radius made from
            // it is an ordinary finite number that would stretch the chart.
            if (velloran::IsUnsolvedMarkValue(m_x[i]) || velloran::IsUnsolvedMarkValue(m_y[i]))
                continue;
            // The distance from the centre: a point at 3, 4 counts as 5. With no usable point,
            // maximum keeps its negative start below the minimum of 0.
            const double r = std::sqrt(m_x[i] * m_x[i] + m_y[i] * m_y[i]);
            if (std::isfinite(r) && r > maximum)
                maximum = r;
        }
    } else {
        const CScale* s = GetDisplayFormat()->GetScale();
        minimum = s->xMin;
        maximum = s->xMax;
    }
}

// For the formats with a plain x axis, the extent is taken over the part of the trace the x scale
// shows, so autoscaling y follows a zoom in x. The search relies on ascending x values.
void CNewTrace::GetYDataRange(double& minimum, double& maximum) {
    if (ColeCole(m_plotFormat)) {
        minimum = kStartMin;
        maximum = kStartMax;
        const std::size_t n = std::min(m_x.size(), m_y.size());
        for (std::size_t i = 0; i < n; ++i)
            Widen(m_y[i], minimum, maximum);
        return;
    }
    if (PolarOrSmith(m_plotFormat)) {
        GetXDataRange(minimum, maximum);
        return;
    }
    minimum = kStartMin;
    maximum = kStartMax;
    const CScale* s = GetDisplayFormat()->GetScale();
    const std::size_t n = std::min(m_x.size(), m_y.size());
    std::size_t start = 0;
    // Written as a negated comparison so that a NaN in x is skipped too. With x values 1 to 5 and
    // a scale of 2 to 4, start stops at index 1 and end at index 3.
    while (start < n && !(m_x[start] >= s->xMin))
        ++start;
    if (start == n)
        return;
    // An empty trace has already returned above, since start equals n there, so n - 1 cannot wrap
    // around.
    std::size_t end = n - 1;
    while (end > start && !(m_x[end] <= s->xMax))
        --end;
    for (std::size_t i = start; i <= end; ++i)
        Widen(m_y[i], minimum, maximum);
}

// With a plain x axis the scale is handed back unchanged, so Autoscale then alters only y.
void CNewTrace::GetAutoXRange(double& minimum, double& maximum) {
    const int f = m_plotFormat;
    if (!ColeCole(f) && !PolarOrSmith(f)) {
        const CScale* s = GetDisplayFormat()->GetScale();
        minimum = s->xMin;
        maximum = s->xMax;
        return;
    }
    GetXDataRange(minimum, maximum);
    if (maximum < minimum)
        return; // no data: the range stays unusable, so autoscale leaves the scale
    // NiceRange takes the maximum first, the reverse of the order used by the functions here.
    NiceRange(maximum, minimum);
    if (PolarOrSmith(f)) {
        // The rounded range may not start at 0, but a radius must, so the sizes of both ends are
        // added. Ends of -1 and 5 would give 0 to 6.
        maximum = std::fabs(maximum) + std::fabs(minimum);
        minimum = 0.0;
    }
    LogAdjust(GetDisplayFormat()->IsLogX(), minimum, maximum);
}

void CNewTrace::GetAutoYRange(double& minimum, double& maximum) {
    if (PolarOrSmith(m_plotFormat)) {
        GetAutoXRange(minimum, maximum);
        return;
    }
    GetYDataRange(minimum, maximum);
    if (maximum < minimum)
        return;
    NiceRange(maximum, minimum);
    LogAdjust(GetDisplayFormat()->IsLogY(), minimum, maximum);
}

// Works out both axes before writing either, so a trace without usable data keeps its whole scale.
void CNewTrace::Autoscale() {
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    GetAutoXRange(x0, x1);
    GetAutoYRange(y0, y1);
    CDisplayFormat* d = FindDisplayFormat(m_plotFormat);
    // The negated comparisons refuse a NaN as well as an empty or inverted range.
    if (!(x1 > x0) || !(y1 > y0) || d == nullptr)
        return;
    CScale* s = d->GetScale();
    s->xMin = x0;
    s->xMax = x1;
    s->yMin = y0;
    s->yMax = y1;
}

// Moves the x scales along when the sweep changes. A scale that covered the whole former sweep
// takes the new one: after 1 to 10, a new sweep of 2 to 20 turns a scale of 1 to 10 into 2 to 20.
// A zoomed scale of 3 to 5 is left for the fitting step.
void CNewTrace::FollowFrequencyRange() {
    const Values& f = GetFrequencyList();
    // False until a sweep with its end above its start has been recorded, so the first call has
    // nothing to compare with.
    const bool seen = m_followedMax > m_followedMin;
    if (!f.empty() && seen && (f.front() != m_followedMin || f.back() != m_followedMax)) {
        for (auto& [key, format] : m_formats) {
            if (format == nullptr || key == 0 || ColeCole(key) || PolarOrSmith(key))
                continue;
            CScale* s = format->GetScale();
            if (s->xMin <= m_followedMin && s->xMax >= m_followedMax) {
                s->xMin = f.front();
                s->xMax = f.back();
                WidenEqual(s->xMin, s->xMax);
            }
        }
    }
    FitXScalesToFrequencyRange();
    // Recorded last, because the comparison above needs the former sweep. An empty list leaves the
    // record alone.
    if (!f.empty()) {
        m_followedMin = f.front();
        m_followedMax = f.back();
    }
}

void CNewTrace::FitXScalesToFrequencyRange() {
    const Values& f = GetFrequencyList();
    if (f.empty())
        return;
    const double fmin = f.front();
    const double fmax = f.back();
    for (auto& [key, format] : m_formats) {
        if (format == nullptr || key == 0 || ColeCole(key) || PolarOrSmith(key))
            continue;
        CScale* s = format->GetScale();
        double lo = s->xMin;
        double hi = s->xMax;
        // A scale that lies wholly outside the sweep, or only touches its end, shares no span with
        // it and takes the full sweep. With a sweep of 2 to 10, a scale of 1 to 2 becomes 2 to 10.
        if ((lo <= fmin && hi <= fmin) || (lo >= fmax && hi >= fmax)) {
            lo = fmin;
            hi = fmax;
        } else if (lo < fmin) {
            lo = fmin;
        } else if (hi > fmax) {
            hi = fmax;
        }
        // A sweep of one frequency can bring both ends together: a scale of 1 to 3 with a sweep at
        // 5 becomes 5 to 5, then 4 to 6.
        WidenEqual(lo, hi);
        s->xMin = lo;
        s->xMax = hi;
    }
}

/*
 * Builds a marker's readout by interpolating the trace at the marker's position, turning the
 * result into differences for a delta marker, and passing it on to be formatted in the trace's own
 * plot and display formats.
 */
#include "chart/trace/TraceReadout.h"

#include "chart/trace/NewTrace.h"

std::optional<MarkerReadoutTexts> BuildTraceMarkerReadout(CNewTrace& trace, int slot,
                                                          bool activeMark) {
    const CMarker* m = trace.PeekMarker(slot);
    if (m == nullptr || !m->IsOn())
        return std::nullopt;
    double stimulus = m->GetPosition();
    double x = 0.0;
    double y = 0.0;
    if (!trace.InterpolateAt(stimulus, x, y))
        return std::nullopt;
    // The reference marker itself is read absolutely; measured against itself it would show only
    // zeros.
    const bool delta = m->IsDelta() && slot != CMarker::kReference;
    if (delta) {
        if (const CMarker* ref = trace.PeekMarker(CMarker::kReference)) {
            double rx = 0.0;
            double ry = 0.0;
            trace.InterpolateAt(ref->GetPosition(), rx, ry);
            stimulus -= ref->GetPosition();
            x -= rx;
            y -= ry;
        }
    }
    return BuildMarkerReadout(slot, activeMark, delta, stimulus, x, y, trace.GetPlotFormat(),
                              *trace.GetDisplayFormat());
}

#include "app/discontinuity/DiscontinuityHook.h"

#include "engine/line/Line.h"
#include "model/containers/ActiveMeasMgr.h"
#include "model/containers/DataContainer.h"
#include "setup/line/sheet/DiscontinuityDetector.h"

#include <vector>

namespace discontinuity {

namespace {
constexpr int kResults = 8;
} // namespace

double CutoffHz(const CLine& line) {
    return line.holder.GetCutoffFrequencyHz();
}

void DetectDiscontinuities(double cutoffHz, double thicknessM, double tolerance, double threshold,
                           bool omit, CDataContainer& container) {
    // Emptied first, so that the plot data below is not bridged.
    container.SetGaps({});
    std::vector<double> f1, f2, f5, f6, epsReal, epsImag, muReal, muImag, unused;
    const bool read = container.GetPlotData(1, f1, unused, epsReal) &&
                      container.GetPlotData(2, f2, unused, epsImag) &&
                      container.GetPlotData(5, f5, unused, muReal) &&
                      container.GetPlotData(6, f6, unused, muImag);
    const std::size_t n = f1.size();
    container.SetInterpolateGaps(omit);
    if (!read || epsImag.size() != n || muReal.size() != n || muImag.size() != n ||
        epsReal.size() != n) {
        return;
    }
    std::vector<CComplex> eps, mu;
    eps.reserve(n);
    mu.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        eps.emplace_back(epsReal[i], -epsImag[i]);
        mu.emplace_back(muReal[i], -muImag[i]);
    }
    std::vector<IndexRange> ranges;
    CDiscontinuityDetector(cutoffHz, thicknessM, tolerance, threshold, f1, std::move(eps),
                           std::move(mu))
        .FindOmitRanges(ranges);
    std::vector<CDataContainer::Gap> gaps;
    gaps.reserve(ranges.size());
    for (const IndexRange& r : ranges) {
        gaps.emplace_back(r.first, r.second);
    }
    container.SetGaps(gaps);
}

void MarkChannelDiscontinuities(const CLine* activeChannel, int channel,
                                const DiscontinuitySettings& settings, CActiveMeasMgr& registry) {
    if (activeChannel == nullptr || activeChannel->options.model != NRW) {
        return;
    }
    for (int kind = 0; kind <= 2; ++kind) {
        CDataContainer* c = registry.GetContainer(kResults, CMeasDataId(channel, kind));
        if (settings.detectionOn) {
            DetectDiscontinuities(CutoffHz(*activeChannel),
                                  activeChannel->holder.GetSampleThicknessM(), settings.tolerance,
                                  settings.threshold, settings.omit, *c);
        } else {
            c->SetGaps({});
        }
    }
}

} // namespace discontinuity

/*
 * Wraps the two material fits so that a test can run them on a CLine. Polynomial and Ht pass in
 * the measured S11 and S21, a geometry and the channel's estimate. While a fit runs, its progress
 * and statistics go through ChannelReport to the channel, and its request to confirm the estimate
 * goes through ChannelPrompt. Both adapters hold a reference to the line, so it must outlive them.
 */
#pragma once
// The fits run as the drivers run them: the channel's progress window, report and estimate
// prompt behind the fits' hooks.

#include "engine/line/Line.h"
#include "engine/models/HtModel.h"
#include "engine/models/PolynomialFit.h"

#include <string>

namespace drivertest {

// The channel's sample and sweep as the drivers hand them to the fits.
velloran::engine::SlabGeometry Geometry(const CLine& line) {
    return {line.holder.GetSampleThicknessM(), line.holder.GetCutoffFrequencyHz(),
            line.sweep.frequencyList, line.sweep.numPoints, line.constants};
}

class ChannelReport : public velloran::engine::FitObserver {
public:
    explicit ChannelReport(CLine& line) : line_(line) {}
    void Progress(const std::string& text, const std::string& continueText, int range) override {
        line_.ShowFitProgress(text, continueText, 0, range);
    }
    void CloseProgress() override { line_.CloseFitProgress(); }
    void Statistics(const velloran::engine::FitStatistics& f) override {
        line_.ShowFitStatistics(f.order, f.model, f.maxTransmission, f.maxReflection,
                                f.averageTransmission, f.averageReflection, f.spreadReflection,
                                f.spreadTransmission);
    }

private:
    CLine& line_;
};

velloran::engine::ConfirmEstimate ChannelPrompt(CLine& line) {
    // The estimate passed to the hook is ignored; the channel's own confirmation runs instead.
    return [&line](velloran::engine::InitialEstimate&) { line.ConfirmInitialEstimate(); };
}

// Thickness, cutoff and point count come from the caller, not from the holder and sweep as in
// Geometry, so a test can vary them without changing the channel.
velloran::engine::PolynomialFit Polynomial(CLine& line, double thickness, double fc, int count) {
    ChannelReport report(line);
    velloran::engine::PolynomialFitOptions options;
    options.polynomialOrder = line.options.polynomialOrder;
    options.fitPermeability = line.options.fitPermeability;
    options.verifyEstimate = line.options.verifyEstimate != 0;
    options.model = line.options.model;
    // The options keep a bare pointer to this local report, so they must not be used after the
    // function returns.
    options.observer = &report;
    return velloran::engine::CalculatePolynomialModel(
        line.measured.s11, line.measured.s21,
        {thickness, fc, line.sweep.frequencyList, count, line.constants}, options, line.estimate,
        ChannelPrompt(line));
}

velloran::engine::Material Ht(CLine& line, double thickness, double fc, int count) {
    ChannelReport report(line);
    return velloran::engine::CalculateHtModel(
        line.measured.s11, line.measured.s21,
        {thickness, fc, line.sweep.frequencyList, count, line.constants},
        {line.options.model, &report}, line.estimate, ChannelPrompt(line));
}

} // namespace drivertest

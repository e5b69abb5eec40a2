/*
 * Scales both ends of the channel's sweep by their unit factors, tests them and the number of
 * points against the analyzer's limits, and shows a single warning naming what lies outside.
 */
#include "engine/line/LineArchiveLimits.h"

#include "engine/line/Line.h"
#include "engine/line/LineUnits.h"
#include "platform/operator/Operator.h"

bool CheckFileAgainstInstrument(const CLine& line) {
    namespace op = velloran::op;
    if (!line.instrument)
        return true;
    const AnalyzerLimits& a = line.analyzer;
    const double start = line.sweep.startFrequency * GetFrequencyFactor(line.sweep.startUnit);
    const double stop = line.sweep.stopFrequency * GetFrequencyFactor(line.sweep.stopUnit);
    // The strict comparisons let a value equal to a limit pass.
    const auto outside = [&](double f) {
        return f < a.analyzerMinFrequency || f > a.analyzerMaxFrequency;
    };
    // Testing the two ends is enough for the whole range, since the points between them cannot lie
    // further out, whichever end is higher.
    const bool range = outside(start) || outside(stop);
    const int n = line.sweep.numPoints;
    const bool points = n < a.analyzerMinPoints || n > a.analyzerMaxPoints;
    if (!range && !points)
        return true;
    // At least one test has failed here, so the last arm can only mean the number of points.
    const char* what =
        range && points
            ? "The frequency range and the number of points of this file are beyond the limit of "
              "the analyzer."
        : range ? "The frequency range of this file is beyond the limit of the analyzer."
                : "The number of points of this file is beyond the limit of the analyzer.";
    op::Current().MessageBox(std::string(what) +
                                 "\n\nThe instrument settings do not correspond to the software "
                                 "settings. Change the setup to be within the limit of the "
                                 "analyzer before making a new measurement.",
                             "Warning", op::kOk | op::kIconExclamation);
    return false;
}

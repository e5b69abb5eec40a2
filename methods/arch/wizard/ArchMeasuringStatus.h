#pragma once
// While a measuring page of the arch wizard sweeps a position (seconds of the analyzer's
// pauses per parameter), the suite's status window says which standard, position and
// parameter is being measured, and the analyzer's waits serve the windows so that they
// repaint (ArchStatusPump). The window offers no Cancel: a measurement runs to its end, and
// the wizard's own window takes no input meanwhile (its runner's business).

#include "methods/arch/channel/ArchStatusPump.h"
#include "platform/operator/Operator.h"

#include <memory>
#include <string>
#include <string_view>

class IMeas;

namespace velloran::arch {

class ArchMeasuringStatus {
public:
    // Shows the window titled `caption` over the measurement of `standard` ("the metal
    // plate") in `position` ("TE") on `analyzer`, whose waits it serves from now on.
    ArchMeasuringStatus(IMeas& analyzer, std::string_view caption, std::string_view standard,
                        std::string_view position);
    // Closes the window; the analyzer's waits have no observer again.
    ~ArchMeasuringStatus();
    ArchMeasuringStatus(const ArchMeasuringStatus&) = delete;
    ArchMeasuringStatus& operator=(const ArchMeasuringStatus&) = delete;

    // A step boundary: the text names `step` ("S21", "sweep") and the windows are served.
    void Step(std::string_view step);
    // The windows are served.
    void Serve();

private:
    std::string lead_;
    std::unique_ptr<op::StatusWindow> window_;
    ArchStatusPump pump_;
};

} // namespace velloran::arch

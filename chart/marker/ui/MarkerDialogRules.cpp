/*
 * Turns the marker dialog's input into undoable commands, and a marker's state into texts and
 * boxes. Apart from coupling, a change first checks the slot and the active trace and then takes
 * that trace's id, so the command stays with that trace even if another becomes active later.
 * Select activates an on marker directly, outside the history. Texts are in megahertz and command
 * positions in hertz, and every change of unit uses kHzPerMHz.
 */
#include "chart/marker/ui/MarkerDialogRules.h"

#include "chart/marker/Marker.h"
#include "chart/marker/MarkerSnap.h"
#include "chart/markercmd/MarkerCommands.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "model/command/CommandHistory.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace {

constexpr double kHzPerMHz = 1e6;
constexpr std::size_t kMaxTextLength = 127;

} // namespace

CMarkerDialogRules::CMarkerDialogRules(CPlotModel* chart, IMarkerCommandTarget& target,
                                       CCommandHistory& history)
    : chart(chart), target(target), history(history) {}

std::vector<std::string> CMarkerDialogRules::SlotNames() {
    std::vector<std::string> names{"Reference"};
    for (int slot = 1; slot < CMarker::kSlotCount; ++slot)
        names.push_back("Marker " + std::to_string(slot));
    return names;
}

CNewTrace* CMarkerDialogRules::ActiveTrace() const {
    return chart != nullptr ? chart->GetActiveTrace() : nullptr;
}

// A true result also means that chart is not null, since ActiveTrace gives null without a chart,
// so callers use both without further checks.
bool CMarkerDialogRules::Usable(int slot) const {
    return slot >= 0 && slot < CMarker::kSlotCount && ActiveTrace() != nullptr;
}

int CMarkerDialogRules::InitialSlot() const {
    const CNewTrace* trace = ActiveTrace();
    const int active = trace != nullptr ? trace->GetActiveMarkerIndex() : -1;
    return active >= 0 ? active : 1;
}

bool CMarkerDialogRules::IsCouplingOn() const {
    return target.IsMarkerCouplingOn();
}

std::optional<MarkerControls> CMarkerDialogRules::Select(int slot) {
    // Usable is not asked here because a chart without an active trace still gets controls, with
    // the middle of its x range as text.
    if (slot < 0 || slot >= CMarker::kSlotCount || chart == nullptr)
        return std::nullopt;
    CNewTrace* trace = ActiveTrace();
    const CMarker* marker = trace != nullptr ? trace->PeekMarker(slot) : nullptr;
    MarkerControls controls;
    controls.deltaEnabled = slot != CMarker::kReference;
    if (marker != nullptr && marker->IsOn()) {
        chart->ActivateMarker(trace->GetId(), slot);
        controls.on = true;
        controls.setAt = FormatMegahertz(marker->GetPosition() / kHzPerMHz);
    } else {
        double maximum = 0, minimum = 0;
        chart->GetXRange(maximum, minimum);
        // For a range of 1 GHz to 3 GHz this shows 2000.000000.
        controls.setAt = FormatMegahertz((maximum + minimum) / 2 / kHzPerMHz);
    }
    if (marker != nullptr) {
        controls.delta = marker->IsDelta();
        controls.discrete = marker->IsDiscrete();
    }
    return controls;
}

void CMarkerDialogRules::SwitchOn(int slot, bool on, const std::string& setAt, bool delta,
                                  bool discrete) {
    if (!Usable(slot))
        return;
    const int id = ActiveTrace()->GetId();
    // Text without a number becomes 0 Hz, which the command then raises to the trace's first
    // frequency if that is higher.
    if (on)
        history.Execute(new CMarkerOnCommand(&target, id, slot, ParseMegahertz(setAt) * kHzPerMHz,
                                             delta, discrete, true));
    else
        history.Execute(new CMarkerOffCommand(&target, id, slot, true));
}

// The delta and discrete commands have no coupled flag, so they change this one trace even while
// coupling is on.
void CMarkerDialogRules::SwitchDelta(int slot, bool on) {
    if (!Usable(slot))
        return;
    const int id = ActiveTrace()->GetId();
    if (on)
        history.Execute(new CDeltaMarkerOnCommand(&target, id, slot));
    else
        history.Execute(new CDeltaMarkerOffCommand(&target, id, slot));
}

void CMarkerDialogRules::SwitchDiscrete(int slot, bool on) {
    if (!Usable(slot))
        return;
    const int id = ActiveTrace()->GetId();
    if (on)
        history.Execute(new CDiscreteMarkerOnCommand(&target, id, slot));
    else
        history.Execute(new CDiscreteMarkerOffCommand(&target, id, slot));
}

// Coupling belongs to the target and not to a slot, so it can be switched without an active trace;
// -1 then stands for no trace to take positions from.
void CMarkerDialogRules::SwitchCoupling(bool on) {
    if (on) {
        const CNewTrace* trace = ActiveTrace();
        history.Execute(
            new CMarkerCouplingOnCommand(&target, trace != nullptr ? trace->GetId() : -1));
    } else {
        history.Execute(new CMarkerCouplingOffCommand(&target));
    }
}

std::optional<MarkerControls> CMarkerDialogRules::AllOff(int slot) {
    if (!Usable(slot))
        return std::nullopt;
    history.Execute(new CAllMarkersOffCommand(&target, ActiveTrace()->GetId()));
    return Select(slot);
}

std::optional<std::string> CMarkerDialogRules::SetAt(int slot, const std::string& setAt) {
    if (!Usable(slot))
        return std::nullopt;
    CNewTrace* trace = ActiveTrace();
    const CMarker* marker = trace->PeekMarker(slot);
    if (marker == nullptr || !marker->IsOn())
        return std::nullopt;
    double maximum = 0, minimum = 0;
    chart->GetXRange(maximum, minimum);
    // The range ends may come in either order, and std::clamp needs the lower one first. With 1000
    // to 3000 MHz on the chart, typing 5000 gives 3e9 Hz.
    double position = std::clamp(ParseMegahertz(setAt) * kHzPerMHz, std::min(minimum, maximum),
                                 std::max(minimum, maximum));
    std::optional<std::string> shown;
    if (marker->IsDiscrete()) {
        // The snap comes after the clamp, and the edit has to show the frequency found instead of
        // the typed one.
        position = NearestFrequency(trace->GetFrequencyList(), position);
        shown = FormatMegahertz(position / kHzPerMHz);
    }
    // The 0 makes the command read the old position from the marker for undo; true lets the move
    // spread to the other traces under coupling.
    history.Execute(new CSetMarkerAtCommand(&target, trace->GetId(), slot, position, 0, true));
    return shown;
}

double CMarkerDialogRules::ParseMegahertz(const std::string& text) {
    std::string_view view(text.data(), std::min(text.size(), kMaxTextLength));
    const std::size_t start = view.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
        return 0;
    view.remove_prefix(start);
    // from_chars accepts a minus sign but no plus sign.
    if (!view.empty() && view.front() == '+')
        view.remove_prefix(1);
    double value = 0;
    // from_chars ignores the process locale, which the GUI may have set to a decimal comma.
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    (void)end;
    // Text such as "inf" or "nan" parses without an error, hence the finite test. Whatever follows
    // the number is ignored: "12.5 MHz" gives 12.5.
    return error == std::errc() && std::isfinite(value) ? value : 0;
}

std::string CMarkerDialogRules::FormatMegahertz(double megahertz) {
    char text[64];
    const auto [end, error] =
        std::to_chars(text, text + sizeof text, megahertz, std::chars_format::fixed, 6);
    // to_chars writes no terminating zero, so the string is built up to end. A number too long for
    // the 64 characters gives the zero text.
    return error == std::errc() ? std::string(text, end) : std::string("0.000000");
}

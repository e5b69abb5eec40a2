#pragma once
// What the "Marker" dialog's controls do, Qt-free: the texts and states it shows for a slot
// and the undoable command each control runs on the active trace of its chart. Slots are 0
// (the reference marker) to 9; kNoSlot, or a chart without an active trace, does nothing.

#include <optional>
#include <string>
#include <vector>

class CCommandHistory;
class CNewTrace;
class CPlotModel;
class IMarkerCommandTarget;

// The controls as they stand for one slot.
struct MarkerControls {
    std::string setAt; // MHz, "%f"
    bool on = false;
    bool delta = false;
    bool discrete = false;
    bool deltaEnabled = true; // the reference marker cannot be a delta marker
};

class CMarkerDialogRules {
public:
    static constexpr int kNoSlot = -1;

    // chart may be null; the target runs the commands, the history records them.
    CMarkerDialogRules(CPlotModel* chart, IMarkerCommandTarget& target, CCommandHistory& history);

    // "Reference", then "Marker 1" to "Marker 9".
    static std::vector<std::string> SlotNames();
    // The active marker's slot; 1 when the active trace has none.
    int InitialSlot() const;
    bool IsCouplingOn() const;

    // A new selection: an on marker becomes the active one, without an undo step.
    std::optional<MarkerControls> Select(int slot);
    // "On": on at the typed MHz with the delta and discrete boxes, or off; both coupled.
    void SwitchOn(int slot, bool on, const std::string& setAt, bool delta, bool discrete);
    void SwitchDelta(int slot, bool on);
    void SwitchDiscrete(int slot, bool on);
    void SwitchCoupling(bool on);
    // All markers of the active trace off; the controls as then shown for slot.
    std::optional<MarkerControls> AllOff(int slot);
    // "Set At:" left or confirmed: moves an on marker, coupled, to the typed MHz clamped to
    // the chart's x range, a discrete one onto the nearest measured frequency. The text the
    // edit then shows when it changed, else nothing.
    std::optional<std::string> SetAt(int slot, const std::string& setAt);

    // The edit's text read as a decimal number (leading blanks and a '+' skipped, the first
    // 127 characters, 0 when it does not start with a number), and a value written with "%f".
    static double ParseMegahertz(const std::string& text);
    static std::string FormatMegahertz(double megahertz);

private:
    CNewTrace* ActiveTrace() const;
    bool Usable(int slot) const;

    CPlotModel* chart;
    IMarkerCommandTarget& target;
    CCommandHistory& history;
};

#pragma once
// The rules behind the chart view's commands that need no window: scale coupling over the
// charts, the Undo and Redo texts, where "Insert" puts a marker, where "SetAt..." puts one,
// and when "Show Errors" is offered.

#include <string>
#include <vector>

class CPlotModel;

namespace chartmenu {

// Scale coupling "Off" (0), "Chart" (1) or "All" (2) asked on the active chart; true when
// the view is to be repainted. Nothing (false) for a bad active index.
bool ApplyScaleCoupling(const std::vector<CPlotModel*>& charts, int active, int mode);

// "Undo [name]" / "Redo [name]" when possible, else the plain word.
std::string UndoRedoText(bool undo, bool possible, const std::string& name);

// The first of the marker slots 1 to 9 that is off (slot 0, the reference, is never
// chosen); -1 when all nine are on. on[k] tells whether slot k is on (10 entries).
int FirstFreeMarkerSlot(const std::vector<bool>& on);

// The position of "SetAt...": megahertz as typed, times 1e6, clamped to [xMin, xMax]; a
// discrete marker goes to the nearest point of the ascending frequency list (the lower one
// on a tie).
double SetAtPosition(double megahertz, double xMin, double xMax, bool discrete,
                     const std::vector<double>& frequencies);

struct ShowErrorsFacts {
    bool hasTrace = false;          // an active chart with an active trace
    bool materialDataTrace = false; // a data trace of kind 1
    bool ofActiveChannel = false;   // its container belongs to the active channel
    bool resultsHaveData = false;   // the document's result slot 0 holds data
    bool errorsShown = false;       // the trace shows its errors now
};
struct ShowErrorsState {
    bool enabled = false;
    bool checked = false;
};
ShowErrorsState ShowErrorsItemState(const ShowErrorsFacts& facts);

} // namespace chartmenu

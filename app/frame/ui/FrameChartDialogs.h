#pragma once
// The chart commands that the framework's menus give the document rather than the view:
// Autoscale and Default of the active chart, the "Scale" sheet ("Set Scale..."),
// "Data->Memory...", "Trace Math..." and "Marker...". Every application serves them through
// this one code under its own numbers. The dialogs run modally over the given parent; what
// the memory, trace-math and marker dialogs change goes through the process's command history,
// while scales take effect directly as view-only changes.

#include "chart/viewmenu/ChartCommandIds.h"
#include "platform/ui/core/CommandTarget.h"

class CNewView;
class QWidget;

namespace frame {

// Each opens or acts on the view's active chart; false without one (the scale commands) or
// when the dialog was cancelled. page: the Scale sheet's page to open on and the one left on
// (0 horizontal, 1 vertical).
bool AutoscaleActiveChart(CNewView& view);
bool DefaultScaleActiveChart(CNewView& view);
bool RunScaleSheet(CNewView& view, int& page, QWidget* parent);
bool RunDataToMemoryDialog(CNewView& view, QWidget* parent);
bool RunTraceMathDialog(CNewView& view, QWidget* parent);
bool RunMarkerDialog(CNewView& view, QWidget* parent);

// An application's numbers of these commands; 0 for one its menus do not have.
struct ChartDialogIds {
    velloran::ui::CommandId autoscale = chartmenu::kAutoscaleMenu;
    velloran::ui::CommandId setScale = chartmenu::kSetScaleMenu;
    velloran::ui::CommandId defaultScale = chartmenu::kDefaultScaleMenu;
    velloran::ui::CommandId dataToMemory = chartmenu::kDataToMemoryMenu;
    velloran::ui::CommandId traceMath = chartmenu::kTraceMathMenu;
    velloran::ui::CommandId marker = chartmenu::kMarkerMenu;
};

// The commands above as a command target. The scale commands and "Marker..." are enabled with
// an active chart (the marker dialog only when the chart holds a trace); the memory and
// trace-math dialogs are always offered, as their dialogs say what is missing.
class FrameChartDialogs : public velloran::ui::CommandTarget {
public:
    // parent: the window the dialogs open over; the view's window when null.
    FrameChartDialogs(CNewView& view, QWidget* parent, ChartDialogIds ids = {})
        : view_(view), parent_(parent), ids_(ids) {}
    bool ExecuteCommand(velloran::ui::CommandId id) override;
    velloran::ui::UpdateResult UpdateCommand(velloran::ui::CommandUi& ui) override;

private:
    QWidget* Parent() const;

    CNewView& view_;
    QWidget* parent_;
    ChartDialogIds ids_;
    int scalePage_ = 0; // the page the Scale sheet was left on
};

} // namespace frame

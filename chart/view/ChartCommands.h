#pragma once
// The undoable chart commands the view itself runs: a new chart (the first chart of a reset
// view) and deleting the active chart (the Delete key).

#include "model/command/Q7360RCommand.h"

#include <memory>

class CNewPlot;
class CNewView;

class CNewChartCommand : public CQ7360RCommand {
public:
    explicit CNewChartCommand(CNewView* view) : view(view) {}
    ~CNewChartCommand() override;
    std::string GetName() const override { return "New Chart"; }
    int DoExecute() override;
    int DoRedo() override;
    int DoUndo() override;

private:
    CNewView* view;
    int index = -1;
    std::unique_ptr<CNewPlot> kept;
};

// A view with one chart keeps it: the command then does nothing.
class CDeleteChartCommand : public CQ7360RCommand {
public:
    CDeleteChartCommand(CNewView* view, int index) : view(view), index(index) {}
    ~CDeleteChartCommand() override;
    std::string GetName() const override { return "Delete Chart"; }
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

private:
    CNewView* view;
    int index;
    std::unique_ptr<CNewPlot> kept;
};

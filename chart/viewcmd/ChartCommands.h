#pragma once
// The undoable chart commands of the chart view: new, delete and copy a chart, and change its
// title and subtitle. Charts are named by their index (position) in the view.

#include "model/command/Q7360RCommand.h"

#include <memory>
#include <string>

class CNewPlot;
class CNewView;

// Appends a new chart; undo takes that chart object out and redo puts it back at its index.
class CNewChartCommand : public CQ7360RCommand {
public:
    explicit CNewChartCommand(CNewView* view);
    ~CNewChartCommand() override;
    std::string GetName() const override { return "New Chart"; }
    int DoExecute() override;
    int DoRedo() override;
    int DoUndo() override;

    // The new chart's index; -1 before the first execution.
    int GetChart() const { return chart; }

private:
    CNewView* view;
    int chart = -1;
    std::unique_ptr<CNewPlot> savedChart;
};

// Deletes the chart's traces (each as a child, so undo gives them back in their order with
// their markers), then takes the empty chart out.
class CDeleteChartCommand : public CQ7360RCommand {
public:
    CDeleteChartCommand(CNewView* view, int chart);
    ~CDeleteChartCommand() override;
    std::string GetName() const override { return "Delete Chart"; }
    int OnBeforeExecute() override;
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

private:
    CNewView* view;
    int chart;
    std::unique_ptr<CNewPlot> savedChart;
};

// A new last chart with the copied chart's title, subtitle, scale coupling, palette and a
// clone of each of its traces. Everything is done by children, so one undo removes the copy.
class CCopyChartCommand : public CQ7360RCommand {
public:
    CCopyChartCommand(CNewView* view, int chart);
    std::string GetName() const override { return "Copy Chart"; }
    int OnBeforeExecute() override;

private:
    CNewView* view;
    int chart;
};

// A chart's title or subtitle changed through the view's setter for that text.
class CChartTextCommand : public CQ7360RCommand {
public:
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

protected:
    using Setter = void (CNewView::*)(int chart, const std::string& text, std::string* old);
    CChartTextCommand(CNewView* view, int chart, const std::string& newText, Setter set);

private:
    CNewView* view;
    int chart;
    std::string newText;
    std::string oldText;
    Setter set;
    bool done = false;
};

class CChartTitleCommand : public CChartTextCommand {
public:
    CChartTitleCommand(CNewView* view, int chart, const std::string& newText);
    std::string GetName() const override { return "Change Title"; }
};

class CChartSubtitleCommand : public CChartTextCommand {
public:
    CChartSubtitleCommand(CNewView* view, int chart, const std::string& newText);
    std::string GetName() const override { return "Change Subtitle"; }
};

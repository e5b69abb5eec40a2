#pragma once
// The undoable chart commands of the chart view: new, delete and copy a chart, and change its
// title and subtitle. Charts are named by their index (position) in the view.

#include "model/command/Q7360RCommand.h"

#include <memory>
#include <string>

class CPlotModel;
class CChartDocument;
class IChartDocumentSource;

// Appends a new chart; undo takes that chart object out and redo puts it back at its index.
class CNewChartCommand : public CQ7360RCommand {
public:
    explicit CNewChartCommand(IChartDocumentSource* charts);
    ~CNewChartCommand() override;
    std::string GetName() const override { return "New Chart"; }
    int DoExecute() override;
    int DoRedo() override;
    int DoUndo() override;

    // The new chart's index; -1 before the first execution.
    int GetChart() const { return chart; }

private:
    CChartDocument* doc;
    int chart = -1;
    std::unique_ptr<CPlotModel> savedChart;
};

// Deletes the chart's traces (each as a child, so undo gives them back in their order with
// their markers), then takes the empty chart out.
class CDeleteChartCommand : public CQ7360RCommand {
public:
    CDeleteChartCommand(IChartDocumentSource* charts, int chart);
    ~CDeleteChartCommand() override;
    std::string GetName() const override { return "Delete Chart"; }
    int OnBeforeExecute() override;
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

private:
    CChartDocument* doc;
    int chart;
    std::unique_ptr<CPlotModel> savedChart;
};

// A new last chart with the copied chart's title, subtitle, scale coupling, palette and a
// clone of each of its traces. Everything is done by children, so one undo removes the copy.
class CCopyChartCommand : public CQ7360RCommand {
public:
    CCopyChartCommand(IChartDocumentSource* charts, int chart);
    std::string GetName() const override { return "Copy Chart"; }
    int OnBeforeExecute() override;

private:
    CChartDocument* doc;
    int chart;
};

// A chart's title or subtitle changed through the view's setter for that text.
class CChartTextCommand : public CQ7360RCommand {
public:
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

protected:
    using Setter = void (CChartDocument::*)(int chart, const std::string& text, std::string* old);
    CChartTextCommand(IChartDocumentSource* charts, int chart, const std::string& newText,
                      Setter set);

private:
    CChartDocument* doc;
    int chart;
    std::string newText;
    std::string oldText;
    Setter set;
    bool done = false;
};

class CChartTitleCommand : public CChartTextCommand {
public:
    CChartTitleCommand(IChartDocumentSource* charts, int chart, const std::string& newText);
    std::string GetName() const override { return "Change Title"; }
};

class CChartSubtitleCommand : public CChartTextCommand {
public:
    CChartSubtitleCommand(IChartDocumentSource* charts, int chart, const std::string& newText);
    std::string GetName() const override { return "Change Subtitle"; }
};

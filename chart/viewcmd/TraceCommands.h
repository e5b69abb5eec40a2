#pragma once
// The undoable trace commands of the chart view: a new trace (of a current data set, or one
// the caller made), deleting a trace, and renaming it. Charts are named by their index in the
// view, traces by their screen-trace id.

#include "model/command/Q7360RCommand.h"
#include "model/data/MeasDataId.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

class IChannelFrequencies;
class CNewTrace;
class CChartDocument;
class IChartDocumentSource;

// Puts a trace into a chart. The command owns the trace while it is out of the chart (before
// the first execution and while undone). A bad chart index leaves the trace with the command.
class CNewTraceCommand : public CQ7360RCommand {
public:
    CNewTraceCommand(IChartDocumentSource* charts, int chart, std::unique_ptr<CNewTrace> trace,
                     bool activate);
    ~CNewTraceCommand() override;
    std::string GetName() const override { return "New Trace"; }
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

    // The id the chart gave the trace; -1 while the trace is out of the chart.
    int GetTraceId() const { return traceId; }
    int GetChart() const { return chart; }

private:
    CChartDocument* doc;
    std::unique_ptr<CNewTrace> trace;
    int chart;
    bool activate;
    int traceId = -1;
};

// A new trace showing one current data set, made the active trace of the active chart. Data
// type 8 (material results) is initialised over its channel's frequencies (asked of channels,
// which may be null) while it holds no data. A data set of which no trace can be made leaves the
// view as it was.
class CNewActiveTraceCommand : public CQ7360RCommand {
public:
    CNewActiveTraceCommand(const IChannelFrequencies* channels, IChartDocumentSource* charts,
                           const std::string& traceName, const CMeasDataId& dataId, int dataType,
                           int format);
    ~CNewActiveTraceCommand() override;
    std::string GetName() const override { return "New Trace"; }
    int DoExecute() override;
    int OnAfterExecute() override;

    // The trace's id in the chart; -1 when no trace was made or while undone.
    int GetTraceId() const;

private:
    const IChannelFrequencies* channels;
    CChartDocument* doc;
    std::string traceName;
    CMeasDataId dataId;
    int dataType;
    int format;
    std::unique_ptr<CNewTrace> trace;  // only between the own action and the child
    CNewTraceCommand* child = nullptr; // owned by the framework's child list
};

// Takes a trace out of its chart; undo puts the same object back at its position, activated.
class CDeleteTraceCommand : public CQ7360RCommand {
public:
    CDeleteTraceCommand(IChartDocumentSource* charts, int chart, int traceId);
    ~CDeleteTraceCommand() override;
    std::string GetName() const override { return "Delete Trace"; }
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

    int GetTraceId() const { return traceId; }

private:
    CChartDocument* doc;
    int chart;
    int traceId;
    std::unique_ptr<CNewTrace> savedTrace;
    int savedPosition = -1;
};

class CTraceNameCommand : public CQ7360RCommand {
public:
    CTraceNameCommand(IChartDocumentSource* charts, int chart, int traceId,
                      const std::string& newText);
    std::string GetName() const override { return "Trace Name"; }
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

private:
    CChartDocument* doc;
    int chart;
    int traceId;
    std::string newText;
    std::string oldText;
    bool done = false; // the trace was found, so oldText is its former name
};

// Deletes the traces (chart index, trace id) as before-children of owner, highest id first.
// Undo puts them back lowest id first, and a trace put back takes the lowest free id, so each
// gets its old id again: the commands that name traces by id still find theirs.
void DeleteTracesAsChildren(CQ7360RCommand& owner, IChartDocumentSource* charts,
                            std::vector<std::pair<int, int>> traces);

/*
 * Wraps edits of chart texts and traces as command objects that can be executed, undone and redone
 * on a view. Each object remembers what its undo needs: the replaced text, or the trace itself
 * with its identifier. Adding and deleting a trace mirror each other, with ownership passing
 * between the view and the command. The commands hold the view by reference, so it has to outlive
 * them.
 */
#include "chart/viewmenu/ChartTextCommands.h"

#include "chart/trace/NewTrace.h"
#include "chart/view/NewView.h"
#include "model/command/Q7360RCommand.h"

#include <memory>

namespace {
// A chart's title or subtitle, or a trace's name: undo puts the old text back.
class TextCommand : public CQ7360RCommand {
public:
    enum What { kTitle, kSubtitle, kTraceName };
    TextCommand(CNewView& view, What what, int chart, int traceId, std::string text)
        : view(view), what(what), chart(chart), traceId(traceId), text(std::move(text)) {}
    std::string GetName() const override {
        return what == kTitle ? "Chart Title" : what == kSubtitle ? "Chart Subtitle" : "Trace Name";
    }
    int DoExecute() override {
        // The replaced text is fetched on each run, redo included. Changing "A" to "B" stores "A";
        // undo writes "A" back and redo stores it afresh.
        Set(text, &old);
        return 0;
    }
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override {
        // Passes no place for the previous text, so old survives and the new text remains in its
        // own member for redo.
        Set(old, nullptr);
        return 0;
    }

private:
    void Set(const std::string& value, std::string* previous) {
        if (what == kTitle)
            view.SetPlotTitle(chart, value, previous);
        else if (what == kSubtitle)
            view.SetPlotSubtitle(chart, value, previous);
        else
            view.SetTraceName(chart, traceId, value, previous);
    }

    CNewView& view;
    What what;
    int chart, traceId;
    std::string text, old;
};

// Removes a trace and keeps it with its position for undo.
class DeleteTraceCommand : public CQ7360RCommand {
public:
    DeleteTraceCommand(CNewView& view, int chart, int traceId)
        : view(view), chart(chart), traceId(traceId) {}
    std::string GetName() const override { return "Delete Trace"; }
    int DoExecute() override {
        // The command now owns the removed trace, and position records where it stood so that undo
        // can put it back there.
        kept = view.RemoveTrace(chart, traceId, &position);
        return 0;
    }
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override {
        if (kept)
            traceId = view.InsertTrace(chart, position, kept, true);
        return 0;
    }

private:
    CNewView& view;
    int chart, traceId;
    int position = -1;
    std::unique_ptr<CNewTrace> kept;
};

// Adds a trace it owns until execution. A non-null kept means the trace is with the command and
// not in the view, which is why executing requires it and undoing requires its absence.
class NewTraceCommand : public CQ7360RCommand {
public:
    NewTraceCommand(CNewView& view, int chart, std::unique_ptr<CNewTrace> trace)
        : view(view), chart(chart), kept(std::move(trace)) {}
    std::string GetName() const override { return "New Trace"; }
    int DoExecute() override {
        if (kept)
            traceId = view.InsertTrace(chart, -1, kept, true);
        return 0;
    }
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override {
        if (!kept)
            kept = view.RemoveTrace(chart, traceId, nullptr);
        return 0;
    }

private:
    CNewView& view;
    int chart;
    int traceId = -1;
    std::unique_ptr<CNewTrace> kept;
};
} // namespace

CQ7360RCommand* MakeNewTraceCommand(CNewView& view, int chart, std::unique_ptr<CNewTrace> trace) {
    return new NewTraceCommand(view, chart, std::move(trace));
}

CQ7360RCommand* MakeChartTitleCommand(CNewView& view, int chart, const std::string& text) {
    // The trace identifier of -1 is a filler, since titles and subtitles are addressed by chart
    // alone.
    return new TextCommand(view, TextCommand::kTitle, chart, -1, text);
}

CQ7360RCommand* MakeChartSubtitleCommand(CNewView& view, int chart, const std::string& text) {
    return new TextCommand(view, TextCommand::kSubtitle, chart, -1, text);
}

CQ7360RCommand* MakeTraceNameCommand(CNewView& view, int chart, int traceId,
                                     const std::string& name) {
    return new TextCommand(view, TextCommand::kTraceName, chart, traceId, name);
}

CQ7360RCommand* MakeDeleteTraceCommand(CNewView& view, int chart, int traceId) {
    return new DeleteTraceCommand(view, chart, traceId);
}

CQ7360RCommand* MakeCopyChartCommand(CNewView&, int) {
    return nullptr;
}

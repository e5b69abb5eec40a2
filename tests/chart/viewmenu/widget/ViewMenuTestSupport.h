/*
 * Builds the surroundings in which the chart command tests run. One host object serves two
 * interfaces: the view reports trace changes and context-menu requests to it, and it forwards them
 * to the command target. The command target in turn asks it for facts and hands it requests, which
 * it counts or stores for the tests to read. The fixture links the three in SetUp and separates
 * them in TearDown. A modal dialog blocks its caller, so WhenModal has to be called before the
 * command that opens the dialog.
 */
#pragma once
// A chart view with its command target over a recording host, and a helper that acts on the
// next modal dialog once it is shown.

#include "chart/view/ChartViewHost.h"
#include "chart/view/NewView.h"
#include "chart/viewmenu/ChartCommandHost.h"
#include "chart/viewmenu/ChartViewCommands.h"
#include "tests/chart/view/widget/ChartTestSupport.h"

#include <QApplication>
#include <QTimer>
#include <functional>
#include <memory>

namespace velloran::chart::test {

class RecordingHost : public NoChartViewHost, public IChartCommandHost {
public:
    bool IsOperatorMode() override { return operatorMode; }
    bool HasMeasData(int type) override { return type == 8 && measData; }
    void NewActiveTrace(int format) override { newTraces.push_back(format); }
    int ActiveChannelModel() override { return model; }
    void ShowNrwDiscontinuity() override { ++nrw; }
    // The facts of a document whose traces carry no error bands.
    chartmenu::ShowErrorsFacts ShowErrorsFactsOf(CNewTrace* trace) override {
        chartmenu::ShowErrorsFacts facts;
        facts.hasTrace = trace != nullptr;
        return facts;
    }
    void ToggleShowErrors(CNewTrace&) override { ++errorToggles; }
    void RunDocumentCommand(velloran::ui::CommandId id) override { documentCommands.push_back(id); }
    void MeasurementReport() override { ++reports; }
    void ShowFormatButtons(int kind) override { buttonsKind = kind; }
    void ActiveTraceChanged(int kind) override {
        // The view is created before the command target and destroyed after it, so a report can
        // arrive while there is nothing to forward it to.
        if (commands != nullptr)
            commands->ActiveTraceKindChanged(kind);
    }
    void ShowContextMenu(int x, int y, bool onTraceName) override {
        if (commands != nullptr)
            commands->ShowContextMenu(x, y, onTraceName);
    }

    CChartViewCommands* commands = nullptr;
    bool operatorMode = false;
    bool measData = true;
    int model = 0;
    int nrw = 0, reports = 0, buttonsKind = -1, errorToggles = 0;
    std::vector<int> newTraces;
    std::vector<velloran::ui::CommandId> documentCommands;
};

class ViewMenuFixture : public ChartRegistries {
protected:
    void SetUp() override {
        ChartRegistries::SetUp();
        view = std::make_unique<CNewView>(&host);
        commands = std::make_unique<CChartViewCommands>(*view, host, GetCommandHistory());
        // Linked before the view is shown and updated for the first time, so reports made during
        // those steps already reach the commands.
        host.commands = commands.get();
        view->resize(CNewView::kImageWidth, CNewView::kImageHeight);
        view->show();
        QApplication::processEvents();
        view->OnInitialUpdate();
    }
    void TearDown() override {
        // The history goes first, while the charts its steps may refer to still exist. The link is
        // cut before the command target is destroyed, and the view goes last because the target
        // holds a reference to it.
        GetCommandHistory().Clear();
        host.commands = nullptr;
        commands.reset();
        view.reset();
        ChartRegistries::TearDown();
    }
    CNewTrace* Insert(std::unique_ptr<CNewTrace> t, int chart = 0) {
        // Taken beforehand, because InsertTrace receives the owning pointer itself and may empty
        // it.
        CNewTrace* raw = t.get();
        view->InsertTrace(chart, -1, t, true);
        return raw;
    }
    velloran::ui::CommandUi Update(velloran::ui::CommandId id) {
        velloran::ui::CommandUi ui(id);
        commands->UpdateCommand(ui);
        return ui;
    }

    RecordingHost host;
    std::unique_ptr<CNewView> view;
    std::unique_ptr<CChartViewCommands> commands;
};

// Runs act on the first modal dialog of type D once it is shown (tries for about 5 s).
template <class D> void WhenModal(std::function<void(D&)> act, int tries = 500) {
    QTimer::singleShot(10, [act, tries] {
        if (auto* dialog = dynamic_cast<D*>(QApplication::activeModalWidget())) {
            act(*dialog);
        } else if (tries > 0) {
            WhenModal<D>(act, tries - 1);
        }
    });
}

} // namespace velloran::chart::test

// vudo-limit-setup <setup file> <new setup file> <bound>: a setup file of vudo's with a limit
// test and a marker added, written the way an operator leaves them at the chart: on the first
// chart's first trace an upper bound of <bound> over every frequency, the limit test on, and
// marker 0 on at 3 GHz. The setup files are read and written by the application's own code
// without a window (as velloran-files does).

#include "app/document/TamrixDoc.h"
#include "chart/document/ChartDocument.h"
#include "chart/limit/LimitTestMgr.h"
#include "chart/plot/PlotModel.h"
#include "chart/trace/NewTrace.h"
#include "tests/programs/vudo/HeadlessSetupDocument.h"

#include <QGuiApplication>
#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: vudo-limit-setup <setup file> <new setup file> <bound>\n";
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    int status = 1;
    {
        vudotest::HeadlessSetupDocument setup("vudo-limit-setup");
        CTamrixDoc& doc = setup.doc;
        CChartDocument& charts = setup.charts;
        CPlotModel* chart = nullptr;
        CNewTrace* trace = nullptr;
        if (!doc.OnOpenDocument(argv[1])) {
            std::cerr << "cannot open " << argv[1] << "\n";
        } else if ((chart = charts.GetPlot(0)) == nullptr ||
                   (trace = chart->GetTrace(0)) == nullptr) {
            std::cerr << "no trace on the first chart\n";
        } else {
            LimitLine line;
            line.type = "MAX";
            line.format = trace->GetPlotFormat();
            line.points = {{0.0, std::atof(argv[3]), true}, {1e12, std::atof(argv[3]), true}};
            CLimitTestMgr& limits = *chart->GetLimitTestSettings();
            const int channel = trace->GetChannel();
            limits.SetLines(channel, {line});
            limits.SetTestOn(channel, true);
            limits.SetLineOn(channel, true);
            trace->TurnMarkerOn(0, 3e9, false, false);
            trace->UpdateData();
            status = doc.OnSaveDocument(argv[2]) ? 0 : 1;
            std::cout << "trace " << trace->GetNumber() << " limit test "
                      << trace->GetLimitTestResult() << "\n";
        }
    }
    return status;
}

/*
 * Supplies the fallback host's fit-report message box and the one shared NoLineHost, built on
 * first use.
 */
#include "engine/line/LineHost.h"

#include "platform/operator/Operator.h"

void NoLineHost::ShowFitStatistics(CLine&, const std::string& report, int) {
    velloran::op::Current().MessageBox(report, "Measurement Statistics", velloran::op::kOk);
}

NoLineHost& NoLineHost::Instance() {
    static NoLineHost host;
    return host;
}

#include "methods/probe/channel/ProbeWait.h"

AnalyzerWait& ProbeAnalyzerWait() {
    static AnalyzerWait wait; // made on first use, by the UI thread
    return wait;
}

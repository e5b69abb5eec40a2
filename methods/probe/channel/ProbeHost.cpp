/*
 * Hands out one shared NoProbeHost, built on the first call.
 */
#include "methods/probe/channel/ProbeHost.h"

NoProbeHost& NoProbeHost::Instance() {
    static NoProbeHost host;
    return host;
}

// VXI-11 next to HiSLIP on loopback against the simulator, in one run: a query's round trip
// and the read of a 1601-point trace as a REAL,64 block (25,616 bytes).
#include "platform/visa/ResourceManager.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <string>
#include <vector>

namespace {

using velloran::testing::Link;
using velloran::visa::Status;

std::unique_ptr<velloran::visa::Session> open(velloran::testing::SimulatorPeer& peer, Link link) {
    velloran::visa::ResourceManager rm;
    std::unique_ptr<velloran::visa::Session> s;
    if (failed(rm.open(peer.resource(link), std::chrono::milliseconds(2000), s)))
        return nullptr;
    s->setTimeout(std::chrono::milliseconds(5000));
    return s;
}

void QueryRoundTrip(benchmark::State& state) {
    velloran::testing::SimulatorPeer peer;
    auto s = open(peer, static_cast<Link>(state.range(0)));
    if (!s) {
        state.SkipWithError("no session");
        return;
    }
    state.SetLabel(velloran::testing::linkName(static_cast<Link>(state.range(0))));
    std::string reply;
    for (auto _ : state) {
        if (failed(s->writeText("*OPC?\n")) || failed(s->readMessage(reply))) {
            state.SkipWithError("query failed");
            break;
        }
    }
}
BENCHMARK(QueryRoundTrip)
    ->Arg(static_cast<int>(Link::Hislip))
    ->Arg(static_cast<int>(Link::Vxi11))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

void TraceBlockRead(benchmark::State& state) {
    velloran::testing::SimulatorPeer peer;
    auto s = open(peer, static_cast<Link>(state.range(0)));
    if (!s) {
        state.SkipWithError("no session");
        return;
    }
    state.SetLabel(velloran::testing::linkName(static_cast<Link>(state.range(0))));
    std::string reply;
    s->writeText("SENS:SWE:POIN 1601;*OPC?\n");
    s->readMessage(reply);
    s->writeText("FORM REAL,64;*OPC?\n");
    s->readMessage(reply);
    std::vector<std::byte> block;
    for (auto _ : state) {
        if (failed(s->writeText("TRAC:DATA? SDATA\n")) || failed(s->readBlock(block, 1 << 20)) ||
            block.size() != 1601 * 16) {
            state.SkipWithError("block read failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * 1601 * 16);
}
BENCHMARK(TraceBlockRead)
    ->Arg(static_cast<int>(Link::Hislip))
    ->Arg(static_cast<int>(Link::Vxi11))
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

} // namespace

// The simulator's own work on what controllers send: a long line arriving in pieces, many
// short messages in one burst, and a connection made, used and closed.
#include "sim/vna/LineFramer.h"
#include "tests/sim/vna/RawClient.h"
#include "tests/sim/vna/SimulatorPeer.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

using velloran::sim::LineFramer;
using velloran::testing::RawClient;

// A line of n MiB fed in 64 KiB receives: the cost grows with the bytes, not their square.
void FramerLongLine(benchmark::State& state) {
    const std::string chunk(64 << 10, 'x');
    const long chunks = state.range(0) * 16;
    for (auto _ : state) {
        LineFramer framer(std::size_t(1) << 30);
        for (long i = 0; i < chunks; ++i)
            benchmark::DoNotOptimize(framer.feed(chunk));
        benchmark::DoNotOptimize(framer.feed("\n"));
    }
    state.SetBytesProcessed(state.iterations() * chunks * static_cast<long>(chunk.size()));
}
BENCHMARK(FramerLongLine)->Arg(1)->Arg(10)->Arg(80)->Unit(benchmark::kMillisecond);

void FramerShortMessages(benchmark::State& state) {
    std::string burst;
    while (burst.size() < (64 << 10))
        burst += "SENS:FREQ:STAR 1e9\n";
    for (auto _ : state) {
        LineFramer framer(std::size_t(2) << 20);
        benchmark::DoNotOptimize(framer.feed(burst));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(burst.size()));
}
BENCHMARK(FramerShortMessages);

// A line of n MiB without its newline over loopback, then "*IDN?": until its reply is read.
void ServerLongLine(benchmark::State& state) {
    velloran::testing::SimulatorPeer peer;
    RawClient client(peer.server.socketPort());
    const std::string chunk(1 << 20, 'x');
    for (auto _ : state) {
        for (long i = 0; i < state.range(0); ++i)
            client.send(chunk);
        client.send("\n*IDN?\n");
        if (client.readLine().empty()) {
            state.SkipWithError("no reply");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * static_cast<long>(chunk.size()));
}
BENCHMARK(ServerLongLine)->Arg(10)->Arg(80)->Unit(benchmark::kMillisecond)->UseRealTime();

void ServerConnection(benchmark::State& state) {
    velloran::testing::SimulatorPeer peer;
    for (auto _ : state) {
        RawClient client(peer.server.socketPort());
        client.send("*IDN?\n");
        if (client.readLine().empty()) {
            state.SkipWithError("no reply");
            break;
        }
    }
}
BENCHMARK(ServerConnection)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

#pragma once
// A switch-state library whose one module is the simulator's probe-fixture module: switching
// it changes what the simulated analyzer's port 1 sees. Side 0 of the calls is the module's
// side A.

#include "methods/probe/channel/VexaSwitchState.h"
#include "sim/vna/Server.h"

#include <cstdio>
#include <string>
#include <vector>

namespace probetest {

class FixtureModuleLibrary : public velloran::probe::VexaSwitchState {
public:
    explicit FixtureModuleLibrary(velloran::sim::Server& server) : server_(server) {}

    int GetNumberOfVexaModules() override { return modules; }
    int GetVexaModuleModelSerialNumbers(char* model, char* serial, int index) override {
        if (index < 0 || index >= modules)
            return 1;
        std::snprintf(model, kTextSize, "%s", "VX4420");
        std::snprintf(serial, kTextSize, "%s%06d", serialPrefix.c_str(), index + 1);
        return 0;
    }
    int SetVexaOnePortState(int port, int standard, int index) override {
        static const char* const names[] = {"open", "short", "load"};
        if (standard < 0 || standard > 2)
            return 1;
        calls.push_back("one-port " + std::to_string(port) + " " + names[standard] + " " +
                        std::to_string(index));
        return Control(std::string("module ") + names[standard] + (port == 0 ? " A" : " B"));
    }
    int SetVexaThruState(int a, int b, int index) override {
        calls.push_back("thru " + std::to_string(a) + " " + std::to_string(b) + " " +
                        std::to_string(index));
        return Control("module thru");
    }
    // Its calls answer at once: the check is only kept.
    void SetCancelCheck(CancelCheck check) override { cancelCheck = std::move(check); }
    int Control(const std::string& line) {
        server_.waitUntilIdle();
        return server_.withAnalyzer([&](velloran::sim::Analyzer& a) {
            return velloran::sim::probeControl(a.config().probe, line);
        }) == "OK"
                   ? 0
                   : 1;
    }

    int modules = 1;
    std::string serialPrefix = "SN"; // another prefix: the modules were exchanged
    std::vector<std::string> calls;
    CancelCheck cancelCheck;

private:
    velloran::sim::Server& server_;
};

// Installs a library for the scope of a test.
class UseLibrary {
public:
    explicit UseLibrary(velloran::probe::VexaSwitchState& library)
        : previous_(velloran::probe::InstallVexaLibrary(&library)) {}
    ~UseLibrary() { velloran::probe::InstallVexaLibrary(previous_); }
    UseLibrary(const UseLibrary&) = delete;
    UseLibrary& operator=(const UseLibrary&) = delete;

private:
    velloran::probe::VexaSwitchState* previous_;
};

} // namespace probetest

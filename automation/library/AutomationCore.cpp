#include "automation/library/AutomationCore.h"

#include "platform/automation/LocalServer.h"
#include "platform/com/ClassRegistry.h"
#include "platform/registry/Store.h"

#include <chrono>
#include <thread>
#include <vector>

namespace permivo {

namespace com = velloran::com;
using velloran::automation::BusClient;

namespace {

// Waits until the class's object is on the bus (it is registered before its name is taken),
// at the latest until `deadline`.
bool WaitForObject(const BusClient& client, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        if (client.IsRunning()) {
            return true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::milliseconds(20), deadline - now));
    }
}

std::uint32_t StoredSettlingTime(const velloran::registry::Store& store) {
    std::uint32_t stored = 0;
    if (store.getDword(kAutomationKey, kSettlingTimeValue, stored) !=
        velloran::registry::Status::Ok) {
        return 0;
    }
    return stored;
}

} // namespace

com::HRESULT AutomationCore::Init() {
    application_.reset();
    const velloran::registry::Store store = velloran::registry::Store::user();
    // An unregistered ProgID leaves the null class, which no process serves and none starts.
    com::CLSID clsid = com::kNullGuid;
    if (com::failed(com::clsidFromProgId(store, parameters_.progId, clsid))) {
        clsid = com::kNullGuid;
    }
    const std::string text = com::toString(clsid);
    BusClient client(text, QString::fromLatin1(parameters_.busInterface));
    if (!client.IsRunning()) {
        const auto start = std::chrono::steady_clock::now();
        const com::HRESULT created = clsid == com::kNullGuid
                                         ? com::REGDB_E_CLASSNOTREG
                                         : velloran::automation::StartLocalServer(store, text);
        // Only a program that was started may still come up: the setting raises its bound.
        const int bound = com::failed(created)
                              ? parameters_.settlingMs
                              : SettlingBound(parameters_.settlingMs, StoredSettlingTime(store));
        const auto deadline = start + std::chrono::milliseconds(bound);
        const bool answered = WaitForObject(client, deadline);
        if (com::failed(created)) {
            return created;
        }
        if (!answered) {
            return velloran::automation::CO_E_SERVER_EXEC_FAILURE;
        }
    }
    if (!client.ServesInterface(kQueryTimeoutMs)) {
        return com::E_NOINTERFACE;
    }
    application_.emplace(std::move(client));
    if (parameters_.showDispId != 0 && show_) {
        std::vector<velloran::automation::Value> none;
        std::int32_t shown = 0;
        const std::int32_t status =
            application_->Call(parameters_.showDispId, none, shown, kCallTimeoutMs);
        return status != velloran::automation::kOk ? status : shown;
    }
    return com::S_OK;
}

com::HRESULT AutomationCore::Forward(int dispId, std::initializer_list<Arg> args, Result rule) {
    if (!application_) {
        return 1;
    }
    std::vector<velloran::automation::Value> values;
    values.reserve(args.size());
    for (const Arg& a : args) {
        if (!a.Usable()) {
            return com::E_POINTER;
        }
        values.push_back(a.Value());
    }
    std::int32_t result = 0;
    const std::int32_t status = application_->Call(dispId, values, result, kCallTimeoutMs);
    if (status != velloran::automation::kOk) {
        return status;
    }
    std::size_t i = 0;
    for (const Arg& a : args) {
        a.WriteBack(values[i++]);
    }
    return rule == Result::Application ? result : com::S_OK;
}

com::HRESULT AutomationCore::Hide(int dispId) {
    if (!application_) {
        show_ = false;
        return com::S_OK;
    }
    return Forward(dispId, {});
}

} // namespace permivo

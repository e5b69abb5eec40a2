#pragma once
// vudo's profile on a test's settings store, with the NRW prompt answered once for good (No), so
// that a measurement with the NRW model asks nobody.

#include "platform/registry/InstrumentKey.h"
#include "platform/registry/Store.h"
#include "platform/ui/core/RegistryProfile.h"
#include "programs/vudo/VudoApp.h"
#include "programs/vudo/VudoResources.h"

#include <memory>
#include <string>

namespace vudotest {

inline std::unique_ptr<velloran::ui::RegistryProfile>
ProfileWithNrwAnswered(velloran::registry::Store& store) {
    namespace reg = velloran::registry;
    const std::string dontAsk =
        "Software\\" + std::string(reg::kSuiteRoot) + "\\" + vudo::VudoApp::kDontAskKey;
    store.createKey(dontAsk);
    store.setString(dontAsk, vudo::VudoApp::kNrwPromptId, "NO");
    return std::make_unique<velloran::ui::RegistryProfile>(
        reg::Profile("Corvane\\Velloran", vudo::kAppTitle, store));
}

} // namespace vudotest

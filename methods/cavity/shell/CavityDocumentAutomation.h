#pragma once
// Cavity.Document for other processes: its seven methods by name and dispatch identifier.
// Every method's result is 0; a method whose engine operation failed is not delivered: the
// call answers the engine's failure code with the engine's account of it (on the session
// bus: an error reply naming both).

#include "methods/cavity/shell/CavityWrapperDoc.h"
#include "platform/automation/core/Dispatch.h"

namespace cavity {

class CavityDocumentAutomation : public velloran::automation::Dispatch {
public:
    explicit CavityDocumentAutomation(CCavityWrapperDoc& document) : document_(document) {}

    const std::vector<velloran::automation::Method>& Methods() const override;
    std::int32_t Invoke(int dispId, std::vector<velloran::automation::Value>& args,
                        std::int32_t& result) override;

private:
    CCavityWrapperDoc& document_;
};

} // namespace cavity

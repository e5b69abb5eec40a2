#pragma once
// What the three classes share: the attachment to one application's document on the session
// bus, the show flag, Init, and the forwarding of a method by dispatch identifier.

#include "automation/library/Arguments.h"
#include "automation/library/AttachParameters.h"
#include "platform/automation/BusClient.h"
#include "platform/com/HResult.h"

#include <initializer_list>
#include <optional>

namespace permivo {

// Whether a forwarded method returns the application's own result or 0.
enum class Result { Zero, Application };

class AutomationCore {
public:
    // How long one forwarded call may take before it counts as failed (a measurement or a
    // calibration runs inside the call).
    static constexpr int kCallTimeoutMs = 10 * 60 * 1000;
    // How long a running application may take to answer the query for its interface.
    static constexpr int kQueryTimeoutMs = 25000;

    explicit AutomationCore(const AttachParameters& parameters) : parameters_(parameters) {}

    // Drops the attachment, then attaches to the running document of the class or starts its
    // application and waits until it answers (at the latest the settling time, or the longer
    // stored one of SettlingBound); shows it when the class has a show method and the show
    // flag is set.
    velloran::com::HRESULT Init();
    // 1 without an attachment; E_POINTER for a null reference; the failure of the call; else 0
    // or the application's result.
    velloran::com::HRESULT Forward(int dispId, std::initializer_list<Arg> args,
                                   Result rule = Result::Zero);
    // Without an attachment: clears the show flag and returns 0.
    velloran::com::HRESULT Hide(int dispId);

private:
    const AttachParameters& parameters_;
    std::optional<velloran::automation::BusClient> application_;
    bool show_ = true;
};

} // namespace permivo

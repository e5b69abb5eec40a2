#include "engine/line/Line.h"
#include "platform/operator/Operator.h"

namespace {
constexpr int kDialogPermittivity = 162;
constexpr int kDialogPermittivityPermeability = 163;
} // namespace

void CLine::ConfirmInitialEstimate() {
    if (options.verifyEstimate == 0 || estimate.estimateVerified) {
        return;
    }
    velloran::op::EstimatePrompt prompt;
    prompt.caption = "Verify Estimate";
    prompt.epsReal = estimate.estimateEpsReal;
    prompt.epsImag = estimate.estimateEpsImag;
    prompt.muReal = estimate.estimateMuReal;
    prompt.muImag = estimate.estimateMuImag;

    switch (options.model) {
    case NRW:
    case TWO_THICKNESS:
    case POLY_UE:
        prompt.dialogId = kDialogPermittivityPermeability;
        prompt.withPermeability = true;
        if (velloran::op::Current().AskEstimate(prompt)) {
            estimate.estimateEpsReal = prompt.epsReal;
            estimate.estimateEpsImag = prompt.epsImag;
            estimate.estimateMuReal = prompt.muReal;
            estimate.estimateMuImag = prompt.muImag;
        }
        break;
    case FAST:
    case ARB_BACKED:
        prompt.dialogId = kDialogPermittivity;
        prompt.withPermeability = false;
        if (velloran::op::Current().AskEstimate(prompt)) {
            estimate.estimateEpsReal = prompt.epsReal;
            estimate.estimateEpsImag = prompt.epsImag;
            estimate.estimateMuReal = 1.0;
            estimate.estimateMuImag = 0.0;
        }
        break;
    case NIST:
    case SHORT_BACKED:
    case POLY_E:
    case HT_LOW_LOSS:
        prompt.dialogId = kDialogPermittivity;
        prompt.withPermeability = false;
        if (velloran::op::Current().AskEstimate(prompt)) {
            estimate.estimateEpsReal = prompt.epsReal;
            estimate.estimateEpsImag = prompt.epsImag;
        }
        break;
    default: // the stack model and unknown models ask nothing
        break;
    }
    estimate.estimateVerified = true;
}

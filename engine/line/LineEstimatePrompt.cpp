#include "platform/operator/Operator.h"
#include "engine/line/Line.h"

namespace {
constexpr int kDialogPermittivity = 162;
constexpr int kDialogPermittivityPermeability = 163;
} // namespace

void CLine::ConfirmInitialEstimate() {
    if (verifyEstimate == 0 || estimateVerified) {
        return;
    }
    velloran::op::EstimatePrompt prompt;
    prompt.caption = "Verify Estimate";
    prompt.epsReal = estimateEpsReal;
    prompt.epsImag = estimateEpsImag;
    prompt.muReal = estimateMuReal;
    prompt.muImag = estimateMuImag;

    switch (model) {
    case NRW:
    case TWO_THICKNESS:
    case POLY_UE:
        prompt.dialogId = kDialogPermittivityPermeability;
        prompt.withPermeability = true;
        if (velloran::op::Current().AskEstimate(prompt)) {
            estimateEpsReal = prompt.epsReal;
            estimateEpsImag = prompt.epsImag;
            estimateMuReal = prompt.muReal;
            estimateMuImag = prompt.muImag;
        }
        break;
    case FAST:
    case ARB_BACKED:
        prompt.dialogId = kDialogPermittivity;
        prompt.withPermeability = false;
        if (velloran::op::Current().AskEstimate(prompt)) {
            estimateEpsReal = prompt.epsReal;
            estimateEpsImag = prompt.epsImag;
            estimateMuReal = 1.0;
            estimateMuImag = 0.0;
        }
        break;
    case NIST:
    case SHORT_BACKED:
    case POLY_E:
    case HT_LOW_LOSS:
        prompt.dialogId = kDialogPermittivity;
        prompt.withPermeability = false;
        if (velloran::op::Current().AskEstimate(prompt)) {
            estimateEpsReal = prompt.epsReal;
            estimateEpsImag = prompt.epsImag;
        }
        break;
    default: // the stack model and unknown models ask nothing
        break;
    }
    estimateVerified = true;
}

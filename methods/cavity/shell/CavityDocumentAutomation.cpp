/*
 * Turns calls that arrive by dispatch identifier into calls on the document. Invoke picks
 * arguments by position, in the order the method table lists them, so the table and the switch
 * have to change together. Results are written straight into the by-reference arguments. When the
 * document answers a failure code, the text it recorded during that same call is noted for the
 * caller.
 */
#include "methods/cavity/shell/CavityDocumentAutomation.h"

#include "methods/cavity/shell/CavityShellIds.h"
#include "platform/operator/CallOperator.h"
#include "platform/operator/CallPath.h"

namespace cavity {
namespace {

using velloran::automation::Method;
using velloran::automation::Parameter;
using velloran::automation::Type;
using velloran::automation::Value;

Parameter In(const char* name, Type type = Type::Float) {
    return {name, type, false, false};
}
// Marked as by reference but not read by the method: the float results of measurements and
// calculations travel back this way.
Parameter Out(const char* name) {
    return {name, Type::Float, true, false};
}
// By reference and read by the method.
Parameter InOut(const char* name, Type type) {
    return {name, type, true, true};
}

} // namespace

// The table is built on the first call and shared by all instances, so the returned reference
// stays valid between calls.
const std::vector<Method>& CavityDocumentAutomation::Methods() const {
    static const std::vector<Method> methods = {
        {kShowDialog, "ShowDialog", {}},
        {kSetRange,
         "SetRange",
         {In("StartFreq"), In("StopFreq"), In("power"), In("ifbw"), In("NumPoints", Type::Long)}},
        {kMeasureFandQ, "MeasureFandQ", {Out("fs"), Out("q")}},
        {kZoom, "Zoom", {}},
        {kCalculateSPDR,
         "CalculateSPDR",
         {In("thickness"), In("fc"), In("qc"), In("fs"), In("qs"), InOut("path", Type::String),
          Out("er"), Out("ei")}},
        {kCalculateASTM,
         "CalculateASTM",
         {In("vc"), In("fc"), In("qc"), In("vs"), In("fs"), In("qs"), Out("er"), Out("ei")}},
        {kOpenSetupFile, "OpenSetupFile", {InOut("file", Type::String)}},
    };
    return methods;
}

// The arguments must already match the method's table entry in number and type; for CalculateSPDR,
// a[5] is the path and a[6] and a[7] receive er and ei. result stays 0, because failures travel in
// the return value.
std::int32_t CavityDocumentAutomation::Invoke(int dispId, std::vector<Value>& a,
                                              std::int32_t& result) {
    result = 0;
    velloran::com::HRESULT hr = velloran::com::S_OK;
    switch (dispId) {
    case kShowDialog:
        hr = document_.ShowDialog();
        break;
    case kSetRange:
        hr = document_.SetRange(a[0].f, a[1].f, a[2].f, a[3].f, a[4].l);
        break;
    case kMeasureFandQ:
        hr = document_.MeasureFandQ(a[0].f, a[1].f);
        break;
    case kZoom:
        hr = document_.Zoom();
        break;
    case kCalculateSPDR:
        // Refused before the document is asked, so the engine never sees such a path and LastError
        // keeps its earlier text.
        if (!velloran::op::CallPathFits(a[5].s))
            return velloran::automation::kInvalidArgument;
        hr = document_.CalculateSPDR(a[0].f, a[1].f, a[2].f, a[3].f, a[4].f, a[5].s, a[6].f,
                                     a[7].f);
        break;
    case kCalculateASTM:
        hr = document_.CalculateASTM(a[0].f, a[1].f, a[2].f, a[3].f, a[4].f, a[5].f, a[6].f,
                                     a[7].f);
        break;
    case kOpenSetupFile:
        if (!velloran::op::CallPathFits(a[0].s))
            return velloran::automation::kInvalidArgument;
        hr = document_.OpenSetupFile(a[0].s);
        break;
    default:
        return velloran::automation::kMemberNotFound;
    }
    if (velloran::com::succeeded(hr)) {
        return velloran::automation::kOk;
    }
    // The engine's own account of the failure goes with the failure code to the caller.
    velloran::op::NoteForCall(document_.LastError());
    return static_cast<std::int32_t>(hr);
}

} // namespace cavity

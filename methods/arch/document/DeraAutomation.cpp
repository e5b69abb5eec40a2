/*
 * Answers automation calls by dispatch identifier, passing them to the document's host. Invoke's
 * return value tells whether the call itself was valid, while result tells whether the action
 * worked, so a file that fails to open still returns kOk with result 1.
 */
#include "methods/arch/document/DeraAutomation.h"

#include "app/frame/FrameAutomation.h"
#include "methods/arch/document/ArchDocument.h"
#include "methods/arch/document/DeraIdentity.h"
#include "platform/operator/Operator.h"

namespace au = velloran::automation;
namespace op = velloran::op;

const std::vector<au::Method>& DeraAutomation::Methods() const {
    static const std::vector<au::Method> methods = {
        {dera::kOpenSetupFile, "OpenSetupFile", {{"path", au::Type::String, false, false}}},
        {dera::kShow, "Show", {}},
    };
    return methods;
}

std::int32_t DeraAutomation::Invoke(int dispId, std::vector<au::Value>& args,
                                    std::int32_t& result) {
    // Failure is preset, so the paths that end early need not set it.
    result = 1;
    switch (dispId) {
    case dera::kOpenSetupFile:
        // A single argument of the wrong type is answered with the count error too.
        if (args.size() != 1 || args[0].type != au::Type::String) {
            return au::kBadParamCount;
        }
        // A path that FullPathGiven turns down ends the call with result 1 and without the message
        // box below.
        if (!frame::automation::FullPathGiven(args[0].s))
            return au::kOk;
        if (doc_.Host().OpenDocumentFile(doc_, args[0].s)) {
            doc_.UpdateAllViews();
            result = 0;
        } else {
            op::Current().MessageBox("Could not open the setup file.", "Open Automation",
                                     op::kOk);
        }
        return au::kOk;
    case dera::kShow:
        if (doc_.Host().ShowMainWindow()) {
            result = 0;
        }
        return au::kOk;
    default:
        return au::kMemberNotFound;
    }
}

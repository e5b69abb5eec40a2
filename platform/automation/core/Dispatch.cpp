/*
 * Looks methods up in an object's table and checks a call against it before the object sees it.
 * InvokeChecked runs these steps in order, and the first failure becomes the delivery status.
 */
#include "platform/automation/core/Dispatch.h"

namespace velloran::automation {

// The pointer returned points into the table, so it is valid only while the vector is unchanged.
const Method* FindMethod(const std::vector<Method>& methods, int dispId) {
    for (const Method& m : methods) {
        if (m.dispId == dispId) {
            return &m;
        }
    }
    return nullptr;
}

const Method* FindMethod(const std::vector<Method>& methods, std::string_view name) {
    for (const Method& m : methods) {
        if (m.name == name) {
            return &m;
        }
    }
    return nullptr;
}

// Out parameters count too: one in and two out need three values. Types must match exactly; a Long
// for a Double gives kTypeMismatch.
std::int32_t CheckArguments(const Method& method, const std::vector<Value>& args) {
    if (args.size() != method.params.size()) {
        return kBadParamCount;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i].type != method.params[i].type) {
            return kTypeMismatch;
        }
    }
    return kOk;
}

std::int32_t InvokeChecked(Dispatch& object, int dispId, std::vector<Value>& args,
                           std::int32_t& result) {
    const Method* method = FindMethod(object.Methods(), dispId);
    if (!method) {
        return kMemberNotFound;
    }
    if (const std::int32_t status = CheckArguments(*method, args); status != kOk) {
        return status;
    }
    return object.Invoke(dispId, args, result);
}

} // namespace velloran::automation

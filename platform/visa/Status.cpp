/*
 * Turns a completion code into a fixed English phrase. The phrases are string literals, so the
 * pointer stays valid for the whole run and is not to be freed.
 */
#include "platform/visa/Status.h"

namespace velloran::visa {

const char* describe(Status s) {
    // There is no default label, so a compiler that checks enum switches can report a new code
    // that has no text here.
    switch (s) {
    case Status::Success:
        return "success";
    case Status::SuccessTermChar:
        return "success, termination character read";
    case Status::SuccessMaxCount:
        return "success, buffer full";
    case Status::ErrorInvalidObject:
        return "no open session";
    case Status::ErrorResourceLocked:
        return "resource locked by another session";
    case Status::ErrorResourceNotFound:
        return "resource not found";
    case Status::ErrorInvalidResourceName:
        return "invalid resource name";
    case Status::ErrorTimeout:
        return "time-out";
    case Status::ErrorAttributeNotSupported:
        return "attribute not supported";
    case Status::ErrorAttributeState:
        return "attribute value not supported";
    case Status::ErrorIo:
        return "I/O error";
    case Status::ErrorInvalidFormat:
        return "invalid format";
    case Status::ErrorNotSupported:
        return "operation not supported";
    case Status::ErrorAbort:
        return "aborted";
    case Status::ErrorSessionNotLocked:
        return "session holds no lock";
    case Status::ErrorConnectionLost:
        return "connection lost";
    }
    // Reached by a number cast to Status that matches no enumerator, such as 1.
    return "unknown status";
}

} // namespace velloran::visa

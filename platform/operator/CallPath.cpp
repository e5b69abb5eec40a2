/*
 * Refuses a path by its size in bytes: 1999 passes, while 2000 leaves a note for the call and
 * fails.
 */
#include "platform/operator/CallPath.h"

#include "platform/operator/CallOperator.h"

namespace velloran::op {

bool CallPathFits(const std::string& path) {
    if (path.size() <= kLongestCallPath)
        return true;
    NoteForCall("The path is longer than 1999 characters.");
    return false;
}

} // namespace velloran::op

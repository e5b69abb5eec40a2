/*
 * Answers the platform question with a constant; no hardware is asked.
 */
#include "setup/line/calwizard/RyvexConnection.h"

namespace velloran::calwizard {

bool IsRunningOnRyvex() {
    return false;
}

} // namespace velloran::calwizard

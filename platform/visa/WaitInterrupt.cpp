/*
 * Keeps one current check per thread, which nested scopes replace and put back as they end.
 */
#include "platform/visa/WaitInterrupt.h"

namespace velloran::visa {
namespace {
thread_local const Interrupt* current = nullptr;
} // namespace

ScopedInterrupt::ScopedInterrupt(const Interrupt* check) : previous_(current) {
    // A null or empty check leaves the outer one in force.
    if (check && *check)
        current = check;
}

ScopedInterrupt::~ScopedInterrupt() {
    current = previous_;
}

bool interrupted(Milliseconds waited) {
    return current && (*current)(waited);
}

} // namespace velloran::visa

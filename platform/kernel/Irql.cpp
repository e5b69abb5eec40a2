/*
 * Keeps one interrupt request level per thread and aborts the process on a move in the wrong
 * direction.
 */
#include "platform/kernel/Irql.h"

#include <cstdio>
#include <cstdlib>

namespace velloran::kernel {

namespace {
thread_local Irql level = Irql::Passive;

[[noreturn]] void fault(const char* what) {
    std::fprintf(stderr, "kernel: IRQL fault: %s\n", what);
    std::abort();
}
} // namespace

Irql currentIrql() {
    return level;
}

Irql raiseIrql(Irql to) {
    // Equal levels pass, so a nested raise from dispatch to dispatch is allowed and returns
    // dispatch.
    if (to < level)
        fault("raise below the current level");
    const Irql old = level;
    level = to;
    return old;
}

void lowerIrql(Irql to) {
    if (to > level)
        fault("lower above the current level");
    level = to;
}

void requirePassive(const char* what) {
    if (level != Irql::Passive)
        fault(what);
}

} // namespace velloran::kernel

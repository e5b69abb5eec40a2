/*
 * Keeps two independent nesting counters, raised by the constructors and lowered by the
 * destructors, so the end of an inner scope leaves the outer one in force.
 */
#include "platform/operator/ModalLoop.h"

#include "platform/operator/OperatorAsked.h"

namespace velloran::op {

namespace {
int depth = 0;
int asked = 0;
} // namespace

ModalLoop::ModalLoop() {
    ++depth;
}

ModalLoop::~ModalLoop() {
    --depth;
}

bool InModalLoop() {
    return depth > 0;
}

OperatorAsked::OperatorAsked() {
    ++asked;
}

OperatorAsked::~OperatorAsked() {
    --asked;
}

bool IsOperatorAsked() {
    return asked > 0;
}

} // namespace velloran::op

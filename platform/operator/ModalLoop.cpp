#include "platform/operator/ModalLoop.h"

namespace velloran::op {

namespace {
int depth = 0;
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

} // namespace velloran::op

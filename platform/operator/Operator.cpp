/*
 * Derives a message box's default and Escape answers from the one button table in ButtonsOf, and
 * holds the pointer through which Current finds the operator in force.
 */
#include "platform/operator/Operator.h"

#include "platform/operator/HeadlessOperator.h"

namespace velloran::op {

Buttons ButtonsOf(unsigned style) {
    switch (style & kButtonMask) {
    case kOkCancel:
        return {2, {kAnswerOk, kAnswerCancel, kAnswerCancel}};
    case kAbortRetryIgnore:
        return {3, {kAnswerAbort, kAnswerRetry, kAnswerIgnore}};
    case kYesNoCancel:
        return {3, {kAnswerYes, kAnswerNo, kAnswerCancel}};
    case kYesNo:
        return {2, {kAnswerYes, kAnswerNo, kAnswerNo}};
    case kRetryCancel:
        return {2, {kAnswerRetry, kAnswerCancel, kAnswerCancel}};
    default:
        return {};
    }
}

Answer DefaultAnswer(unsigned style) {
    const Buttons b = ButtonsOf(style);
    // The default button sits in bits 8 to 11: style 0x104 gives index 1, so No; 0x204 gives index
    // 2, past the two buttons, and falls back to Yes.
    const unsigned index = (style & kDefaultMask) >> 8;
    return index < static_cast<unsigned>(b.count) ? b.answer[index] : b.answer[0];
}

bool IsAnswerOf(unsigned style, int answer) {
    const Buttons b = ButtonsOf(style);
    for (int i = 0; i < b.count; ++i) {
        if (b.answer[i] == answer) {
            return true;
        }
    }
    return false;
}

int EscapeAnswer(unsigned style) {
    if (IsAnswerOf(style, kAnswerCancel)) {
        return kAnswerCancel;
    }
    const Buttons b = ButtonsOf(style);
    // Yes/No and Abort/Retry/Ignore end here with 0, having several buttons but no Cancel.
    return b.count == 1 ? kAnswerOk : 0;
}

namespace {
Operator* installed = nullptr;
} // namespace

Operator& Current() {
    static HeadlessOperator headless;
    return installed != nullptr ? *installed : headless;
}

// Takes no ownership, so op must outlive its installation. A null result can be passed back in,
// which lets ScopedOperator scopes nest.
Operator* Install(Operator* op) {
    Operator* previous = installed;
    installed = op;
    return previous;
}

} // namespace velloran::op

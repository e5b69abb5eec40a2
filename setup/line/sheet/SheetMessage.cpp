/*
 * Passes a message's three parts to the operator and returns its answer.
 */
#include "setup/line/sheet/SheetMessage.h"

#include "platform/operator/Operator.h"

int ShowSheetMessage(const SheetMessage& message) {
    return velloran::op::Current().MessageBox(message.text, message.caption, message.style);
}

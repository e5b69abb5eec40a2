#pragma once
// A message a page shows when its input is refused: text, caption and message-box style.
// Pages return them instead of showing them, so their rules run without a window.

#include <string>

struct SheetMessage {
    std::string text;
    std::string caption; // empty: the application's own message box (its title)
    unsigned style = 0;  // velloran::op::Style

    bool operator==(const SheetMessage&) const = default;
};

// Shows the message through the operator seam; returns the answer.
int ShowSheetMessage(const SheetMessage& message);

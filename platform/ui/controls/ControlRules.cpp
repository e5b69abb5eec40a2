/*
 * Decides, from plain values and without any state, which characters the edits take, how far a
 * drop-down reaches and which column a position falls in.
 */
#include "platform/ui/controls/ControlRules.h"

namespace velloran::ui {
namespace {

bool Contains(std::string_view chars, char32_t ch) {
    // Without this the cast would drop the high bits, and U+0141 would pass as 'A' (0x41).
    if (ch > 0x7F)
        return false; // the filters are ASCII sets
    return chars.find(static_cast<char>(ch)) != std::string_view::npos;
}

} // namespace

bool InPlaceEditAccepts(std::string_view validChars, char32_t ch) {
    if (validChars.empty())
        return true;
    if (ch == kCtrlC || ch == kBackspace || ch == kCtrlV || ch == kCtrlX)
        return true;
    return Contains(validChars, ch);
}

bool InPlaceEditAcceptsPaste(std::string_view validChars, std::string_view text) {
    // The opposite of typing: an empty set takes any typed character but no paste.
    if (validChars.empty())
        return false;
    for (const char c : text)
        if (validChars.find(c) == std::string_view::npos)
            return false;
    return true;
}

int DropDownExtraRows(int choiceCount) {
    // 9 choices give 19 rows, 10 give 11.
    return choiceCount < 10 ? choiceCount + 10 : 11;
}

int HitTestColumn(const std::vector<int>& widths, int x) {
    if (x < 0)
        return -1;
    int right = 0;
    for (std::size_t i = 0; i < widths.size(); ++i) {
        right += widths[i];
        // The right edge belongs to the next column: with widths 50 and 30, 49 is column 0, 50 is
        // column 1 and 80 is outside.
        if (x < right)
            return static_cast<int>(i);
    }
    return -1;
}

bool NumericEditAccepts(std::string_view text, int caret, char32_t ch, bool allowMinus) {
    const bool hasPoint = text.find('.') != std::string_view::npos;
    const bool hasMinus = text.find('-') != std::string_view::npos;
    if (ch == '.' && hasPoint)
        return false;
    if (allowMinus) {
        // The sign goes in just at the very front and once.
        if (ch == '-')
            return caret == 0 && !hasMinus;
        if (caret == 0 && hasMinus)
            return false; // nothing goes in front of the sign
    }
    return ch == kBackspace || ch == '.' || (ch >= '0' && ch <= '9');
}

} // namespace velloran::ui

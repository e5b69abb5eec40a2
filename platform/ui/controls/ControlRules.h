#pragma once
// The input rules of the shared controls, free of Qt so that they are tested as tables.
// Characters are code points; the control characters that reach the filters are Ctrl+C (3),
// Backspace (8), Ctrl+V (22) and Ctrl+X (24).

#include <string_view>
#include <vector>

namespace velloran::ui {

inline constexpr char32_t kCtrlC = 3;
inline constexpr char32_t kBackspace = 8;
inline constexpr char32_t kCtrlV = 22;
inline constexpr char32_t kCtrlX = 24;

// In-place text edit of a list cell: with no valid characters every character is taken;
// otherwise only those, and the copy, cut, paste and Backspace keys. A refused character beeps.
bool InPlaceEditAccepts(std::string_view validChars, char32_t ch);

// A paste into the in-place edit happens only when valid characters are set and every pasted
// character is one of them.
bool InPlaceEditAcceptsPaste(std::string_view validChars, std::string_view text);

// How many cell heights the in-place drop-down reaches below its cell: the choices and ten
// more, but never more than eleven once there are ten choices or more.
int DropDownExtraRows(int choiceCount);

// The column whose accumulated widths (pixels, left to right) contain x; -1 outside all.
int HitTestColumn(const std::vector<int>& widths, int x);

// The numeric edit's filter for one typed character at caret (the selection start, 0-based)
// in text. Paste is not filtered.
bool NumericEditAccepts(std::string_view text, int caret, char32_t ch, bool allowMinus);

} // namespace velloran::ui

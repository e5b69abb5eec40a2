#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Length-prefixed wide strings owned by whoever allocated them, as automation
// arguments cross the instrument interface. A null BSTR is the empty string.
namespace velloran::com {

using BSTR = char16_t*;

BSTR SysAllocString(const char16_t* text);
BSTR SysAllocStringLen(const char16_t* text, std::uint32_t length);
// Replaces *target with a copy of `text` (freeing the old string); false when out of memory.
bool SysReAllocString(BSTR* target, const char16_t* text);
bool SysReAllocStringLen(BSTR* target, const char16_t* text, std::uint32_t length);
void SysFreeString(BSTR text);
std::uint32_t SysStringLen(BSTR text);

// 8-bit text in the Windows-1252 code page, the modules' ANSI code page, to and
// from a BSTR; characters without a byte become '?'.
BSTR bstrFromAnsi(std::string_view ansi);
std::string ansiFromBstr(BSTR text);

// Owns one BSTR for the length of a scope.
class BStr {
public:
    BStr() = default;
    explicit BStr(std::string_view ansi) : text_(bstrFromAnsi(ansi)) {}
    BStr(const BStr&) = delete;
    BStr& operator=(const BStr&) = delete;
    ~BStr() { SysFreeString(text_); }
    BSTR get() const { return text_; }
    BSTR* put() { return &text_; }
    std::string ansi() const { return ansiFromBstr(text_); }

private:
    BSTR text_ = nullptr;
};

} // namespace velloran::com

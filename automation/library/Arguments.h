#pragma once
// One argument of a forwarded call as the client gave it, and how it crosses: a value of the
// client's type, a reference the application may read and writes back into the client's
// variable, a 32-bit copy of a client's int written back after the call, or a copy of a text.

#include "platform/automation/core/Dispatch.h"
#include "platform/com/BStr.h"
#include "platform/com/HResult.h"

#include <cstdint>
#include <string>

namespace permivo {

namespace au = velloran::automation;

// UTF-8 of a client's text (a null text is empty), and a new BSTR of UTF-8 text.
std::string Utf8FromBstr(velloran::com::BSTR text);
velloran::com::BSTR BstrFromUtf8(const std::string& text);

// The narrow form of a path handed to a 1000-byte buffer: its UTF-8 up to the first zero
// character. E_INVALIDARG when that needs more than 999 bytes: a path cut short would name
// another file.
inline constexpr std::size_t kNarrowPathBuffer = 1000;
velloran::com::HRESULT NarrowPath(velloran::com::BSTR path, std::string& narrow);

class Arg {
public:
    static Arg Long(std::int32_t v) { return Arg(au::Value::Long(v)); }
    static Arg Float(float v) { return Arg(au::Value::Float(v)); }
    static Arg Double(double v) { return Arg(au::Value::Double(v)); }
    static Arg Text(std::string utf8) { return Arg(au::Value::String(std::move(utf8))); }
    static Arg Ref(float* p);
    static Arg Ref(std::int32_t* p);
    static Arg Copy(int* p);
    // The application stores a new text: the old one is freed, the new one left in *p.
    static Arg Ref(velloran::com::BSTR* p);

    // False for a reference the client left null.
    bool Usable() const { return usable_; }
    const au::Value& Value() const { return value_; }
    // Stores what the application left in the argument back into the client's variable.
    void WriteBack(const au::Value& after) const;

private:
    explicit Arg(au::Value v) : value_(std::move(v)) {}
    au::Value value_;
    bool usable_ = true;
    float* float_ = nullptr;
    std::int32_t* long_ = nullptr;
    int* int_ = nullptr;
    velloran::com::BSTR* text_ = nullptr;
};

} // namespace permivo

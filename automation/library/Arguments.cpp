#include "automation/library/Arguments.h"

#include <QString>

namespace permivo {

namespace com = velloran::com;

std::string Utf8FromBstr(com::BSTR text) {
    if (!text) {
        return {};
    }
    return QString::fromUtf16(text, static_cast<qsizetype>(com::SysStringLen(text))).toStdString();
}

com::BSTR BstrFromUtf8(const std::string& text) {
    const QString wide = QString::fromStdString(text);
    return com::SysAllocStringLen(reinterpret_cast<const char16_t*>(wide.utf16()),
                                  static_cast<std::uint32_t>(wide.size()));
}

com::HRESULT NarrowPath(com::BSTR path, std::string& narrow) {
    narrow = Utf8FromBstr(path);
    if (const std::size_t end = narrow.find('\0'); end != std::string::npos) {
        narrow.resize(end);
    }
    if (narrow.size() >= kNarrowPathBuffer) {
        narrow.clear();
        return com::E_INVALIDARG;
    }
    return com::S_OK;
}

Arg Arg::Ref(float* p) {
    Arg a(au::Value::Float(p ? *p : 0.0F));
    a.float_ = p;
    a.usable_ = p != nullptr;
    return a;
}

Arg Arg::Ref(std::int32_t* p) {
    Arg a(au::Value::Long(p ? *p : 0));
    a.long_ = p;
    a.usable_ = p != nullptr;
    return a;
}

Arg Arg::Copy(int* p) {
    Arg a(au::Value::Long(p ? static_cast<std::int32_t>(*p) : 0));
    a.int_ = p;
    a.usable_ = p != nullptr;
    return a;
}

Arg Arg::Ref(com::BSTR* p) {
    Arg a(au::Value::String(p ? Utf8FromBstr(*p) : std::string()));
    a.text_ = p;
    a.usable_ = p != nullptr;
    return a;
}

void Arg::WriteBack(const au::Value& after) const {
    if (float_) {
        *float_ = after.f;
    } else if (long_) {
        *long_ = after.l;
    } else if (int_) {
        *int_ = static_cast<int>(after.l);
    } else if (text_) {
        com::BSTR fresh = BstrFromUtf8(after.s);
        com::SysFreeString(*text_);
        *text_ = fresh;
    }
}

} // namespace permivo

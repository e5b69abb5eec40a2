#include "platform/registry/Value.h"

#include <utility>

namespace velloran::registry {

Value Value::ofString(std::string text) {
    Value v;
    v.type = ValueType::String;
    v.text = std::move(text);
    return v;
}

Value Value::ofDword(std::uint32_t number) {
    Value v;
    v.type = ValueType::Dword;
    v.dword = number;
    return v;
}

Value Value::ofBinary(std::vector<std::uint8_t> bytes) {
    Value v;
    v.type = ValueType::Binary;
    v.bytes = std::move(bytes);
    return v;
}

bool Value::operator==(const Value& other) const {
    if (type != other.type)
        return false;
    switch (type) {
    case ValueType::String:
        return text == other.text;
    case ValueType::Dword:
        return dword == other.dword;
    case ValueType::Binary:
        return bytes == other.bytes;
    }
    return false;
}

} // namespace velloran::registry

// Any bytes either parse or are refused; what parses formats to text that
// parses to the same store.
#include "platform/registry/StoreFormat.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace velloran::registry;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    Hive hive;
    std::string error;
    if (parseStore(text, hive, error) != Status::Ok)
        return 0;
    Hive again;
    if (parseStore(formatStore(hive), again, error) != Status::Ok || !(again == hive))
        std::abort();
    return 0;
}

// Reads arbitrary bytes as a channel-manager record. Whatever loads must store again and
// reload to the same bytes; everything else must end in the archive's or the manager's
// error, without a crash, a leak or an allocation sized by the input.
#include "model/archive/Archive.h"
#include "model/archive/ArchiveException.h"
#include "app/channel/ChannelMgrOf.h"
#include "tests/app/channel/TestChannel.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace {

using Manager = CChannelMgrOf<TestChannel>;

std::vector<std::uint8_t> Store(Manager& m) {
    std::vector<std::uint8_t> bytes;
    CArchive ar(bytes);
    m.Serialize(ar);
    ar.Flush();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Manager first(nullptr);
    try {
        CArchive ar(data, size);
        first.Serialize(ar);
    } catch (const CArchiveException&) {
        return 0;
    } catch (const std::invalid_argument&) {
        return 0;
    }
    if (first.GetActiveChannelNumber() < 1)
        std::abort(); // a loaded record always leaves an active channel
    const std::vector<std::uint8_t> stored = Store(first);
    Manager second(nullptr);
    CArchive again(stored.data(), stored.size());
    second.Serialize(again);
    if (Store(second) != stored)
        std::abort();
    first.AddChannel();
    return 0;
}

/*
 * Turns the channel section of a setup file into a new channel manager that the caller owns,
 * picking the reader by file version. The newest forms let the manager read itself; older ones
 * hold one channel record, read into the active channel of a freshly reset manager. The version
 * tests run from high to low, so each relies on those above it having returned.
 */
#include "app/setupfile/ChannelSection.h"

#include "app/channel/ChannelMgr.h"
#include "app/document/TamrixDoc.h"
#include "engine/line/LineArchive.h"
#include "model/archive/Archive.h"

#include <optional>

namespace setupfile {
namespace {

// The legacy layout of an exact older version; none for versions that hold no record.
std::optional<LineRecordLayout> LegacyLayout(double f) {
    struct Row {
        double version;
        LineRecordLayout layout;
    };
    static constexpr Row kRows[] = {
        {5.02, LineRecordLayout::V5_02}, {4.02, LineRecordLayout::V4_02},
        {4.01, LineRecordLayout::V4_01}, {2.26, LineRecordLayout::V2_26},
        {2.25, LineRecordLayout::V2_25}, {2.24, LineRecordLayout::V2_24},
        {2.2, LineRecordLayout::V2_2},
    };
    // Only an exact match picks a layout here: 2.25 gives V2_25, while 2.3 matches no row, is not
    // below 2.2 and ends as none.
    for (const Row& row : kRows) {
        if (f == row.version)
            return row.layout;
    }
    if (f < 2.2)
        return LineRecordLayout::V1;
    return std::nullopt;
}

// The reset must leave an active channel, because the callers dereference GetActiveChannel without
// a check.
std::unique_ptr<CChannelMgr> SingleChannel(CTamrixDoc& document) {
    auto channels = std::make_unique<CChannelMgr>(&document);
    channels->Reset();
    return channels;
}

} // namespace

std::unique_ptr<CChannelMgr> ReadChannelSection(CTamrixDoc& document, CArchive& ar, double f) {
    if (f >= 7.0106) {
        auto channels = std::make_unique<CChannelMgr>(&document);
        channels->Serialize(ar);
        return channels;
    }
    if (f == 7.0105) {
        auto channels = std::make_unique<CChannelMgr>(&document);
        channels->Serialize(ar);
        // That version wrote one more channel record behind the manager's; it is read over.
        CLine scratch;
        scratch.SetHost(&document);
        SerializeLineV6_0215(scratch, ar);
        return channels;
    }
    if (f >= 6.0215) {
        auto channels = SingleChannel(document);
        SerializeLineV6_0215(*channels->GetActiveChannel(), ar);
        return channels;
    }
    if (f == 6.02) {
        auto channels = SingleChannel(document);
        SerializeLineV6_02(*channels->GetActiveChannel(), ar);
        return channels;
    }
    const std::optional<LineRecordLayout> layout = LegacyLayout(f);
    // Reached by 3.0 or 6.021, for example; nothing has been taken from ar by then.
    if (!layout)
        return nullptr;
    auto channels = SingleChannel(document);
    SerializeLineRecord(*channels->GetActiveChannel(), ar, *layout);
    return channels;
}

} // namespace setupfile

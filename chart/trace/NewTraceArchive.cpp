// The stored form of a trace.
#include "chart/math/TraceMathInfo.h"
#include "chart/math/TraceMathMgr.h"
#include "chart/trace/NewTrace.h"
#include "model/archive/Archive.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"
#include "model/format/DisplayFormat.h"

#include <string>

namespace {

// Only builds the exception, so each caller writes the throw itself and the failing check stays
// visible in the load code.
CArchiveException Damaged(int cause, const std::string& what) {
    return CArchiveException(cause, CArchiveException::kArchiveName, what);
}

// Owns loaded display formats until they are handed to the trace.
struct LoadedFormats {
    // The pointers are raw because the whole map is moved into the trace's own format map at the
    // end of a load.
    std::map<std::uint16_t, CDisplayFormat*> map;
    LoadedFormats() = default;
    // A copy would leave two destructors deleting the same formats.
    LoadedFormats(const LoadedFormats&) = delete;
    LoadedFormats& operator=(const LoadedFormats&) = delete;
    ~LoadedFormats() {
        for (auto& [key, f] : map)
            delete f;
    }
};

// Schema, scale record (schema and four doubles), two empty texts, two flags and the count.
constexpr std::uint64_t kMinFormatBytes = 2 + 4 + 36 + 2 + 2 + 4;
// Slot, schema, index, position and five flags.
constexpr std::uint64_t kMinMarkerBytes = 4 + 4 + 4 + 8 + 5;

} // namespace

void CNewTrace::Serialize(CArchive& ar) {
    Serialize(ar, *GetDataContainerArray(), *GetTraceMathMgr());
}

// Storing and loading must walk the same fields in the same order, since the stream carries no
// field names. Loading reads into locals first and touches the members only after the last read,
// so an exception part way leaves the trace as it was.
void CNewTrace::Serialize(CArchive& ar, CDataContainerMgr& containers, CTraceMathMgr& maths) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteString(m_name);
        ar.WriteInt32(m_dataKind);
        ar.WriteInt32(m_type);
        ar.WriteInt32(m_number);
        ar.WriteInt32(m_id);
        // Which source id is written depends on the type stored just before it. A type outside
        // these three writes no id at all, and the loading branch makes the same choice. -1 stands
        // for a missing source.
        if (m_type == kTypeData || m_type == kTypeMemory)
            ar.WriteInt32(m_container != nullptr ? m_container->registryId : -1);
        else if (m_type == kTypeMath)
            ar.WriteInt32(m_mathInfo != nullptr ? m_mathInfo->GetId() : -1);
        m_attribute.Serialize(ar);
        ar.WriteInt32(m_plotFormat);
        ar.WriteInt32(static_cast<std::int32_t>(m_formats.size()));
        for (auto& [key, format] : m_formats) {
            // The key goes ahead of its format because the loader needs it to file the format it
            // reads next.
            ar.WriteWord(key);
            format->Serialize(ar);
        }
        ar.WriteByteFlag(m_active);
        ar.WriteByteFlag(m_shown);
        // The count of slots in use follows, so empty slots take no space. With markers in slots 0
        // and 3 the stream holds the slot count, 2, then 0 and its record, then 3 and its record.
        ar.WriteInt32(CMarker::kSlotCount);
        std::int32_t present = 0;
        for (const auto& m : m_markers)
            present += m ? 1 : 0;
        ar.WriteInt32(present);
        for (int slot = 0; slot < CMarker::kSlotCount; ++slot) {
            if (CMarker* m = m_markers[static_cast<std::size_t>(slot)].get()) {
                ar.WriteInt32(slot);
                m->Serialize(ar);
            }
        }
        return;
    }

    ar.ReadSchema({kSchema});
    std::string name = ar.ReadString();
    const std::int32_t kind = ar.ReadInt32();
    const std::int32_t type = ar.ReadInt32();
    const std::int32_t number = ar.ReadInt32();
    const std::int32_t id = ar.ReadInt32();
    // At most one of these two is set below, so the assignments at the end also clear the kind of
    // source the trace no longer uses.
    CDataContainer* container = nullptr;
    CTraceMathInfo* info = nullptr;
    if (type == kTypeData || type == kTypeMemory) {
        const std::int32_t sourceId = ar.ReadInt32();
        // The id is resolved at once, so the containers must be in their registry before any trace
        // is loaded.
        container = containers.GetAt(sourceId);
        if (container == nullptr)
            throw Damaged(CArchiveException::badIndex,
                          "trace container id " + std::to_string(sourceId));
    } else if (type == kTypeMath) {
        const std::int32_t sourceId = ar.ReadInt32();
        info = maths.Get(sourceId);
        if (info == nullptr)
            throw Damaged(CArchiveException::badIndex, "trace math id " + std::to_string(sourceId));
    }
    CTraceAttribute attribute;
    attribute.Serialize(ar);
    const std::int32_t plotFormat = ar.ReadInt32();
    const std::int32_t formatCount = ar.ReadInt32();
    // Keys are 16 bits wide, so more than 65536 formats could not all have different keys.
    if (formatCount < 0 || formatCount > 0x10000)
        throw Damaged(CArchiveException::badCount,
                      "display format count " + std::to_string(formatCount));
    // A format takes at least 50 bytes, so a count of 3 asks for 150. Checking this first stops a
    // false count before any format is built.
    ar.RequireBytes(static_cast<std::uint64_t>(formatCount) * kMinFormatBytes);
    LoadedFormats formats;
    for (std::int32_t i = 0; i < formatCount; ++i) {
        const std::uint16_t key = ar.ReadWord();
        auto format = std::make_unique<CDisplayFormat>();
        format->Serialize(ar);
        format->ResetRefCount(1); // loaded formats start unshared
        // On a duplicate key emplace stores nothing. The unique_ptr still owns the new format and
        // frees it during the throw, while LoadedFormats frees the earlier ones.
        if (!formats.map.emplace(key, format.get()).second)
            throw Damaged(CArchiveException::badIndex, "display format key " + std::to_string(key));
        // Ownership passes to the map only once the entry exists. Releasing earlier could leak the
        // format, and not releasing would delete it twice.
        format.release();
    }
    const bool active = ar.ReadByteFlag();
    const bool shown = ar.ReadByteFlag();
    ar.ReadInt32(); // the slot count, always 10
    const std::int32_t present = ar.ReadInt32();
    if (present < 0 || present > CMarker::kSlotCount)
        throw Damaged(CArchiveException::badCount, "marker count " + std::to_string(present));
    ar.RequireBytes(static_cast<std::uint64_t>(present) * kMinMarkerBytes);
    std::array<std::unique_ptr<CMarker>, CMarker::kSlotCount> markers;
    for (std::int32_t i = 0; i < present; ++i) {
        const std::int32_t slot = ar.ReadInt32();
        // The last test rejects a slot named twice, which would otherwise replace a marker already
        // read.
        if (slot < 0 || slot >= CMarker::kSlotCount || markers[static_cast<std::size_t>(slot)])
            throw Damaged(CArchiveException::badIndex, "marker slot " + std::to_string(slot));
        auto m = std::make_unique<CMarker>(this, slot);
        m->Serialize(ar);
        // The marker's record has an index of its own. Setting it again makes the slot the marker
        // is filed under the one that counts.
        m->SetIndex(slot);
        markers[static_cast<std::size_t>(slot)] = std::move(m);
    }

    // Everything was read: replace the trace's state. The registries' records restore the
    // source's count, so binding takes no reference; the old source keeps the one it had.
    ReleaseFormats();
    ReleaseSource();
    m_name = std::move(name);
    m_dataKind = kind;
    m_type = type;
    m_number = number;
    m_id = id;
    m_container = container;
    m_mathInfo = info;
    m_attribute = attribute;
    m_plotFormat = plotFormat;
    m_formats = std::move(formats.map);
    // A moved-from map has no guaranteed content. Clearing it keeps the LoadedFormats destructor
    // from deleting formats the trace now owns.
    formats.map.clear();
    m_active = active;
    m_shown = shown;
    m_markers = std::move(markers);
    // The chart link, the value lists and the limit result are not in the stream, so they are
    // reset rather than left over from the former source.
    m_chart = nullptr;
    m_f.clear();
    m_x.clear();
    m_y.clear();
    m_limit = LimitTestResult{};
}

/*
 * Activates a marker, telling its chart, and stores or restores its state as a record with a
 * schema number. Both branches of the archive code go through the fields in the same order, so
 * they must change together. Loading reads into locals and assigns the members last, which keeps
 * the marker intact if a read throws.
 */
#include "chart/marker/Marker.h"

#include "chart/event/GuiEventDispatcher.h"
#include "chart/marker/MarkerOwner.h"
#include "model/archive/Archive.h"

#include <string>

void CMarker::SetActive(bool active) {
    m_active = active;
    if (!active || m_owner == nullptr)
        return;
    // The flag is already set when the event fires. Activating an active marker fires again, since
    // the old value is not compared.
    if (CGuiEventDispatcher* d = m_owner->GetEventDispatcher())
        d->Fire(velloran::chart::kOnMarkerActivated, 0, 0);
}

void CMarker::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteInt32(m_index);
        ar.WriteDouble(m_position);
        ar.WriteByteFlag(m_on);
        ar.WriteByteFlag(m_delta);
        ar.WriteByteFlag(m_discrete);
        ar.WriteByteFlag(m_dragging);
        ar.WriteByteFlag(m_active);
        return;
    }
    ar.ReadSchema({kSchema});
    const std::int32_t index = ar.ReadInt32();
    // Slots 0 to 9 pass; -1, the constructor's default index, is refused.
    if (index < 0 || index >= kSlotCount)
        throw CArchiveException(CArchiveException::badIndex, CArchiveException::kArchiveName,
                                "marker slot " + std::to_string(index));
    const double position = ar.ReadDouble();
    const bool on = ar.ReadByteFlag();
    const bool delta = ar.ReadByteFlag();
    const bool discrete = ar.ReadByteFlag();
    const bool dragging = ar.ReadByteFlag();
    const bool active = ar.ReadByteFlag();
    m_index = index;
    m_position = position;
    m_on = on;
    m_delta = delta;
    m_discrete = discrete;
    m_dragging = dragging;
    m_active = active; // loading fires nothing
}

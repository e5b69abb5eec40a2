#pragma once
// A chart's event hub: objects of the chart fire named events, and every registered
// listener gets them in registration order. Listeners are not owned and are never removed.
// UI thread only; no locking.

#include "chart/event/GuiEventListener.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace velloran::chart {
// The eleven event names, the dispatcher's keys.
inline constexpr const char* kOnPlotActivated = "OnPlotActivated";
inline constexpr const char* kOnScaleChanged = "OnScaleChanged";
inline constexpr const char* kOnPlotTraceInserted = "OnPlotTraceInserted";
inline constexpr const char* kOnPlotTraceDeleted = "OnPlotTraceDeleted";
inline constexpr const char* kOnTraceActivated = "OnTraceActivated";
inline constexpr const char* kOnTracePlotFormatChanged = "OnTracePlotFormatChanged";
inline constexpr const char* kOnMarkerActivated = "OnMarkerActivated";
inline constexpr const char* kOnMarkerTurnedOn = "OnMarkerTurnedOn";
inline constexpr const char* kOnMarkerTurnedOff = "OnMarkerTurnedOff";
inline constexpr const char* kOnMarkerMoved = "OnMarkerMoved";
inline constexpr const char* kOnMarkerMoving = "OnMarkerMoving";
} // namespace velloran::chart

class CGuiEventDispatcher {
public:
    using Handler = void (IGuiEventListener::*)(std::int32_t, std::intptr_t);

    // The table holds the eleven names, each bound to the operation of the same name.
    CGuiEventDispatcher();
    virtual ~CGuiEventDispatcher();
    CGuiEventDispatcher(const CGuiEventDispatcher&) = delete;
    CGuiEventDispatcher& operator=(const CGuiEventDispatcher&) = delete;

    // Appends the listener; a null pointer or one already registered is ignored.
    void AddListener(IGuiEventListener* listener);
    const std::vector<IGuiEventListener*>& GetListeners() const { return m_listeners; }

    // Calls the bound operation of each listener registered when the call began, in
    // registration order. An unknown name does nothing.
    void Fire(std::string name, std::int32_t a, std::intptr_t b);
    // The owner is going away: nothing is delivered any more. A listener may be half
    // destroyed by then (the chart view destroys its charts last).
    void Mute() { m_muted = true; }
    bool IsMuted() const { return m_muted; }

    // The two marker-move events with their record.
    void FireMarkerMoved(const CMarkerMoveRecord& move);
    void FireMarkerMoving(const CMarkerMoveRecord& move);

private:
    std::vector<IGuiEventListener*> m_listeners;
    std::map<std::string, Handler> m_table;
    bool m_muted = false;
};

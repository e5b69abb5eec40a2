/*
 * Turns an event name into a call on a chart's listeners. The constructor binds each name to a
 * member function pointer of IGuiEventListener, and Fire looks the name up and calls that function
 * on the registered listeners in turn. The marker-move helpers go through Fire too, so muting and
 * the order of delivery are decided in one place.
 */
#include "chart/event/GuiEventDispatcher.h"

#include <algorithm>

using namespace velloran::chart;

CGuiEventDispatcher::CGuiEventDispatcher()
    : m_table{
          {kOnPlotActivated, &IGuiEventListener::OnPlotActivated},
          {kOnScaleChanged, &IGuiEventListener::OnScaleChanged},
          {kOnPlotTraceInserted, &IGuiEventListener::OnPlotTraceInserted},
          {kOnPlotTraceDeleted, &IGuiEventListener::OnPlotTraceDeleted},
          {kOnTraceActivated, &IGuiEventListener::OnTraceActivated},
          {kOnTracePlotFormatChanged, &IGuiEventListener::OnTracePlotFormatChanged},
          {kOnMarkerActivated, &IGuiEventListener::OnMarkerActivated},
          {kOnMarkerTurnedOn, &IGuiEventListener::OnMarkerTurnedOn},
          {kOnMarkerTurnedOff, &IGuiEventListener::OnMarkerTurnedOff},
          {kOnMarkerMoved, &IGuiEventListener::OnMarkerMoved},
          {kOnMarkerMoving, &IGuiEventListener::OnMarkerMoving},
      } {}

CGuiEventDispatcher::~CGuiEventDispatcher() = default;

void CGuiEventDispatcher::AddListener(IGuiEventListener* listener) {
    if (listener == nullptr ||
        std::find(m_listeners.begin(), m_listeners.end(), listener) != m_listeners.end())
        return;
    m_listeners.push_back(listener);
}

void CGuiEventDispatcher::Fire(std::string name, std::int32_t a, std::intptr_t b) {
    const auto it = m_table.find(name);
    // The muted flag is read once per event, before the first listener is called.
    if (it == m_table.end() || m_muted)
        return;
    const Handler handler = it->second;
    // A listener added during delivery waits for the next event; indexes survive growth.
    const std::size_t count = m_listeners.size();
    for (std::size_t i = 0; i < count; ++i)
        (m_listeners[i]->*handler)(a, b);
}

void CGuiEventDispatcher::FireMarkerMoved(const CMarkerMoveRecord& move) {
    // The listeners get the address of the caller's record, not a copy; that works because Fire
    // returns only after the last one has run.
    Fire(kOnMarkerMoved, 0, MarkerMoveArgument(move));
}

void CGuiEventDispatcher::FireMarkerMoving(const CMarkerMoveRecord& move) {
    Fire(kOnMarkerMoving, 0, MarkerMoveArgument(move));
}

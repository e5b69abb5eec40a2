#pragma once
// The listener side of a chart's events. A class that wants a chart's events derives from
// IGuiEventListener beside its other bases, implements all eleven operations (an empty body
// for those it ignores) and registers with the chart's CGuiEventDispatcher.
//
// Every operation takes the two arguments the firer passed. All events but the two marker
// moves carry (0, 0). "OnMarkerMoved" and "OnMarkerMoving" carry 0 and the address of a
// CMarkerMoveRecord in the second argument, which is pointer-sized for that reason; read it
// with MarkerMoveFromArgument. The record lives only during the call.

#include <cstdint>

// Positions in hertz; previousPosition is only meaningful with "OnMarkerMoved".
struct CMarkerMoveRecord {
    std::int32_t traceId = -1;    // id in the screen-trace registry
    std::int32_t markerIndex = 0; // 0 reference marker, 1-9
    double newPosition = 0.0;
    double previousPosition = 0.0;
};

// The second argument of a marker-move event, or null.
inline const CMarkerMoveRecord* MarkerMoveFromArgument(std::intptr_t argument) {
    return reinterpret_cast<const CMarkerMoveRecord*>(argument);
}
inline std::intptr_t MarkerMoveArgument(const CMarkerMoveRecord& move) {
    return reinterpret_cast<std::intptr_t>(&move);
}

class IGuiEventListener {
public:
    IGuiEventListener() = default;
    virtual ~IGuiEventListener() = default;

    // Slot order is the event table's order.
    virtual void OnPlotActivated(std::int32_t a, std::intptr_t b) = 0;
    virtual void OnScaleChanged(std::int32_t a, std::intptr_t b) = 0;
    virtual void OnPlotTraceInserted(std::int32_t a, std::intptr_t b) = 0;
    virtual void OnPlotTraceDeleted(std::int32_t a, std::intptr_t b) = 0;
    virtual void OnTraceActivated(std::int32_t a, std::intptr_t b) = 0;
    virtual void OnTracePlotFormatChanged(std::int32_t a, std::intptr_t b) = 0;
    virtual void OnMarkerActivated(std::int32_t a, std::intptr_t b) = 0;
    virtual void OnMarkerTurnedOn(std::int32_t a, std::intptr_t b) = 0;
    virtual void OnMarkerTurnedOff(std::int32_t a, std::intptr_t b) = 0;
    virtual void OnMarkerMoved(std::int32_t a, std::intptr_t b) = 0;
    virtual void OnMarkerMoving(std::int32_t a, std::intptr_t b) = 0;

protected:
    IGuiEventListener(const IGuiEventListener&) = default;
    IGuiEventListener& operator=(const IGuiEventListener&) = default;
};

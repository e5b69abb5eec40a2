#pragma once
// What the marker commands change and read: the chart view's marker operations by trace id
// and marker number, its marker-coupling flag and the traces on screen.

class CScreenTraceMgr;

class IMarkerCommandTarget {
public:
    virtual ~IMarkerCommandTarget() = default;
    virtual void TurnMarkerOn(int traceId, int marker, double position, bool delta,
                              bool discrete) = 0;
    // The marker's position and flags before it went off.
    virtual void TurnMarkerOff(int traceId, int marker, double* position, bool* delta,
                               bool* discrete) = 0;
    virtual void SetMarkerPosition(int traceId, int marker, double position) = 0;
    virtual void SetDeltaMarker(int traceId, int marker, bool on) = 0;
    virtual void SetDiscreteMarker(int traceId, int marker, bool on) = 0;
    virtual bool IsMarkerCouplingOn() const = 0;
    virtual void SetMarkerCoupling(bool on) = 0;
    // The registry of the traces on screen, walked in id order.
    virtual CScreenTraceMgr& GetScreenTraces() = 0;
};

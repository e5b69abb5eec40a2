#pragma once
// The undoable marker commands. Two rules ride on child commands: a delta marker never
// exists without the reference marker 0 being on, and while the view's marker coupling is on
// a change made with the coupled flag is repeated on the same marker of every trace on
// screen (those children carry coupled false and so do not spread further). Positions are
// clamped to the first to last frequency of the trace they are applied to.

#include "chart/markercmd/MarkerCommandTarget.h"
#include "model/command/Q7360RCommand.h"

class CMarkerOnCommand : public CQ7360RCommand {
public:
    CMarkerOnCommand(IMarkerCommandTarget* view, int traceId, int marker, double position,
                     bool delta, bool discrete, bool coupled);
    std::string GetName() const override { return "Marker On"; }
    int OnBeforeExecute() override;
    int OnAfterExecute() override;
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

private:
    IMarkerCommandTarget* view;
    int traceId, marker;
    double position;
    bool delta, discrete, coupled;
};

class CMarkerOffCommand : public CQ7360RCommand {
public:
    CMarkerOffCommand(IMarkerCommandTarget* view, int traceId, int marker, bool coupled);
    std::string GetName() const override { return "Marker Off"; }
    int OnBeforeExecute() override;
    int OnAfterExecute() override;
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

private:
    IMarkerCommandTarget* view;
    int traceId, marker;
    double position = 0;
    bool delta = false, discrete = false, coupled;
};

class CAllMarkersOffCommand : public CQ7360RCommand {
public:
    CAllMarkersOffCommand(IMarkerCommandTarget* view, int traceId) : view(view), traceId(traceId) {}
    std::string GetName() const override { return "All Markers Off"; }
    int OnAfterExecute() override;

private:
    IMarkerCommandTarget* view;
    int traceId;
};

class CDeltaMarkerOnCommand : public CQ7360RCommand {
public:
    CDeltaMarkerOnCommand(IMarkerCommandTarget* view, int traceId, int marker)
        : view(view), traceId(traceId), marker(marker) {}
    std::string GetName() const override { return "Delta Marker On"; }
    int OnBeforeExecute() override;
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

private:
    IMarkerCommandTarget* view;
    int traceId, marker;
};

// Flag commands: set or clear one flag, undo does the opposite.
class CMarkerFlagCommand : public CQ7360RCommand {
public:
    enum Flag { kDelta, kDiscrete, kCoupling };
    CMarkerFlagCommand(IMarkerCommandTarget* view, Flag flag, bool on, int traceId, int marker);
    std::string GetName() const override;
    int DoExecute() override;
    int DoRedo() override { return DoExecute(); }
    int DoUndo() override;

protected:
    void Apply(bool value);
    IMarkerCommandTarget* view;
    Flag flag;
    bool on;
    int traceId, marker;
};

class CDeltaMarkerOffCommand : public CMarkerFlagCommand {
public:
    CDeltaMarkerOffCommand(IMarkerCommandTarget* view, int traceId, int marker)
        : CMarkerFlagCommand(view, kDelta, false, traceId, marker) {}
};

class CDiscreteMarkerOnCommand : public CMarkerFlagCommand {
public:
    CDiscreteMarkerOnCommand(IMarkerCommandTarget* view, int traceId, int marker)
        : CMarkerFlagCommand(view, kDiscrete, true, traceId, marker) {}
};

class CDiscreteMarkerOffCommand : public CMarkerFlagCommand {
public:
    CDiscreteMarkerOffCommand(IMarkerCommandTarget* view, int traceId, int marker)
        : CMarkerFlagCommand(view, kDiscrete, false, traceId, marker) {}
};

class CMarkerCouplingOnCommand : public CMarkerFlagCommand {
public:
    CMarkerCouplingOnCommand(IMarkerCommandTarget* view, int traceId)
        : CMarkerFlagCommand(view, kCoupling, true, traceId, 0) {}
    int OnAfterExecute() override;
};

class CMarkerCouplingOffCommand : public CMarkerFlagCommand {
public:
    explicit CMarkerCouplingOffCommand(IMarkerCommandTarget* view)
        : CMarkerFlagCommand(view, kCoupling, false, -1, 0) {}
};

class CSetMarkerAtCommand : public CQ7360RCommand {
public:
    // An old position of 0 or less is taken from the marker when the command runs.
    CSetMarkerAtCommand(IMarkerCommandTarget* view, int traceId, int marker, double position,
                        double oldPosition, bool coupled);
    std::string GetName() const override { return "Set Marker At"; }
    int OnAfterExecute() override;
    int DoExecute() override;
    int DoRedo() override;
    int DoUndo() override;

private:
    IMarkerCommandTarget* view;
    int traceId, marker;
    double position, oldPosition;
    bool coupled;
};

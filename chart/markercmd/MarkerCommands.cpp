/*
 * Runs marker changes on the chart view and undoes them, with child commands for whatever must
 * change along with them. The steps before execution switch on the reference marker or clear delta
 * flags, DoExecute changes the one marker or flag named, and the steps after it carry the change
 * to other markers or traces. Commands keep a trace id and look the trace up when they need it.
 * Children that have a coupled flag get false, so a coupled change spreads one level only.
 */
#include "chart/markercmd/MarkerCommands.h"

#include "chart/marker/Marker.h"
#include "chart/trace/NewTrace.h"
#include "chart/trace/ScreenTraceMgr.h"

#include <algorithm>
#include <vector>

namespace {

CNewTrace* TraceOf(IMarkerCommandTarget* view, int id) {
    return view->GetScreenTraces().GetTrace(id);
}

CMarker* MarkerOf(IMarkerCommandTarget* view, int id, int slot) {
    CNewTrace* t = TraceOf(view, id);
    return t != nullptr ? t->GetMarker(slot) : nullptr;
}

bool IsOn(IMarkerCommandTarget* view, int id, int slot) {
    CMarker* m = MarkerOf(view, id, slot);
    return m != nullptr && m->IsOn();
}

// First raised to the first frequency, then lowered to the last.
double Clamp(IMarkerCommandTarget* view, int id, double x) {
    CNewTrace* t = TraceOf(view, id);
    double last = 0, first = 0;
    // Without a known range the position stays as it is. With 1 GHz to 3 GHz, 0.5 GHz becomes 1
    // GHz and 5 GHz becomes 3 GHz.
    if (t == nullptr || !t->GetFrequencyRange(last, first))
        return x;
    if (x < first)
        x = first;
    if (x > last)
        x = last;
    return x;
}

// Every trace on screen in id order.
std::vector<CNewTrace*> OnScreen(IMarkerCommandTarget* view) {
    std::vector<CNewTrace*> all;
    CScreenTraceMgr& r = view->GetScreenTraces();
    // The walk position lives in the registry, so the list is finished before a caller runs child
    // commands, and no child can disturb the walk.
    r.ResetIterator();
    CNewTrace* t = nullptr;
    while (r.GetNextTrace(t) >= 0) {
        if (t != nullptr)
            all.push_back(t);
    }
    return all;
}

} // namespace

CMarkerOnCommand::CMarkerOnCommand(IMarkerCommandTarget* v, int id, int m, double p, bool d,
                                   bool disc, bool c)
    : view(v), traceId(id), marker(m), position(p), delta(d), discrete(disc), coupled(c) {}

int CMarkerOnCommand::OnBeforeExecute() {
    // The reference starts at the same position as the delta marker. The child is neither delta
    // nor coupled, so it needs no reference itself and does not spread.
    if (marker != 0 && delta && !IsOn(view, traceId, 0))
        ExecuteChildBefore(new CMarkerOnCommand(view, traceId, 0, position, false, false, false));
    return 0;
}

int CMarkerOnCommand::DoExecute() {
    view->TurnMarkerOn(traceId, marker, Clamp(view, traceId, position), delta, discrete);
    return 0;
}

int CMarkerOnCommand::DoUndo() {
    view->TurnMarkerOff(traceId, marker, nullptr, nullptr, nullptr);
    return 0;
}

int CMarkerOnCommand::OnAfterExecute() {
    if (!coupled || !view->IsMarkerCouplingOn())
        return 0;
    // The requested position is passed on, not the clamped one, so each trace applies its own
    // range: 3 GHz stays 3 GHz on a trace up to 4 GHz but becomes 2 GHz on one up to 2 GHz.
    for (CNewTrace* t : OnScreen(view)) {
        CMarker* m = t->GetMarker(marker);
        if (m == nullptr)
            continue;
        // The command's own trace is in the list too; its marker is on by now and is just set to
        // the same position again. An off marker is switched on with the flags it already has.
        if (m->IsOn())
            ExecuteChildAfter(
                new CSetMarkerAtCommand(view, t->GetId(), marker, position, 0, false));
        else
            ExecuteChildAfter(new CMarkerOnCommand(view, t->GetId(), marker, position, m->IsDelta(),
                                                   m->IsDiscrete(), false));
    }
    return 0;
}

CMarkerOffCommand::CMarkerOffCommand(IMarkerCommandTarget* v, int id, int m, bool c)
    : view(v), traceId(id), marker(m), coupled(c) {}

int CMarkerOffCommand::OnBeforeExecute() {
    if (marker != 0)
        return 0;
    for (int i = 1; i < CMarker::kSlotCount; ++i) {
        CMarker* m = MarkerOf(view, traceId, i);
        // Delta markers lose their flag before their reference goes off. Only the flag is tested,
        // so an off marker that still has it is cleared as well.
        if (m != nullptr && m->IsDelta())
            ExecuteChildBefore(new CDeltaMarkerOffCommand(view, traceId, i));
    }
    return 0;
}

int CMarkerOffCommand::DoExecute() {
    // Position and flags are saved at each run, redo included, because DoUndo needs them to switch
    // the marker back on.
    view->TurnMarkerOff(traceId, marker, &position, &delta, &discrete);
    return 0;
}

int CMarkerOffCommand::DoUndo() {
    view->TurnMarkerOn(traceId, marker, position, delta, discrete);
    return 0;
}

int CMarkerOffCommand::OnAfterExecute() {
    if (!coupled || !view->IsMarkerCouplingOn())
        return 0;
    for (CNewTrace* t : OnScreen(view)) {
        CMarker* m = t->GetMarker(marker);
        if (m != nullptr && m->IsOn())
            ExecuteChildAfter(new CMarkerOffCommand(view, t->GetId(), marker, false));
    }
    return 0;
}

// The command's whole effect is its children. Slot 0 comes first, and its off command clears the
// delta flags of the other slots.
int CAllMarkersOffCommand::OnAfterExecute() {
    for (int i = 0; i < CMarker::kSlotCount; ++i) {
        if (IsOn(view, traceId, i))
            ExecuteChildAfter(new CMarkerOffCommand(view, traceId, i, false));
    }
    return 0;
}

int CDeltaMarkerOnCommand::OnBeforeExecute() {
    CMarker* m = MarkerOf(view, traceId, marker);
    // An off marker gets just the flag; if it is later switched on as a delta marker,
    // CMarkerOnCommand brings up the reference.
    if (m != nullptr && m->IsOn() && !IsOn(view, traceId, 0) && marker != 0)
        ExecuteChildBefore(
            new CMarkerOnCommand(view, traceId, 0, m->GetPosition(), false, false, false));
    return 0;
}

int CDeltaMarkerOnCommand::DoExecute() {
    view->SetDeltaMarker(traceId, marker, true);
    return 0;
}

int CDeltaMarkerOnCommand::DoUndo() {
    view->SetDeltaMarker(traceId, marker, false);
    return 0;
}

CMarkerFlagCommand::CMarkerFlagCommand(IMarkerCommandTarget* v, Flag f, bool o, int id, int m)
    : view(v), flag(f), on(o), traceId(id), marker(m) {}

std::string CMarkerFlagCommand::GetName() const {
    switch (flag) {
    case kDelta:
        return on ? "Delta Marker On" : "Delta Marker Off";
    case kDiscrete:
        return on ? "Discrete Marker On" : "Discrete Marker Off";
    default:
        return on ? "Marker Coupling On" : "Marker Coupling Off";
    }
}

void CMarkerFlagCommand::Apply(bool value) {
    switch (flag) {
    case kDelta:
        view->SetDeltaMarker(traceId, marker, value);
        break;
    case kDiscrete:
        view->SetDiscreteMarker(traceId, marker, value);
        break;
    case kCoupling:
        view->SetMarkerCoupling(value);
        break;
    }
}

int CMarkerFlagCommand::DoExecute() {
    Apply(on);
    return 0;
}

int CMarkerFlagCommand::DoUndo() {
    Apply(!on);
    return 0;
}

// Lines up the other traces with the given one. Only a marker that is on in both moves, so none is
// switched on or off, and without the given trace only the flag changes.
int CMarkerCouplingOnCommand::OnAfterExecute() {
    CNewTrace* own = TraceOf(view, traceId);
    if (own == nullptr)
        return 0;
    for (CNewTrace* t : OnScreen(view)) {
        if (t == own)
            continue;
        for (int i = 0; i < CMarker::kSlotCount; ++i) {
            CMarker* mine = own->GetMarker(i);
            CMarker* theirs = t->GetMarker(i);
            if (mine != nullptr && theirs != nullptr && mine->IsOn() && theirs->IsOn())
                ExecuteChildAfter(new CSetMarkerAtCommand(
                    view, t->GetId(), i, Clamp(view, t->GetId(), mine->GetPosition()), 0, false));
        }
    }
    return 0;
}

CSetMarkerAtCommand::CSetMarkerAtCommand(IMarkerCommandTarget* v, int id, int m, double p,
                                         double old, bool c)
    : view(v), traceId(id), marker(m), position(p), oldPosition(old), coupled(c) {}

int CSetMarkerAtCommand::DoExecute() {
    // The old position has to be read before the move below overwrites it.
    if (oldPosition <= 0) {
        if (CMarker* m = MarkerOf(view, traceId, marker))
            oldPosition = m->GetPosition();
    }
    view->SetMarkerPosition(traceId, marker, Clamp(view, traceId, position));
    return 0;
}

// Redo does not read the old position again, so undo still goes back to the one from the first
// run.
int CSetMarkerAtCommand::DoRedo() {
    view->SetMarkerPosition(traceId, marker, Clamp(view, traceId, position));
    return 0;
}

int CSetMarkerAtCommand::DoUndo() {
    view->SetMarkerPosition(traceId, marker, Clamp(view, traceId, oldPosition));
    return 0;
}

int CSetMarkerAtCommand::OnAfterExecute() {
    if (!coupled || !view->IsMarkerCouplingOn())
        return 0;
    for (CNewTrace* t : OnScreen(view)) {
        CMarker* m = t->GetMarker(marker);
        if (m != nullptr && m->IsOn())
            ExecuteChildAfter(
                new CSetMarkerAtCommand(view, t->GetId(), marker, position, oldPosition, false));
    }
    return 0;
}

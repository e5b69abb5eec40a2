#pragma once
// What a marker needs of the trace that holds it.

class CGuiEventDispatcher;

class IMarkerOwner {
public:
    virtual ~IMarkerOwner() = default;
    // The dispatcher of the owner's chart; null while the owner belongs to no chart.
    virtual CGuiEventDispatcher* GetEventDispatcher() const = 0;

protected:
    IMarkerOwner() = default;
    IMarkerOwner(const IMarkerOwner&) = default;
    IMarkerOwner& operator=(const IMarkerOwner&) = default;
};

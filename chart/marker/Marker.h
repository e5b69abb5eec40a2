#pragma once
// One marker slot of a trace: slot 0 is the reference marker ("R"), 1 to 9 the numbered
// markers. Positions are stimulus values in hertz. The rules that move markers between
// states live with the trace; this is the state and its stored form.

class CArchive;
class IMarkerOwner;

class CMarker {
public:
    static constexpr int kSchema = 1;
    static constexpr int kSlotCount = 10;
    static constexpr int kReference = 0;

    // Off, not delta, not discrete, not dragging, inactive, position 0, index -1.
    explicit CMarker(IMarkerOwner* owner = nullptr, int index = -1)
        : m_index(index), m_owner(owner) {}
    virtual ~CMarker() = default;
    CMarker(const CMarker&) = delete;
    CMarker& operator=(const CMarker&) = delete;

    int GetIndex() const { return m_index; }
    void SetIndex(int index) { m_index = index; }
    double GetPosition() const { return m_position; }
    void SetPosition(double hz) { m_position = hz; }
    bool IsOn() const { return m_on; }
    void SetOn(bool on) { m_on = on; }
    bool IsDelta() const { return m_delta; }
    void SetDelta(bool on) { m_delta = on; }
    bool IsDiscrete() const { return m_discrete; }
    void SetDiscrete(bool on) { m_discrete = on; }
    bool IsDragging() const { return m_dragging; }
    void SetDragging(bool on) { m_dragging = on; }
    bool IsActive() const { return m_active; }
    // Making it active fires "OnMarkerActivated" (0, 0) when the owner belongs to a chart.
    void SetActive(bool active);
    IMarkerOwner* GetOwner() const { return m_owner; }

    // int32 schema 1, int32 index, double position, one byte each for on, delta, discrete,
    // dragging and active. Any other schema, or an index outside 0-9, throws the archive
    // error and leaves the marker as it was.
    void Serialize(CArchive& ar);

private:
    int m_index;
    double m_position = 0.0;
    bool m_on = false;
    bool m_delta = false;
    bool m_discrete = false;
    bool m_dragging = false;
    bool m_active = false;
    IMarkerOwner* m_owner;
};

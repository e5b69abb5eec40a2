#pragma once
// One operand of a trace-math equation: a data trace's container (type 1), a memory's
// container (type 2) or another definition (type 3). It holds one reference on what it
// names.

#include <vector>

class CArchive;
class CDataContainer;
class CDataContainerMgr;
class CTraceMathInfo;

class CMathOperand {
public:
    static constexpr int kSchema = 1;
    enum Type { kNone = 0, kDataTrace = 1, kMemory = 2, kMath = 3 };

    CMathOperand() = default;
    virtual ~CMathOperand(); // releases what it holds
    CMathOperand(const CMathOperand&) = delete;
    CMathOperand& operator=(const CMathOperand&) = delete;

    int GetType() const { return m_type; }
    void SetType(int type) { m_type = type; }
    int GetContainerId() const { return m_containerId; }
    int GetMathId() const { return m_mathId; }

    // Refused (false) for type 3; otherwise releases the old container and references the
    // new one (null unbinds).
    bool BindContainer(CDataContainer* container);
    // Refused (false) unless type 3.
    bool BindMathInfo(CTraceMathInfo* info);

    CDataContainer* GetDataContainer() const;
    CTraceMathInfo* GetTraceMathInfo() const;

    // Values in a plot format: a container's plot data or the definition's evaluation.
    bool GetValues(int format, std::vector<double>& f, std::vector<double>& x,
                   std::vector<double>& y) const;
    // Complex values: a container's "Polar" values or the definition's complex evaluation.
    bool GetComplexValues(std::vector<double>& f, std::vector<double>& re,
                          std::vector<double>& im) const;

    // int32 schema 1, type, container id, math id. Loading reads the ids only; an unknown
    // type throws the archive error and leaves the operand as it was. ResolveLoaded then
    // binds by id without adding a reference (the registries' records restore the counts)
    // and throws the archive error for an id that the registry or `definitions` (indexed by
    // id) does not hold.
    void Serialize(CArchive& ar);
    void ResolveLoaded(CDataContainerMgr& containers,
                       const std::vector<CTraceMathInfo*>& definitions);
    // Forgets what it holds without releasing it (the registry is deleting everything).
    void Detach();

private:
    void ReleaseHeld();

    int m_type = kNone;
    int m_containerId = -1;
    int m_mathId = -1;
    CDataContainer* m_container = nullptr;
    CTraceMathInfo* m_info = nullptr;
};

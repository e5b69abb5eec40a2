/*
 * Holds what one operand of an equation refers to and fetches its values. The type decides which
 * of the two pointers is used, so it must be set before binding; the getter for the other kind
 * gives null, and with nothing bound the value methods return false. Binding takes a reference and
 * ReleaseHeld gives it back. Loading has two steps: Serialize reads the type and the ids, and
 * ResolveLoaded turns the ids into pointers once the containers and definitions exist.
 */
#include "chart/math/MathOperand.h"

#include "chart/math/TraceMathInfo.h"
#include "model/archive/Archive.h"
#include "model/containers/DataContainer.h"
#include "model/containers/DataContainerMgr.h"

#include <string>

CMathOperand::~CMathOperand() {
    ReleaseHeld();
}

void CMathOperand::ReleaseHeld() {
    if (m_container != nullptr)
        m_container->Release();
    if (m_info != nullptr)
        m_info->Release();
    // With the pointers cleared, a later call, such as the destructor's, does not release the same
    // object twice.
    m_container = nullptr;
    m_info = nullptr;
    m_containerId = -1;
    m_mathId = -1;
}

bool CMathOperand::BindContainer(CDataContainer* container) {
    if (m_type == kMath)
        return false;
    if (container != nullptr)
        container->AddRef(); // before the release: rebinding to the same container
    ReleaseHeld();
    m_container = container;
    m_containerId = container != nullptr ? container->registryId : -1;
    return true;
}

bool CMathOperand::BindMathInfo(CTraceMathInfo* info) {
    if (m_type != kMath)
        return false;
    // As in BindContainer, the new reference is taken before the old one is given back, so
    // rebinding the same definition cannot drop its last reference.
    if (info != nullptr)
        info->AddRef();
    ReleaseHeld();
    m_info = info;
    m_mathId = info != nullptr ? info->GetId() : -1;
    return true;
}

CDataContainer* CMathOperand::GetDataContainer() const {
    return m_type == kDataTrace || m_type == kMemory ? m_container : nullptr;
}

CTraceMathInfo* CMathOperand::GetTraceMathInfo() const {
    return m_type == kMath ? m_info : nullptr;
}

bool CMathOperand::GetValues(int format, std::vector<double>& f, std::vector<double>& x,
                             std::vector<double>& y) const {
    if (CDataContainer* c = GetDataContainer())
        return c->GetPlotData(format, f, x, y);
    if (CTraceMathInfo* info = GetTraceMathInfo())
        return info->Evaluate(format, f, x, y);
    return false;
}

bool CMathOperand::GetComplexValues(std::vector<double>& f, std::vector<double>& re,
                                    std::vector<double>& im) const {
    // In format 13 the container's x and y outputs carry the real and imaginary parts.
    if (CDataContainer* c = GetDataContainer())
        return c->GetPlotData(13, f, re, im);
    if (CTraceMathInfo* info = GetTraceMathInfo())
        return info->EvaluateComplex(f, re, im);
    return false;
}

// The ids stay; with both pointers null the destructor has nothing to release.
void CMathOperand::Detach() {
    m_container = nullptr;
    m_info = nullptr;
}

void CMathOperand::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteInt32(m_type);
        ar.WriteInt32(m_containerId);
        ar.WriteInt32(m_mathId);
        return;
    }
    ar.ReadSchema({kSchema});
    const std::int32_t type = ar.ReadInt32();
    const std::int32_t containerId = ar.ReadInt32();
    const std::int32_t mathId = ar.ReadInt32();
    // All values are read into locals first, so a throw here has not touched any member.
    if (type < kNone || type > kMath)
        throw CArchiveException(CArchiveException::badIndex, CArchiveException::kArchiveName,
                                "operand type " + std::to_string(type));
    // Only a fresh operand is loaded (its definition is being built); nothing is released.
    m_type = type;
    m_containerId = containerId;
    m_mathId = mathId;
    m_container = nullptr;
    m_info = nullptr;
}

void CMathOperand::ResolveLoaded(CDataContainerMgr& containers,
                                 const std::vector<CTraceMathInfo*>& definitions) {
    auto bad = [](const std::string& what) {
        return CArchiveException(CArchiveException::badIndex, CArchiveException::kArchiveName,
                                 what);
    };
    if (m_type == kDataTrace || m_type == kMemory) {
        CDataContainer* c = containers.GetAt(m_containerId);
        if (c == nullptr)
            throw bad("operand container id " + std::to_string(m_containerId));
        // There is no AddRef here, although ReleaseHeld will later release this pointer, so the
        // restored count must already include this operand.
        m_container = c;
    } else if (m_type == kMath) {
        // The id is an index: with 3 definitions, 0 to 2 can be found, while 3 or -1 ends in the
        // exception below, as does a null entry.
        CTraceMathInfo* info = m_mathId >= 0 && m_mathId < static_cast<int>(definitions.size())
                                   ? definitions[static_cast<std::size_t>(m_mathId)]
                                   : nullptr;
        if (info == nullptr)
            throw bad("operand math id " + std::to_string(m_mathId));
        m_info = info;
    }
}

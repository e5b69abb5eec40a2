/*
 * Holds axis settings behind a manual reference count and turns axis values into text by passing
 * its stored base units to the unit-prefix functions. The constructors give each object its own
 * scale, which copying and loading overwrite in place, so a pointer from GetScale stays good for
 * the object's life. A holder calls AddRef first and Release last.
 */
#include "model/format/DisplayFormat.h"

#include "model/archive/Archive.h"
#include "model/format/PlotFormat.h"
#include "model/format/UnitPrefix.h"

CDisplayFormat::CDisplayFormat() : m_scale(std::make_unique<CScale>()) {}

CDisplayFormat::CDisplayFormat(int plotFormat)
    : m_scale(std::make_unique<CScale>()), m_xUnit(PlotFormatXUnit(plotFormat)),
      m_yUnit(PlotFormatYUnit(plotFormat)) {}

CDisplayFormat::~CDisplayFormat() = default;

// Count 0 of a new or cloned object means no holder yet: Release without an AddRef would give -1
// and delete nothing.
int CDisplayFormat::Release() {
    const int count = --m_refCount;
    if (count == 0) {
        delete this;
        return 0;
    }
    return count;
}

CDisplayFormat* CDisplayFormat::Clone() const {
    auto* copy = new CDisplayFormat();
    copy->CopyFrom(*this);
    return copy;
}

void CDisplayFormat::CopyFrom(const CDisplayFormat& other) {
    if (&other == this)
        return;
    m_logX = other.m_logX;
    m_logY = other.m_logY;
    m_xUnit = other.m_xUnit;
    m_yUnit = other.m_yUnit;
    *m_scale = *other.m_scale;
}

std::string CDisplayFormat::AutoScaleX(double value, double& scaled) const {
    return ChooseUnitPrefix(value, m_xUnit, scaled);
}

std::string CDisplayFormat::AutoScaleY(double value, double& scaled) const {
    return ChooseUnitPrefix(value, m_yUnit, scaled);
}

std::string CDisplayFormat::FormatX(double value, bool withUnit) const {
    return FormatWithAutoUnit(value, m_xUnit, m_xUnit, withUnit);
}

std::string CDisplayFormat::FormatY(double value, bool withUnit) const {
    return FormatWithAutoUnit(value, m_yUnit, m_yUnit, withUnit);
}

std::string CDisplayFormat::FormatYIn(double value, const std::string& target,
                                      bool withUnit) const {
    return FormatValueWithUnit(value, m_yUnit, target, m_yUnit, withUnit);
}

void CDisplayFormat::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        m_scale->Serialize(ar);
        ar.WriteString(m_xUnit);
        ar.WriteString(m_yUnit);
        ar.WriteByteFlag(m_logX);
        ar.WriteByteFlag(m_logY);
        ar.WriteInt32(m_refCount);
        return;
    }
    // Everything is read into locals and assigned only after the last read, so a read that throws
    // midway cannot mix old and new settings. The reads must keep the order of the writes above.
    ar.ReadSchema({1});
    CScale scale;
    scale.Serialize(ar);
    std::string xUnit = ar.ReadString();
    std::string yUnit = ar.ReadString();
    const bool logX = ar.ReadByteFlag();
    const bool logY = ar.ReadByteFlag();
    const int refCount = ar.ReadInt32();
    *m_scale = scale;
    m_xUnit = std::move(xUnit);
    m_yUnit = std::move(yUnit);
    m_logX = logX;
    m_logY = logY;
    m_refCount = refCount;
}

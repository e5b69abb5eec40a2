#pragma once
// Display settings of one trace in one plot format (axis scale, units, log axes), shared by
// reference count between the traces whose scales are coupled.

#include "model/format/Scale.h"

#include <memory>
#include <string>

class CArchive;

class CDisplayFormat {
public:
    static constexpr int kSchema = 1;

    // Empty units, linear axes, count 0.
    CDisplayFormat();
    // The base units of the format's row, linear axes, count 0.
    explicit CDisplayFormat(int plotFormat);
    virtual ~CDisplayFormat();
    CDisplayFormat(const CDisplayFormat&) = delete;
    CDisplayFormat& operator=(const CDisplayFormat&) = delete;

    int AddRef() { return ++m_refCount; }
    // At 0 the object deletes itself (it must have been made with new) and 0 is returned.
    int Release();
    int GetRefCount() const { return m_refCount; }
    // A loaded format starts with the one holder that loaded it, whatever count was stored.
    void ResetRefCount(int count) { m_refCount = count; }

    // New object with the same flags, units and limits, count 0; the caller owns it.
    CDisplayFormat* Clone() const;
    // Flags, units and limits; the count stays.
    void CopyFrom(const CDisplayFormat& other);

    CScale* GetScale() { return m_scale.get(); }
    const CScale* GetScale() const { return m_scale.get(); }
    bool IsLogX() const { return m_logX; }
    void SetLogX(bool on) { m_logX = on; }
    bool IsLogY() const { return m_logY; }
    void SetLogY(bool on) { m_logY = on; }
    const std::string& GetXUnit() const { return m_xUnit; }
    const std::string& GetYUnit() const { return m_yUnit; }
    void SetXUnit(const std::string& unit) { m_xUnit = unit; }
    void SetYUnit(const std::string& unit) { m_yUnit = unit; }

    // The prefixed unit chosen for the value, and the value scaled to it.
    std::string AutoScaleX(double value, double& scaled) const;
    std::string AutoScaleY(double value, double& scaled) const;
    // "2.50 GHz" (with the unit) or "2.50G" (without).
    std::string FormatX(double value, bool withUnit) const;
    std::string FormatY(double value, bool withUnit) const;
    // The y value converted into the prefixed unit `target`.
    std::string FormatYIn(double value, const std::string& target, bool withUnit) const;

    // int32 schema 1, the scale record, x and y unit as archive texts, log x and log y as one
    // byte each, the count as int32 (restored on load). Any other schema throws badSchema;
    // a failed load leaves the object as it was.
    void Serialize(CArchive& ar);

private:
    std::unique_ptr<CScale> m_scale;
    std::string m_xUnit;
    std::string m_yUnit;
    bool m_logX = false;
    bool m_logY = false;
    int m_refCount = 0;
};

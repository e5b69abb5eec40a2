#pragma once
// A trace-math definition: an equation of two operands (operations 1 +, 2 -, 3 *, 4 /) or a
// statistic over a chart's traces (5 upper deviation, 6 lower deviation, 7 mean).
// Reference counted: every trace and operand that refers to it holds one reference; the
// last release removes it from its manager and deletes it.

#include "chart/math/MathOperand.h"

#include <array>
#include <string>
#include <vector>

class CArchive;
class CNewTrace;
class CTraceMathMgr;
class IStatisticsSource;

class CTraceMathInfo {
public:
    static constexpr int kSchema = 1;
    enum Operation {
        kNone = 0,
        kAdd = 1,
        kSubtract = 2,
        kMultiply = 3,
        kDivide = 4,
        kUpperStdDev = 5,
        kLowerStdDev = 6,
        kMean = 7,
    };

    CTraceMathInfo() = default;
    virtual ~CTraceMathInfo() = default;
    CTraceMathInfo(const CTraceMathInfo&) = delete;
    CTraceMathInfo& operator=(const CTraceMathInfo&) = delete;

    int AddRef() { return ++m_refCount; }
    // At 0 or below: leaves the manager's slot and deletes itself; returns the new count.
    int Release();
    int GetRefCount() const { return m_refCount; }

    bool IsValid() const { return m_valid; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    int GetOperation() const { return m_operation; }
    void SetOperation(int operation) { m_operation = operation; }
    bool IsStatistics() const { return m_operation >= kUpperStdDev && m_operation <= kMean; }
    CMathOperand& GetLeftOperand() { return m_left; }
    CMathOperand& GetRightOperand() { return m_right; }
    const CMathOperand& GetLeftOperand() const { return m_left; }
    const CMathOperand& GetRightOperand() const { return m_right; }
    int GetId() const { return m_id; }
    CTraceMathMgr* GetOwner() const { return m_owner; }
    // The traces of the last statistic (not owned).
    const std::vector<CNewTrace*>& GetStatisticsTraces() const { return m_traces; }
    // A trace that leaves its chart is dropped from the list, which must never point at a
    // deleted trace.
    void ForgetStatisticsTrace(const CNewTrace* trace);

    // Operations 1-4 in a plot format (real arithmetic on the operands' values).
    bool Evaluate(int format, std::vector<double>& f, std::vector<double>& x,
                  std::vector<double>& y);
    // Operations 1-4 on the operands' complex values; real parts in re, imaginary in im.
    bool EvaluateComplex(std::vector<double>& f, std::vector<double>& re, std::vector<double>& im);
    // Operations 5-7 over the traces in a plot format.
    bool Statistics(int format, const std::vector<CNewTrace*>& traces,
                    const IStatisticsSource& source, std::vector<double>& f, std::vector<double>& x,
                    std::vector<double>& y);

    // A loaded setup's operands and traces refer to the definition without new references:
    // its record restored the count. Each list's load puts the number of its holders here
    // and raises the count to the sum, so that a damaged count cannot let one holder's
    // release delete the definition under another.
    enum LoadedHolders { kOperands, kTraces, kLoadedHolderLists };
    int GetLoadedHolders(LoadedHolders list) const { return m_loadedHolders[list]; }
    void SetLoadedHolders(LoadedHolders list, int count) { m_loadedHolders[list] = count; }
    // Never lowers the count: a saved one may include holders that are not saved.
    void RaiseCountToHolders();

    // int32 schema 1, valid (byte), name, int32 operation, left and right operand records,
    // int32 id, int32 reference count. Only a fresh definition is loaded; it keeps the
    // stored count, and its operands are bound by CTraceMathMgr once all definitions are
    // read.
    void Serialize(CArchive& ar);

private:
    friend class CTraceMathMgr;

    bool m_valid = false;
    std::string m_name;
    int m_operation = kNone;
    CMathOperand m_left;
    CMathOperand m_right;
    std::vector<CNewTrace*> m_traces;
    int m_id = -1;
    CTraceMathMgr* m_owner = nullptr;
    int m_refCount = 0;
    std::array<int, kLoadedHolderLists> m_loadedHolders{};
    bool m_evaluating = false; // guards against a definition that reaches itself
};

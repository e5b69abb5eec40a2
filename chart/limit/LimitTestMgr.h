#pragma once
// Limit lines and the two switches (test on, lines shown) per channel, and the limit test
// itself. Every chart owns one; one more, global, is only saved with the chart view.
//
// Channel keys are the channel numbers traces report; kAllChannels is the entry used while
// the all-channels flag is set. An absent entry reads as off and is created as off by the
// reading operations.

#include "chart/limit/LimitLine.h"
#include "chart/limit/LimitTestResult.h"

#include <map>
#include <vector>

class CArchive;
class ILimitTestTarget;

class CLimitTestMgr {
public:
    static constexpr int kSchema = 1;
    static constexpr int kAllChannels = -200;

    CLimitTestMgr() = default;
    virtual ~CLimitTestMgr() = default;
    CLimitTestMgr(const CLimitTestMgr&) = default;
    CLimitTestMgr& operator=(const CLimitTestMgr&) = default;

    bool IsTestOn(int channel);
    void SetTestOn(int channel, bool on);
    bool IsLineOn(int channel);
    void SetLineOn(int channel, bool on);
    // Clears out, then appends copies of the channel's lines of that format in stored order.
    void GetLines(int channel, int format, std::vector<LimitLine>& out);
    void SetLines(int channel, const std::vector<LimitLine>& lines);
    void CopyTo(std::map<int, bool>& testOn, std::map<int, bool>& lineOn,
                std::map<int, std::vector<LimitLine>>& lines) const;
    // Switching off copies the all-channels entry of each map over every other key that map
    // holds; switching on only sets the flag.
    void SetAllChannels(bool on);
    bool GetAllChannels() const { return m_allChannels != 0; }

    // Every trace of the chart whose channel is the given one (every trace while the
    // all-channels flag is set) recomputes and so reruns its test.
    void ApplyToChart(ILimitTestTarget& chart, int channel) const;
    void ApplyToAllTraces(ILimitTestTarget& chart) const;

    // The test of the channel's lines of the format over x (Hz, ascending) and y. The
    // outputs are overwritten; the per-point lists have one entry per x value. When the
    // counts differ only the common count is tested (the rest stays "not tested").
    void RunTest(int channel, int format, const std::vector<double>& x,
                 const std::vector<double>& y, LimitTestResult& out);

    // int32 schema 1, int32 all-channels flag, the lines map (count, then per key in
    // ascending order: key, line count, lines), the test-on and line-on maps (count, then
    // key and one byte each). A bad schema, a negative count or one beyond the stream throws
    // the archive error and leaves the object as it was.
    void Serialize(CArchive& ar);

    const std::map<int, std::vector<LimitLine>>& GetLineMap() const { return m_lines; }

private:
    int Key(int channel) const { return m_allChannels != 0 ? kAllChannels : channel; }
    bool ReadSwitch(std::map<int, bool>& map, int channel);

    int m_allChannels = 1;
    std::map<int, std::vector<LimitLine>> m_lines;
    std::map<int, bool> m_testOn;
    std::map<int, bool> m_lineOn;
};

// The global instance, created on first use.
CLimitTestMgr* GetLimitTestMgr();

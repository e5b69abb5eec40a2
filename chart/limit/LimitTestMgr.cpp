/*
 * Keeps limit lines and two switches per channel key and judges trace values against them. Setters
 * write under one key chosen by the all-channels flag. While that flag is set, the readers first
 * copy the kAllChannels entry over the asked channel's own, so reading changes the maps. RunTest
 * gets its switch and lines through those readers, narrows the bounds line by line and then
 * compares the values. Changing a setting reruns no test; ApplyToChart or ApplyToAllTraces has to
 * be called afterwards.
 */
#include "chart/limit/LimitTestMgr.h"

#include "chart/limit/LimitTestTarget.h"
#include "model/archive/Archive.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Stands for "no bound": a finite value cannot lie beyond it, so it passes on that side.
constexpr double kLargest = std::numeric_limits<double>::max();

// Checks a count before a loop relies on it. minBytesEach is the smallest stored size of one
// entry, so 1000 switches of 5 bytes need 5000 bytes in the stream. Widening to 64 bits before the
// multiplication keeps the product from overflowing.
std::int32_t ReadCountOf(CArchive& ar, std::uint64_t minBytesEach, const char* what) {
    const std::int32_t count = ar.ReadInt32();
    if (count < 0)
        throw CArchiveException(CArchiveException::badCount, CArchiveException::kArchiveName,
                                std::string(what) + " count " + std::to_string(count));
    ar.RequireBytes(static_cast<std::uint64_t>(count) * minBytesEach);
    return count;
}

void WriteSwitches(CArchive& ar, const std::map<int, bool>& map) {
    ar.WriteInt32(static_cast<std::int32_t>(map.size()));
    for (const auto& [key, on] : map) {
        ar.WriteInt32(key);
        ar.WriteByteFlag(on);
    }
}

std::map<int, bool> ReadSwitches(CArchive& ar) {
    std::map<int, bool> map;
    // An int32 key and a one-byte flag make 5 bytes.
    const std::int32_t count = ReadCountOf(ar, 5, "switch");
    for (std::int32_t i = 0; i < count; ++i) {
        const int key = ar.ReadInt32();
        const bool on = ar.ReadByteFlag();
        map.emplace(key, on); // the first entry of a key is kept
    }
    return map;
}

} // namespace

int CombineLimitResults(int a, int b) {
    if (a == LimitTestResult::kNotTested || b == LimitTestResult::kNotTested)
        return LimitTestResult::kNotTested;
    if (a == LimitTestResult::kFail || b == LimitTestResult::kFail)
        return LimitTestResult::kFail;
    return LimitTestResult::kPass;
}

// While the all-channels flag is set, the channel's own entry is overwritten by the shared one, so
// its earlier setting is lost.
bool CLimitTestMgr::ReadSwitch(std::map<int, bool>& map, int channel) {
    if (m_allChannels != 0) {
        const bool all = map.try_emplace(kAllChannels, false).first->second;
        map[channel] = all;
    }
    return map.try_emplace(channel, false).first->second;
}

bool CLimitTestMgr::IsTestOn(int channel) {
    return ReadSwitch(m_testOn, channel);
}

void CLimitTestMgr::SetTestOn(int channel, bool on) {
    m_testOn[Key(channel)] = on;
}

bool CLimitTestMgr::IsLineOn(int channel) {
    return ReadSwitch(m_lineOn, channel);
}

void CLimitTestMgr::SetLineOn(int channel, bool on) {
    m_lineOn[Key(channel)] = on;
}

void CLimitTestMgr::GetLines(int channel, int format, std::vector<LimitLine>& out) {
    out.clear();
    // Indexing creates missing entries, so without a shared entry the channel ends up with an
    // empty list.
    if (m_allChannels != 0)
        m_lines[channel] = m_lines[kAllChannels];
    const auto it = m_lines.find(channel);
    if (it == m_lines.end())
        return;
    for (const LimitLine& line : it->second)
        if (line.format == format)
            out.push_back(line);
}

void CLimitTestMgr::SetLines(int channel, const std::vector<LimitLine>& lines) {
    m_lines[Key(channel)] = lines;
}

void CLimitTestMgr::CopyTo(std::map<int, bool>& testOn, std::map<int, bool>& lineOn,
                           std::map<int, std::vector<LimitLine>>& lines) const {
    testOn = m_testOn;
    lineOn = m_lineOn;
    lines = m_lines;
}

namespace {
// Overwrites the keys already present and adds none. Without a shared entry they become empty or
// off.
template <class Map> void SpreadAllChannels(Map& map) {
    const auto all = map.find(CLimitTestMgr::kAllChannels);
    const typename Map::mapped_type value =
        all != map.end() ? all->second : typename Map::mapped_type{};
    for (auto& [key, entry] : map)
        if (key != CLimitTestMgr::kAllChannels)
            entry = value;
}
} // namespace

void CLimitTestMgr::SetAllChannels(bool on) {
    // Needed when the flag is already off: spreading again would overwrite what has been set per
    // channel since.
    if ((m_allChannels != 0) == on)
        return;
    m_allChannels = on ? 1 : 0;
    if (on)
        return;
    SpreadAllChannels(m_lines);
    SpreadAllChannels(m_testOn);
    SpreadAllChannels(m_lineOn);
}

void CLimitTestMgr::ApplyToChart(ILimitTestTarget& chart, int channel) const {
    for (int i = 0; i < chart.GetLimitTraceCount(); ++i)
        if (m_allChannels != 0 || chart.GetLimitTraceChannel(i) == channel)
            chart.UpdateLimitTrace(i);
}

void CLimitTestMgr::ApplyToAllTraces(ILimitTestTarget& chart) const {
    for (int i = 0; i < chart.GetLimitTraceCount(); ++i)
        chart.UpdateLimitTrace(i);
}

void CLimitTestMgr::RunTest(int channel, int format, const std::vector<double>& x,
                            const std::vector<double>& y, LimitTestResult& out) {
    const std::size_t n = x.size();
    // The untested, unbounded state is written first, so both early returns below leave complete
    // outputs.
    out.result = LimitTestResult::kNotTested;
    out.failRuns.clear();
    out.pointResults.assign(n, LimitTestResult::kNotTested);
    out.upperBounds.assign(n, kLargest);
    out.lowerBounds.assign(n, -kLargest);
    if (!IsTestOn(channel))
        return;
    std::vector<LimitLine> lines;
    GetLines(channel, format, lines);
    if (lines.empty())
        return;

    // Both i and k only move forward, which relies on ascending x and ascending points within a
    // line.
    for (const LimitLine& line : lines) {
        const bool lower = line.IsLower();
        std::vector<double>& bounds = lower ? out.lowerBounds : out.upperBounds;
        // Segment k runs from q(k) to q(k+1), where q(0) and q(N) are the open ends before
        // the first and after the last point and q(j) is point j-1 between them.
        const std::vector<LimitPoint>& p = line.points;
        const std::size_t last = p.size() + 1; // N
        std::size_t k = 0;
        std::size_t i = 0;
        while (i < n && k < last) {
            const bool nextIsPoint = k < p.size();
            const double next = nextIsPoint ? p[k].stimulus : kLargest;
            // With connected points at 10 (response 1) and 20 (response 3), x = 5 stays in segment
            // 0 without a bound, x = 10 moves to segment 1 and takes 1, x = 15 takes 1 + 2 / 10 *
            // 5 = 2, x = 20 takes 3, and x = 25 has none. Points sharing a stimulus are passed
            // together, so the last of them counts there.
            if (next <= x[i]) {
                ++k;
                continue;
            }
            double bound = lower ? -kLargest : kLargest;
            if (k > 0) {
                const LimitPoint& from = p[k - 1];
                // A point bounds its own stimulus even when not connected; between two points both
                // must be connected. The divisor below is not zero, as next lies above x[i] and
                // from does not.
                if (x[i] == from.stimulus)
                    bound = from.response;
                else if (nextIsPoint && from.connect && p[k].connect)
                    bound = from.response + (p[k].response - from.response) /
                                                (next - from.stimulus) * (x[i] - from.stimulus);
            }
            // Overlapping lines leave the tighter bound: upper lines at 5 and 3 give 3.
            if (lower ? bound > bounds[i] : bound < bounds[i])
                bounds[i] = bound;
            ++i;
        }
    }

    // Only points that have both a stimulus and a value are tested.
    const std::size_t m = std::min(n, y.size());
    bool inRun = false;
    for (std::size_t i = 0; i < m; ++i) {
        // A value equal to its bound passes.
        const bool fail = out.lowerBounds[i] > y[i] || out.upperBounds[i] < y[i];
        out.pointResults[i] = fail ? LimitTestResult::kFail : LimitTestResult::kPass;
        // The first failure opens a run and later ones move its end: failures at 2, 3 and 6 give
        // (2, 3) and (6, 6).
        if (fail && !inRun)
            out.failRuns.emplace_back(static_cast<int>(i), static_cast<int>(i));
        if (fail)
            out.failRuns.back().second = static_cast<int>(i);
        inRun = fail;
    }
    out.result = out.failRuns.empty() ? LimitTestResult::kPass : LimitTestResult::kFail;
}

void CLimitTestMgr::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(kSchema);
        ar.WriteInt32(m_allChannels);
        ar.WriteInt32(static_cast<std::int32_t>(m_lines.size()));
        for (auto& [key, lines] : m_lines) {
            ar.WriteInt32(key);
            ar.WriteInt32(static_cast<std::int32_t>(lines.size()));
            for (LimitLine& line : lines)
                line.Serialize(ar);
        }
        WriteSwitches(ar, m_testOn);
        WriteSwitches(ar, m_lineOn);
        return;
    }
    ar.ReadSchema({kSchema});
    const std::int32_t all = ar.ReadInt32();
    std::map<int, std::vector<LimitLine>> lines;
    // A key and its line count take 8 bytes even when no line follows.
    const std::int32_t keys = ReadCountOf(ar, 8, "limit channel");
    for (std::int32_t i = 0; i < keys; ++i) {
        const int key = ar.ReadInt32();
        // Schema, an empty type text, format and point count.
        const std::int32_t count = ReadCountOf(ar, 13, "limit line");
        // A key that occurs twice in the stream collects the lines of both entries.
        std::vector<LimitLine>& list = lines[key];
        for (std::int32_t j = 0; j < count; ++j) {
            LimitLine line;
            line.Serialize(ar);
            list.push_back(std::move(line));
        }
    }
    std::map<int, bool> testOn = ReadSwitches(ar);
    std::map<int, bool> lineOn = ReadSwitches(ar);
    // Members change only here, after the last read that can throw, so old and new maps are not
    // mixed.
    m_allChannels = all;
    m_lines = std::move(lines);
    m_testOn = std::move(testOn);
    m_lineOn = std::move(lineOn);
}

// Callers share this one static object and must not delete it.
CLimitTestMgr* GetLimitTestMgr() {
    static CLimitTestMgr instance;
    return &instance;
}

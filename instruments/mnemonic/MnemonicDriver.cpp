/*
 * Carries out the analyzer operations that both command families share: it builds command strings
 * from the family's command set, sends them through the session, and turns the replies into
 * numbers or data blocks. Status results are 0 for success and nonzero for failure. State kept
 * between calls ties the methods together: the selected parameter decides which raw-data command
 * MeasRaw and RawInputCommand pick, the averaging count shapes SweepCommand, and the frequency
 * limits learned from the analyzer are there to judge later replies. A parameter therefore has to
 * be selected before raw data can move, and a learn string has to be in the buffer before it is
 * sent.
 */
#include "instruments/mnemonic/MnemonicDriver.h"

#include "instruments/core/WaitLimit.h"
#include "instruments/mnemonic/MnemonicNumber.h"
#include "instruments/session/ReplyNumber.h"
#include "model/data/Data.h"
#include "platform/operator/Operator.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <utility>

using velloran::com::ansiFromBstr;

namespace {
// Index i here is also index i of select, rawOutput and rawInput, and SetS11 to SetS22 use the
// same indices as literals, so a change of order has to be made in all of them.
constexpr int kParameters[4] = {11, 21, 12, 22}; // the order of the command set's lists
} // namespace

CMnemonicDriver::CMnemonicDriver(velloran::clock::Clock& clock, const MnemonicCommandSet& commands)
    : m_commands(commands), m_session(clock, commands.pacedForm3) {}

void CMnemonicDriver::SetSessionAddress(const char* address) {
    m_session.SetAddress(address);
    // Another analyzer may have other limits.
    m_frequencyLimits = {};
    // Both flags go down with the limits: if one stayed set, learning the other end at the new
    // address would put a half-empty range in force.
    m_lowFrequencyKnown = m_highFrequencyKnown = false;
}

const char* CMnemonicDriver::GetIdentification() const {
    return m_session.GetIdentification();
}

int CMnemonicDriver::Init() {
    m_session.SetWaitLimit(
        velloran::instruments::WaitLimitSetting(velloran::registry::Store::user()));
    return m_session.OpenSession();
}

void CMnemonicDriver::SetLearnStringLength(short bytes) {
    // The clamp works on int before narrowing, so a negative length becomes 0 and SendLearnString
    // cannot be told to read past the buffer.
    m_session.m_learnLength =
        static_cast<std::int16_t>(std::clamp<int>(bytes, 0, CMnemonicSession::kLearnStringSize));
}

bool CMnemonicDriver::IdHas(const char* text) const {
    return std::strstr(m_session.GetIdentification(), text) != nullptr;
}

void CMnemonicDriver::Pause(int ms) {
    m_session.Pause(std::chrono::milliseconds(ms));
}

int CMnemonicDriver::Paced(const std::string& command, int ms) {
    const int e = Write(command);
    if (ms > 0)
        Pause(ms);
    return e;
}

// With hz = 1e9 the number between the family's prefix and suffix is "1000000000.".
std::string CMnemonicDriver::StartCommand(double hz) const {
    return m_commands.startPrefix + FormatMnemonicNumber(hz) + m_commands.frequencySuffix;
}

std::string CMnemonicDriver::StopCommand(double hz) const {
    return m_commands.stopPrefix + FormatMnemonicNumber(hz) + m_commands.frequencySuffix;
}

std::string CMnemonicDriver::PointsCommand(int points) const {
    return m_commands.pointsPrefix + std::to_string(points) + m_commands.pointsSuffix;
}

const char* CMnemonicDriver::RawInputCommand() const {
    for (int i = 0; i < 4; ++i)
        if (m_parameter == kParameters[i])
            return m_commands.rawInput[i];
    return nullptr;
}

int CMnemonicDriver::Read(std::string& reply, int size) {
    std::string buffer(static_cast<std::size_t>(size), '\0');
    const int status = m_session.ReadResponse(buffer.data(), size);
    // Copying from c_str() ends the reply at its first null, so the unused zero-filled rest of the
    // buffer does not become part of it.
    reply.assign(buffer.c_str());
    return status;
}

int CMnemonicDriver::ReadDouble(double* value, int size, const Limits* limits) {
    std::string reply;
    const int status = Read(reply, size);
    if (status != 0)
        return status;
    // A reply that is no finite number is no value (and never a 0 to go on with).
    const auto v = ReplyDouble(reply.c_str());
    if (!v) {
        m_session.Fail(RefusedReply(m_session.LastCommand(), reply.c_str()));
        return 1;
    }
    // Both ends belong to the range, and limits that are not yet known refuse nothing.
    if (limits && limits->known && (*v < limits->low || *v > limits->high)) {
        m_session.Fail(OutOfRangeReply(m_session.LastCommand(), *v, limits->low, limits->high));
        return 1;
    }
    if (value)
        *value = *v;
    return 0;
}

int CMnemonicDriver::ReadErrorNumber(int* number) {
    std::string reply;
    const int status = Read(reply, 100);
    if (status != 0)
        return status;
    // A reply without a leading integer still gives status 0 and leaves the number as it was, so
    // in DrainErrors the previous reading stands.
    if (const auto n = MnemonicLeadingInteger(reply.c_str()))
        *number = *n;
    return 0;
}

int CMnemonicDriver::ReadBlock(CData* data) {
    const int status = m_session.ReadForm3Block(data);
    if (status != 0)
        m_session.DeviceClear();
    return status;
}

int CMnemonicDriver::Title(const std::string& text) {
    if (Write("TITL\"" + text + "\";") != 0)
        return 1;
    return Write("ENTO;");
}

int CMnemonicDriver::DrainErrors(const char* query, bool pause) {
    int number = 0;
    for (int read = 0;; ++read) {
        // Tested before the query goes out, so at most kErrorReads queries are sent; the pass
        // after the last one gives up.
        if (read == kErrorReads)
            return 1; // the analyzer keeps reporting errors
        if (Write(query) != 0)
            return 1;
        if (pause)
            Pause(100);
        if (ReadErrorNumber(&number) != 0)
            return 1;
        if (number == 0)
            break;
    }
    if (Write("ENTO;") != 0)
        return 1;
    return m_session.DeviceClear();
}

bool CMnemonicDriver::AskForSpace() {
    const char* text = "No space for new cal; delete a cal set.";
    const unsigned style = velloran::op::kOkCancel | velloran::op::kIconStop;
    // A prompt set through SetPrompt takes the place of the installed operator; an answer other
    // than OK counts as a refusal.
    const int answer = m_prompt ? m_prompt(text, "Caution", style)
                                : velloran::op::Current().MessageBox(text, "Caution", style);
    return answer == velloran::op::kAnswerOk;
}

// Nothing is sent here. The text waits in m_promptText until LabelOk puts it in the analyzer's
// title, and SetOkCancel brings back the instruction that LabelInst stored. A null pointer stores
// an empty text.
int CMnemonicDriver::LabelOkCancel(BSTR* title) {
    m_promptText = title ? ansiFromBstr(*title) : std::string();
    return 0;
}

int CMnemonicDriver::LabelInst(BSTR* title) {
    m_instructionText = title ? ansiFromBstr(*title) : std::string();
    // The title is only a display aid: its write status is not passed on, here or in the other
    // label methods.
    Title(m_instructionText);
    return 0;
}

int CMnemonicDriver::SetOkCancel() {
    Title(m_instructionText);
    return 0;
}

int CMnemonicDriver::LabelOk() {
    Title(m_promptText);
    return 0;
}

int CMnemonicDriver::ClearLabels() {
    Title("");
    return 0;
}

// Only kept here; FindTimeDomainPeak sends the two values as its STAR and STOP.
int CMnemonicDriver::SetTimeDomainRange(double start, double stop) {
    m_timeStart = start;
    m_timeStop = stop;
    return 0;
}

int CMnemonicDriver::LogMagFormat() {
    return Write("LOGM;");
}

int CMnemonicDriver::Autoscale() {
    return Write("AUTO;");
}

int CMnemonicDriver::SetPower(double power) {
    return Write("POWE " + FormatMnemonicNumber(power) + ";ENTO;");
}

int CMnemonicDriver::SetAverageCount(int count) {
    // A count of 0 or below is treated as 1 and switches averaging off, while 16 sends
    // "AVERON16;".
    const int averages = std::max(count, 1);
    return WriteAveraging(averages,
                          averages > 1 ? "AVERON" + std::to_string(averages) + ";" : "AVEROFF;");
}

int CMnemonicDriver::WriteAveraging(int count, const std::string& command) {
    // Known before the write: an analyzer that took the command and failed to answer then
    // still has each reading restart its average.
    m_averages = std::max(count, 1);
    return Write(command);
}

// With a count of 16 and wait "OPC?;" this gives "AVERREST;OPC?;NUMG16;", with a count of 1
// "OPC?;SING;". The "OPC" in the text is what makes the session wait for completion after the
// write.
std::string CMnemonicDriver::SweepCommand(const std::string& wait) const {
    if (m_averages > 1)
        return "AVERREST;" + wait + "NUMG" + std::to_string(m_averages) + ";";
    return wait + "SING;";
}

int CMnemonicDriver::Local() {
    Write("MENUON;");
    return 0;
}

int CMnemonicDriver::Hold() {
    return Run(m_commands.hold);
}

int CMnemonicDriver::CorrectionOff() {
    return Run(m_commands.correctionOff);
}

int CMnemonicDriver::Continous() {
    return Run(m_commands.continuous);
}

int CMnemonicDriver::SetS11() {
    // Recorded before the write, so the selection stands whatever the write returns; the other
    // three selectors do the same.
    m_parameter = kParameters[0];
    return Run(m_commands.select[0]);
}
int CMnemonicDriver::SetS21() {
    m_parameter = kParameters[1];
    return Run(m_commands.select[1]);
}
int CMnemonicDriver::SetS12() {
    m_parameter = kParameters[2];
    return Run(m_commands.select[2]);
}
int CMnemonicDriver::SetS22() {
    m_parameter = kParameters[3];
    return Run(m_commands.select[3]);
}

int CMnemonicDriver::MeasRaw(CData* data) {
    const char* command = nullptr;
    for (int i = 0; i < 4; ++i)
        if (m_parameter == kParameters[i])
            command = m_commands.rawOutput[i];
    if (!command)
        return 1;
    // The block is read only once its output command is out; after a failed write there would be
    // no reply to wait for.
    if (int e = Write(command))
        return e;
    return ReadBlock(data);
}

int CMnemonicDriver::LearnFrequencyLimit(const std::string& command, bool low, double* value) {
    if (Write(command) != 0)
        return 1;
    // The analyzer has moved to its own limit: the read must not be judged by the old one.
    const Limits before = m_frequencyLimits;
    m_frequencyLimits.known = false;
    double v = 0;
    const int status = low ? ReadStartFrequency(&v) : ReadStopFrequency(&v);
    // Put back before the status is looked at, so a failed read leaves the earlier limits in
    // force.
    m_frequencyLimits = before;
    if (status != 0)
        return status;
    (low ? m_frequencyLimits.low : m_frequencyLimits.high) = v;
    (low ? m_lowFrequencyKnown : m_highFrequencyKnown) = true;
    // One end alone is no range: after GetMinFreq without GetMaxFreq, replies are still accepted
    // unchecked.
    m_frequencyLimits.known = m_lowFrequencyKnown && m_highFrequencyKnown;
    if (value)
        *value = v;
    return 0;
}

// The analyzer's own limits are kept, so that a later reply outside them is refused.
int CMnemonicDriver::GetMinFreq(double* min) {
    // This fallback stays in the caller's variable when the query fails, because
    // LearnFrequencyLimit writes the value only on success.
    if (min)
        *min = 0;
    return LearnFrequencyLimit(StartCommand(0), true, min);
}

int CMnemonicDriver::GetMaxFreq(double* max) {
    if (max)
        *max = 1e20;
    // The request goes out as "1E+20", far above a real sweep; the stop frequency the analyzer
    // then reports is taken as its highest.
    return LearnFrequencyLimit(StopCommand(1e20), false, max);
}

int CMnemonicDriver::GetMaxPoints(int* num) {
    if (!num)
        return 1;
    *num = m_commands.maxPoints;
    return 0;
}

int CMnemonicDriver::GateOn() {
    return Run(m_commands.gateOn);
}
int CMnemonicDriver::GateOff() {
    return Run(m_commands.gateOff);
}
int CMnemonicDriver::TimeDomainOn() {
    return Run(m_commands.timeDomainOn);
}
int CMnemonicDriver::TimeDomainOff() {
    return Run(m_commands.timeDomainOff);
}

int CMnemonicDriver::FindTimeDomainPeak(double* time) {
    // The family's commands go out here with a fixed 20 ms instead of their own pauses. The
    // statuses of these set-up writes are not collected; the read below alone decides the result.
    Paced(m_commands.gateOff.command, 20);
    Paced(m_commands.timeDomainOn.command, 20);
    Paced("LINM;", 20);
    Paced("STAR " + FormatMnemonicNumber(m_timeStart) + ";WAIT;", 50);
    Paced("STOP " + FormatMnemonicNumber(m_timeStop) + ";WAIT;", 50);
    Paced("AUTO;MARK1;", 20);
    Paced("MARKMAXI;WAIT;", 20);
    Paced("OUTPACTI;", 20);
    double t = 0;
    const int status = ReadDouble(&t, 50);
    // Marker and time domain are switched off after a failed read too, so the analyzer does not
    // stay in the time domain; the caller's value changes only on success.
    Paced("MARKOFF;", 20);
    if (status == 0 && time)
        *time = t;
    TimeDomainOff();
    return status;
}

void CMnemonicDriver::SetGateShapeAndSpan(double centre, double span, int shape) {
    static const std::pair<int, const char*> shapes[] = {{3, "GATEOFF;GATSMINI;"},
                                                         {0, "GATEOFF;GATSMAXI;"},
                                                         {1, "GATEOFF;GATSWIDE;"},
                                                         {2, "GATEOFF;GATSNORM;"}};
    // The pause runs for each of the four entries, matching or not, so the loop takes 80 ms for
    // any shape. Shape 1 is the third entry: 40 ms pass before its command and 40 ms after it. An
    // unlisted shape sends no shape command, but centre and span still go out.
    for (const auto& [value, command] : shapes) {
        if (shape == value)
            Write(command);
        Pause(20);
    }
    Write("GATECENT " + FormatMnemonicNumber(centre) + ";");
    Write("GATESPAN " + FormatMnemonicNumber(span) + ";");
}

int CMnemonicDriver::ReadLearnString() {
    if (Write("OUTPLEAS;") != 0)
        return 1;
    // Goes in as the room in the buffer and comes back as the bytes received. The length is stored
    // whatever the status, and SendLearnString later sends that many bytes.
    std::int16_t count = CMnemonicSession::kLearnStringSize;
    const int status = m_session.ReadBinary(m_session.m_learnString.data(), &count, 1);
    m_session.m_learnLength = count;
    return status;
}

int CMnemonicDriver::SendLearnString(int pauseMs) {
    if (Write("INPULEAS;") != 0)
        return 1;
    // The bytes that follow belong to the command just sent, so no other command may be written
    // between the two.
    Pause(pauseMs);
    const int status =
        m_session.WriteBinary(m_session.m_learnString.data(), m_session.m_learnLength, 1);
    Pause(pauseMs);
    return status;
}

// Copies the full buffer size whatever length is in use, so Ls must have room for kLearnStringSize
// bytes.
void CMnemonicDriver::CopyLearnStringOut(char* Ls) const {
    if (Ls)
        std::memcpy(Ls, m_session.m_learnString.data(), CMnemonicSession::kLearnStringSize);
}

// Reads kLearnStringSize bytes from Ls and leaves m_learnLength alone; a different length has to
// be set through SetLearnStringLength.
void CMnemonicDriver::CopyLearnStringIn(const char* Ls) {
    if (Ls)
        std::memcpy(m_session.m_learnString.data(), Ls, CMnemonicSession::kLearnStringSize);
}

bool CMnemonicDriver::SizesMatch(CData* const* args, int count, int points) {
    for (int i = 0; i < count; ++i)
        if (!args[i] || args[i]->GetSize() != points)
            return false;
    return true;
}

bool CMnemonicDriver::PointsMatch(CData* const* args, int count, int* points) {
    // The order matters: the sizes are compared with the count only after the analyzer has
    // delivered it.
    return ReadNumPoints(points) == 0 && SizesMatch(args, count, *points);
}

// Holds for 0 to 99 only: 7 gives "07" and 12 gives "12".
std::string CMnemonicDriver::TwoDigits(int n) {
    return std::string(1, static_cast<char>('0' + n / 10)) + static_cast<char>('0' + n % 10);
}

// The order is fixed: data format, coefficient name, then the block that belongs to that name. The
// block is taken from a bare pointer, so `data` must already hold `points` values.
int CMnemonicDriver::DownloadCoefficient(int number, const CData& data, int points) {
    if (m_commands.coefficientPauseBefore > 0)
        Pause(m_commands.coefficientPauseBefore);
    if (int e = Write("WAIT;FORM3;"))
        return e;
    if (int e = Write("INPUCALC" + TwoDigits(number)))
        return e;
    if (m_commands.coefficientPauseAfter > 0)
        Pause(m_commands.coefficientPauseAfter);
    return m_session.WriteForm3Block(points, data.GetData());
}

int CMnemonicDriver::DownloadCoefficients(CData* const* args, int points) {
    for (int number = 1; number <= 12; ++number)
        if (int e = DownloadCoefficient(number, *args[kArrayArgument[number - 1]], points))
            return e;
    return 0;
}

int CMnemonicDriver::IdealPoints(int* points) {
    if (int e = ReadNumPoints(points))
        return e;
    *points = std::min(*points, kMaxIdealPoints);
    return *points <= 0 ? 1 : 0;
}

int CMnemonicDriver::DownloadIdealCoefficients(int points) {
    CData ones, zeros;
    ones.SetSize(points);
    zeros.SetSize(points);
    for (int i = 0; i < points; ++i) {
        ones[i] = CComplex(1.0, 0.0);
        zeros[i] = CComplex(0.0, 0.0);
    }
    for (int number = 1; number <= 12; ++number)
        if (int e = DownloadCoefficient(number, IsTrackingArray(number) ? ones : zeros, points))
            return e;
    return 0;
}

int CMnemonicDriver::WriteTenSegments(const std::vector<MnemonicSegment>& segments) {
    for (std::size_t s = 0; s < segments.size(); ++s) {
        const MnemonicSegment& seg = segments[s];
        // The first nonzero status ends the chain, so "SDON;" is sent only after all values of the
        // segment went out. Segments are numbered from 1. An empty list sends nothing and returns
        // 0, so the caller has to catch it beforehand.
        if (Write("EDITLIST;SADD;SEDI" + std::to_string(s + 1) + ";") ||
            Write(StartCommand(seg.start)) || Write(StopCommand(seg.stop)) ||
            Write(PointsCommand(seg.points)) || Paced("SDON;", m_commands.segmentDonePause))
            return 1;
    }
    return 0;
}

std::vector<MnemonicSegment> TenMnemonicSegments(const double* list, int n) {
    std::vector<MnemonicSegment> segments;
    if (!list || n < 11)
        return segments;
    // For n = 201, k is 20: segment 1 runs from list[0] to list[19], and segment 10 from list[180]
    // to list[200] with 21 points. The segments' points add up to 10k + 1, which equals n only
    // when n - 1 is a multiple of ten.
    const int k = (n - 1) / 10;
    for (int s = 1; s <= 10; ++s) {
        MnemonicSegment seg;
        seg.start = list[(s - 1) * k];
        seg.stop = s < 10 ? list[s * k - 1] : list[n - 1];
        seg.points = s < 10 ? k : k + 1;
        segments.push_back(seg);
    }
    return segments;
}

#pragma once

#include "instruments/core/MeasDriver.h"
#include "instruments/mnemonic/MnemonicCommandSet.h"
#include "instruments/mnemonic/MnemonicDriverSession.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class CData;

// One segment of a list sweep.
struct MnemonicSegment {
    double start = 0, stop = 0;
    int points = 0;
};

// What the two mnemonic drivers (CDalqmod, COsselmod) share: the mnemonic session, the
// display-title prompts, learn strings, the calibration-coefficient transfers, the
// ten-segment list of a logarithmic sweep, and the operations whose steps are the same in
// both families and only their commands differ, which the family's command set gives.
// Waits go through the session's clock.
class CMnemonicDriver : public CMeasDriver {
public:
    // Shows the operator a message box and returns the button pressed (the op::Answer
    // codes); by default the installed operator (platform/operator) is asked.
    using Prompt =
        std::function<int(std::string_view text, std::string_view caption, unsigned style)>;

    // Bounds of the loops that wait on the analyzer.
    static constexpr int kSweepPolls = 6000; // 100 ms status polls: 10 minutes
    static constexpr int kErrorReads = 100;  // error-queue reads of one drain
    static constexpr int kSpaceChecks = 20;  // cal-set space checks the operator repeats
    // Points of the ideal calibration a new cal set starts from, at most.
    static constexpr int kMaxIdealPoints = 20000;

    // `commands` outlives the driver (a family's static table).
    CMnemonicDriver(velloran::clock::Clock& clock, const MnemonicCommandSet& commands);

    void SetSessionAddress(const char* address) override;
    const char* GetIdentification() const override;
    int Init() override;
    void SetLearnStringLength(short bytes) override; // clamped to the learn-string buffer

    void SetPrompt(Prompt prompt) { m_prompt = std::move(prompt); }
    CMnemonicDriverSession& Session() { return m_session; }
    void SetWaitObserver(std::function<bool(std::chrono::milliseconds)> cancelled) override {
        m_session.SetWaitObserver(std::move(cancelled));
    }
    void SetWaitFailedObserver(std::function<void(const std::string&)> failed) override {
        m_session.SetWaitFailedObserver(std::move(failed));
    }
    const char* LastFailure() const override { return m_session.LastFailure().c_str(); }
    void ClearLastFailure() override { m_session.Fail({}); }
    int SelectedParameter() const { return m_parameter; }

    int LabelOkCancel(BSTR* title) override;
    int LabelInst(BSTR* title) override;
    int SetOkCancel() override;
    int LabelOk() override;
    int ClearLabels() override;
    int SetTimeDomainRange(double start, double stop) override;
    int LogMagFormat() override;
    int Autoscale() override;
    int SetPower(double power) override;
    int Local() override;
    // "AVERON<count>;" above 1, else "AVEROFF;". A count above 1 makes every triggered sweep
    // restart the average and complete it (SweepCommand).
    int SetAverageCount(int count) override;

    // From the family's command set.
    int Hold() override;
    int CorrectionOff() override;
    int Continous() override;
    int SetS11() override;
    int SetS21() override;
    int SetS12() override;
    int SetS22() override;
    int MeasRaw(CData* data) override; // 1 when nothing is selected: no block would come
    int GetMinFreq(double* min) override;
    int GetMaxFreq(double* max) override;
    int GetMaxPoints(int* num) override;
    int GateOn() override;
    int GateOff() override;
    int TimeDomainOn() override;
    int TimeDomainOff() override;
    int FindTimeDomainPeak(double* time) override;

    // Coefficient arrays "01" to "12" of a full two-port calibration: the IMeas argument
    // (0-based, in the order ED1, ER1, ES1, EX21, ET21, EL21, EX12, ET12, EL12, ED2, ER2,
    // ES2) that each array carries.
    static constexpr int kArrayArgument[12] = {0, 2, 1, 3, 5, 4, 9, 11, 10, 6, 8, 7};
    // Arrays holding tracking terms (1 in an ideal calibration): 03, 06, 09, 12.
    static bool IsTrackingArray(int number) { return number % 3 == 0; }

protected:
    bool IdHas(const char* text) const;
    // The sweep of one measured item: "SING;", or with the averaging count set above 1
    // "AVERREST;NUMG<count>;", so that a reading averages its own sweeps and none of an item
    // before it; `wait` ("OPC?;") stands right before the sweep.
    std::string SweepCommand(const std::string& wait = {}) const;
    int Write(const std::string& command) { return m_session.WriteCommand(command.c_str()); }
    // A command that turns the analyzer's running average to `count` sweeps (off at 1 or
    // less), whatever else it sets: the count becomes the one SweepCommand averages by, so that
    // no reading after it averages into an earlier one.
    int WriteAveraging(int count, const std::string& command);
    void Pause(int ms);
    // The command, then the pause (also after a failed write): the write's status.
    int Paced(const std::string& command, int ms);
    int Run(const MnemonicStep& step) { return Paced(step.command, step.pauseMs); }

    // The family's sweep-value commands.
    std::string StartCommand(double hz) const;
    std::string StopCommand(double hz) const;
    std::string PointsCommand(int points) const;
    // The family's raw-data input command for the selected parameter; null before the first
    // selection.
    const char* RawInputCommand() const;
    // One reply cut to `size` characters (terminator included): 0, or 1 when none came.
    int Read(std::string& reply, int size);
    // A value range; `known` once the analyzer reported both ends.
    struct Limits {
        bool known = false;
        double low = 0, high = 0;
    };
    // Any point count an int holds: a count beyond it is no count of this analyzer.
    static constexpr Limits kAnyPointCount{true, 0, 2147483647.0};
    // A reply as one finite number, within `limits` when given and known (1 and the value
    // untouched otherwise, LastFailure naming the command), or a leading integer; the value
    // stays when the reply holds none.
    int ReadDouble(double* value, int size, const Limits* limits = nullptr);
    // The range of start and stop frequencies (hertz) the analyzer reported through
    // GetMinFreq and GetMaxFreq; unknown before both, and for a new address.
    const Limits* FrequencyLimits() const { return &m_frequencyLimits; }
    int ReadErrorNumber(int* number);

    // A FORM3 block into `data` (which it fills only when the block holds its size); after a
    // failed read a device clear drops what is left of the reply, so that the next reply
    // is read from its start.
    int ReadBlock(CData* data);

    // "TITL\"text\";", then "ENTO;" when written.
    int Title(const std::string& text);
    // Repeats `query` (pausing 100 ms after it when `pause`) until the analyzer's error
    // number is 0, then "ENTO;" and device clear: the clear's status, 1 on a failed write
    // or read or when the queue does not empty within kErrorReads.
    int DrainErrors(const char* query, bool pause);
    // The check the driver runs after its commands (the drain, or Osselmod's status test).
    virtual int ErrorCheck() = 0;
    // Asks the operator the cal-set space question: true for OK.
    bool AskForSpace();

    // Learn string: read it into the buffer (its length = bytes received), or send the
    // buffer's current length of bytes.
    int ReadLearnString();
    int SendLearnString(int pauseMs);
    void CopyLearnStringOut(char* Ls) const;
    void CopyLearnStringIn(const char* Ls);

    // The twelve arrays of `args` (IMeas order) must all hold `points` points.
    static bool SizesMatch(CData* const* args, int count, int points);
    // The analyzer's points read into `points`, and every one of the `count` arrays holds
    // that many.
    bool PointsMatch(CData* const* args, int count, int* points);
    // "01" to "12".
    static std::string TwoDigits(int number);
    // Coefficient array `number` ("INPUCALCnn") with the family's pauses.
    int DownloadCoefficient(int number, const CData& data, int points);
    // The twelve arrays of a two-port calibration, from `args` in IMeas order: the first
    // failure's status.
    int DownloadCoefficients(CData* const* args, int points);
    // The points of an ideal calibration: the analyzer's, at most kMaxIdealPoints; 1 when it
    // has none or did not answer.
    int IdealPoints(int* points);
    // The twelve arrays of an ideal two-port calibration (tracking terms 1, the rest 0).
    int DownloadIdealCoefficients(int points);
    // The ten segments of a logarithmic list, each added and ended ("SDON;"): 1 on a failed
    // write.
    int WriteTenSegments(const std::vector<MnemonicSegment>& segments);
    // The gate's shape (0 maximum, 1 wide, 2 normal, 3 minimum; nothing for another value),
    // centre and span in seconds.
    void SetGateShapeAndSpan(double centre, double span, int shape);

    const MnemonicCommandSet& m_commands;

    CMnemonicDriverSession m_session;
    int m_parameter = 0; // 11, 21, 12, 22; 0 before the first selection
    int m_averages = 1;  // the averaging count last written (WriteAveraging)
    int m_mode = 0;      // sweep layout of the last Setup_inst
    double m_timeStart = 0, m_timeStop = 0;
    std::string m_promptText, m_instructionText;

private:
    // Reads the analyzer's lowest start (`low`) or highest stop after `command` set it there,
    // with no limit in force for that read; the value becomes that end of the limits.
    int LearnFrequencyLimit(const std::string& command, bool low, double* value);

    Prompt m_prompt;
    Limits m_frequencyLimits;
    bool m_lowFrequencyKnown = false, m_highFrequencyKnown = false;
};

// The ten segments through `n` listed frequencies of a logarithmic sweep: k = (n - 1) / 10
// points each, the last k + 1. Empty when fewer than 11 frequencies are given (k would be 0
// and a segment would end before the list).
std::vector<MnemonicSegment> TenMnemonicSegments(const double* list, int n);

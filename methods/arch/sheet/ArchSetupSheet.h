#pragma once
// The arch Define Measurement sheet ("Measurement Description"): the band table ("Lookup
// table"), the port pair ("Select Ports", only for analyzers with more than two ports) and the
// sweep ("Set Frequency"). The sheet holds a copy of the channel's values; the model, holder
// and gap-correction values ride along unchanged (the arch offers no page for them). OK copies
// the values into the channel; a change of the sweep or the ports sends the setup again and
// invalidates the arch calibration.

#include <optional>
#include <string>
#include <vector>

class CArch;

namespace velloran::arch {

// A message a page shows when it refuses to be left.
struct PageMessage {
    std::string text;
    std::string caption;
};

// The sheet's copy of the channel's values (the ones the pages show, and the carried ones).
struct ArchSheetValues {
    double stopValue = 20.0, startValue = 100.0;
    std::string startUnit = "MHz", stopUnit = "GHz";
    int numPoints = 51;
    double ifBandwidth = -1.0, sourcePower = -100.0; // Hz, dBm
    double averageCount = 1.0;                       // the page holds it as a number
    int sweepType = 0;
    bool logSweepAllowed = true;
    bool ifbwPowerShown = false;
    int port1 = 1, port2 = 2;
    int analyzerPorts = 2;
    bool freeSpaceAllowed = false;
    // Carried unchanged: model, holder and gap correction.
    int model = 0, verifyEstimate = 0;
    int holderType = 0, holderUnit = 3;
    double holderLength = 0.0, sampleThickness = 0.0, distanceToSample = 0.0;
    double cutoffFrequency = 0.0;
    std::string cutoffUnit = "GHz";
    int gapCorrectionOn = 0;
    double conductorInner = 0.0, conductorOuter = 0.0, sampleInner = 0.0, sampleOuter = 0.0;
    int coaxUnit = 3;
    double waveguideWidth = 0.0, sampleWidth = 0.0;
    int waveguideUnit = 3;
    int sweepPageFlag = 1;
};

// The "Set Frequency" page.
class ArchSweepPage {
public:
    // Takes the values and the snapshot the change is measured against (start and stop in
    // Hz, points, sweep type, IF bandwidth, power, averaging).
    explicit ArchSweepPage(const ArchSheetValues& values);

    // The power and IFBW controls shown and enabled when the module takes them; "Log sweep"
    // disabled when not allowed.
    void OnSetActive();
    // "Log sweep" pressed: a free-space holder refuses it (the sweep stays linear) with the
    // message returned.
    std::optional<PageMessage> OnLogSweep();
    // Leaving the page: a stop below the start, or no points, keep the operator on it.
    std::optional<PageMessage> CheckLeave() const;
    // Start or stop moved by more than 500 Hz, or any other value differs from the snapshot.
    bool Changed() const;

    double startValue, stopValue;
    std::string startUnit, stopUnit;
    int numPoints;
    int sweepType;
    double ifBandwidth, sourcePower, averageCount;
    int pageFlag;
    int holderType;
    bool logSweepAllowed, ifbwPowerShown;
    // What the controls show.
    bool logSweepEnabled = true;
    bool ifbwPowerVisible = false;

private:
    double startHz_, stopHz_;
    int points_, sweepType_;
    double ifBandwidth_, sourcePower_, averageCount_;
};

// The "Lookup table" page.
class ArchLookupPage {
public:
    // The list refilled with the 16 entries' texts; "Cut-off freq." and "Air gap parms."
    // unchecked, disabled and hidden.
    void OnSetActive();
    // "Apply" with an entry selected (-1: none, nothing happens): with "Start/Stop freq."
    // checked the sweep page's start and stop become the entry's range, each in its best unit.
    void Apply(int selected, ArchSweepPage& sweep) const;

    std::vector<std::string> list;
    bool setStartStop = true, setCutoff = true, setAirGap = true;
    bool cutoffAndAirGapVisible = true;
};

// The "Select Ports" page: zero-based list indexes of port numbers from 1.
class ArchPortsPage {
public:
    ArchPortsPage(int port1, int port2) : index1(port1 - 1), index2(port2 - 1) {}
    std::optional<PageMessage> CheckLeave() const;
    int index1, index2;
};

// The whole sheet while it runs.
class ArchSetupSheet {
public:
    static constexpr const char* kTitle = "Measurement Description";

    // The values copied from the channel, its pages built; the start page chosen.
    ArchSetupSheet(const CArch& channel, int pageArgument);

    // The page the sheet opens on among band table, ports (if any), sweep: for -1 the page
    // active when the sheet last closed (0 when none), else the argument, plus one with more
    // than two analyzer ports; past the last page the first.
    static int StartPage(int pageArgument, int lastSetupPage, int analyzerPorts);
    int PageCount() const { return hasPortsPage ? 3 : 2; }
    int SweepPageIndex() const { return PageCount() - 1; }

    // The pages' values back into the sheet (its closing): the active page, the sweep, the
    // ports; a change of the sweep or the ports is marked.
    void TakeBack(int activePage);
    // The sheet's values into the channel (after OK).
    void CopyInto(CArch& channel) const;

    ArchSheetValues values;
    bool hasPortsPage = false;
    int startPage = 0;
    int activePage = 0;
    bool changed = false;
    ArchLookupPage lookup;
    ArchPortsPage ports;
    ArchSweepPage sweep;
};

// Shows the sheet modally: returns OK (1) with the sheet's active page set, or Cancel (2).
class ArchSheetRunner {
public:
    virtual ~ArchSheetRunner() = default;
    virtual int Run(ArchSetupSheet& sheet) = 0;
};

inline constexpr int kSheetOk = 1;
inline constexpr int kSheetCancel = 2;

// "Define Measurement..." on the channel; page -1 opens the page last closed on. Cancel
// changes nothing; OK copies the values in and rebuilds the list, and a changed sweep or port
// pair clears the arch calibration and sets the analyzer up again.
void ShowSetupSheet(CArch& channel, int page, ArchSheetRunner& runner);

} // namespace velloran::arch

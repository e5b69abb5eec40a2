#pragma once

#include "sim/vna/Personality.h"

#include <array>
#include <complex>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velloran::sim {

// The mnemonic command language of the older analyzer families: ';'-ended mnemonics,
// numbers glued to them (optionally with a unit such as "HZ"), queries ending in '?', FORM3
// binary blocks ("#A", a 16-bit byte count, big-endian doubles) as replies of the output
// commands and as the message that follows an input command, calibration coefficients
// "01" to "12", eight cal sets, a segment list, the display title and learn strings.
// Serve it over HiSLIP: blocks carry any byte, and status byte and device clear are real.
//
// Status byte: 0x10 sweep done (set by a single sweep, cleared by CLES), 0x80 a softkey was
// pressed (until OUTPKEY or CLES), 0x04 event status register B & ESNB (bit 0 = single
// sweep done), 0x20 event status & ESE (bit 6 = the operator abandoned the external trigger).
//
// Unknown mnemonics queue error 1 "SYNTAX ERROR"; starting a calibration while every cal
// set the memory can hold is taken queues 28 "NO SPACE FOR NEW CAL. CLEAR REGISTERS".
class MnemonicPersonality final : public Personality {
public:
    struct Options {
        int calSetCapacity = 8;      // cal sets the memory holds (at most 8)
        std::string testSet = "1";   // reply of "TESS?;"
        bool sweepDoneNever = false; // the sweep-done bit never comes (a stuck analyzer)
    };

    MnemonicPersonality() : MnemonicPersonality(Options{}) {}
    explicit MnemonicPersonality(Options options);

    std::optional<std::string> handle(std::string_view message, Analyzer& analyzer) override;
    std::uint8_t statusByte(const Analyzer& analyzer) const override;
    void deviceClear(Analyzer& analyzer) override;
    // A full two-port calibration of the raw error terms, active as one the controller
    // downloaded and saved ("CALI?;" answers "FULL 2-PORT"); no cal set is taken.
    void calibrateAtPanel(Analyzer& analyzer) override;

    // Injections and views for tests; call them with the analyzer's mutex held
    // (Server::withAnalyzer).
    void pressSoftkey(int code) { key_ = code; }
    void externalTrigger(Analyzer& analyzer);     // the trigger a waiting single sweep waits for
    void abandonTrigger() { eventStatus_ |= 64; } // the operator gives up on the analyzer
    const std::string& title() const { return title_; }
    bool calSetStored(int number) const;
    void storeCalSet(int number); // fills a cal set with an empty one-port calibration
    Options& options() { return options_; }

    enum class CalKind { None, OnePort, Response, TwoPort };
    CalKind calibration() const { return cal_.kind; }
    CalKind transmissionCalibration() const { return response_.kind; }
    bool correctionOn() const { return correctionOn_; }
    int channel() const { return channel_; }
    bool dualChannel() const { return dual_; }

    // The command table (MnemonicCommandTable.cpp): a row per mnemonic and form.
    struct Command;
    using Handler = void (*)(MnemonicPersonality& analyzer, Command& command);
    struct Row {
        const char* mnemonic; // upper case
        bool query;           // the form ending in '?'
        Handler handler;
    };
    static const std::vector<Row>& commandTable();

private:
    using Trace = std::vector<std::complex<double>>;
    struct Cal {
        CalKind kind = CalKind::None;
        std::map<int, Trace> coefficients; // "01".."12"
    };
    struct Segment {
        double start = 0, stop = 0;
        int points = 0;
    };
    enum class Active { None, Start, Stop, Points, Power, Marker, IfBandwidth };
    enum class Pending { None, RawData, Coefficient, LearnString };

    static std::vector<Row> statusCommands();
    static std::vector<Row> transferCommands();
    static std::vector<Row> displayCommands();
    static std::vector<Row> sweepCommands();
    static std::vector<Row> calibrationCommands();
    static std::vector<Row> timeDomainCommands();
    static const std::vector<std::string>& mnemonics(); // those with a row

    void run(const struct MnemonicUnit& u, Analyzer& a, std::vector<std::string>& replies);
    void preset(Analyzer& a);
    void select(Analyzer& a, int receiver, int source);
    void sweepNow(Analyzer& a);
    void beginCal(Analyzer& a, CalKind kind);
    void saveCal(Analyzer& a);
    void applyCal(Analyzer& a);
    void calSet(Analyzer& a, const std::string& argument);
    void setFrequency(Analyzer& a, Active which, double value);
    void activateList(Analyzer& a);
    void takeBlock(std::string_view message, Analyzer& a);
    std::string outputBlock(const Trace& t) const;
    std::string learnString(const Analyzer& a) const;
    void restoreLearnString(std::string_view bytes, Analyzer& a);
    std::string activeValue(const Analyzer& a) const;
    std::string calReply(int parameter) const;
    int calSetsTaken() const;
    int parameter(const Analyzer& a) const;

    Options options_;
    bool form3_ = false;
    Active active_ = Active::None;
    bool editing_ = false;
    std::vector<Segment> segments_;
    int segment_ = 0; // selected segment, 1-based, 0 none
    bool stepped_ = false;
    std::string sweepText_ = "RAMP";
    bool listActive_ = false;
    bool sweepDone_ = false;
    std::optional<int> key_;
    int eventStatus_ = 0, eventEnable_ = 0, eventStatusB_ = 0, eventEnableB_ = 0;
    bool externalArmed_ = false, externalWaiting_ = false;
    Cal cal_, response_, pendingCal_; // reflection or two-port; transmission response
    bool correctionOn_ = false;
    bool savePending_ = false, deletePending_ = false;
    std::array<std::optional<Cal>, 9> calSets_; // 1..8
    Pending pending_ = Pending::None;
    int pendingIndex_ = 0;
    std::string title_;
    bool dual_ = false;
    int channel_ = 1;
    std::array<std::pair<int, int>, 3> channelParameter_{{{1, 1}, {1, 1}, {2, 1}}};
};

} // namespace velloran::sim

// Every IMeas operation of the Trekmod module against the simulated analyzer: the exact
// messages the analyzer receives, the result, and what the call changed on either side.
#include "platform/com/BStr.h"
#include "tests/instruments/trekmod/TrekmodPeer.h"

#include <set>

using namespace trektest;
using velloran::sim::Analyzer;
using velloran::sim::AnalyzerState;
using CK = AnalyzerState::CorrectionKind;
using Kind = velloran::sim::Fault::Kind;
using cplx = std::complex<double>;

namespace {

struct OpCase {
    int slot = 0;
    std::string label = {};
    std::function<void(AnalyzerConfig&)> configure = {}; // before the analyzer starts
    std::function<void(Analyzer&)> prepare = {};         // after the connection is open
    std::function<int(IMeas&, TrekmodPeer&)> call = {};  // may check the caller's values
    int result = 0;
    Messages messages = {};
    std::function<void(TrekmodPeer&)> after = {}; // checks of the analyzer's state
    bool analyzerErrors = false;                  // the analyzer may queue errors
};

const std::vector<cplx> kDownload = {{0.5, -0.25}, {1.0, 0.0}, {-0.125, 2e-3}};

// Twelve distinct error-term arrays, in argument order.
std::vector<std::vector<cplx>> twelveTerms() {
    std::vector<std::vector<cplx>> t;
    for (int k = 0; k < 12; ++k)
        t.push_back({{(k + 1) / 8.0, -(k + 1) / 16.0},
                     {(k + 1) / 32.0, 0.5},
                     {-(k + 2) / 100.0, (k + 1) * 0.25}});
    return t;
}

// Term, receiver and source (1 = port 1, 2 = port 2) and argument index of each transfer.
struct TermOrder {
    const char* term;
    int receiver, source, argument;
};
const TermOrder kOrder[12] = {{"ED", 1, 1, 0},  {"ER", 1, 1, 1}, {"ES", 1, 1, 2}, {"EX", 2, 1, 3},
                              {"ET", 2, 1, 4},  {"EL", 2, 1, 5}, {"ED", 2, 2, 9}, {"ER", 2, 2, 10},
                              {"ES", 2, 2, 11}, {"EX", 1, 2, 6}, {"ET", 1, 2, 7}, {"EL", 1, 2, 8}};

Messages twoPortDownload(const std::vector<std::vector<cplx>>& terms, int p1 = 1, int p2 = 2) {
    Messages m = concat({hold(), {":SENS:CORR OFF"}});
    m.push_back("CORR:COLL:CONN " + std::to_string(p1) + ",\"3.5 mm -M-,50\"");
    m.push_back("CORR:COLL:CONN " + std::to_string(p2) + ",\"3.5 mm -F-,50\"");
    m.push_back("CORR:COLL:CKIT:LAB " + std::to_string(p1) + ", \"K4402T\"");
    m.push_back("CORR:COLL:CKIT:LAB " + std::to_string(p2) + ", \"K4402T\"");
    m.push_back("CORR:COLL:METH:QSOL " + std::to_string(p1) + "," + std::to_string(p2));
    for (const TermOrder& o : kOrder)
        m.push_back(std::string("CORR:COEF ") + o.term + "," +
                    std::to_string(o.receiver == 1 ? p1 : p2) + "," +
                    std::to_string(o.source == 1 ? p1 : p2) + pointText(terms[o.argument]) +
                    ";*OPC?");
    m.push_back("CORR:COLL:SAVE 0; *OPC?");
    return m;
}

std::vector<std::vector<cplx>> idealTerms(int n) {
    const double ideal[12] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0};
    std::vector<std::vector<cplx>> t;
    for (double v : ideal)
        t.push_back(std::vector<cplx>(static_cast<std::size_t>(n), cplx(v, 0.0)));
    return t;
}

void expectTerms(TrekmodPeer& p, const std::vector<std::vector<cplx>>& terms) {
    p.analyzer([&](Analyzer& a) {
        for (const TermOrder& o : kOrder) {
            const auto it = a.state().terms.find({o.term, o.receiver, o.source});
            ASSERT_NE(it, a.state().terms.end()) << o.term << o.receiver << o.source;
            EXPECT_EQ(it->second, terms[o.argument]) << o.term << o.receiver << o.source;
        }
    });
}

void storeTerms(Analyzer& a, const std::vector<std::vector<cplx>>& terms) {
    for (const TermOrder& o : kOrder)
        a.state().terms[{o.term, o.receiver, o.source}] = terms[o.argument];
}

const char* const kStateCatalogue = "cal1.sta";

void stateFiles(AnalyzerConfig& c) {
    c.stateFiles = {{"cal1.sta", true}, {"BENCH.STA", false}, {"notes.txt", true}};
}

int callUpload12(IMeas& m, std::array<CData, 12>& t) {
    return m.UploadTwoPortCal(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5], &t[6], &t[7], &t[8], &t[9],
                              &t[10], &t[11]);
}

std::vector<OpCase> cases() {
    const auto terms = twelveTerms();
    std::vector<OpCase> c;
    // --- card, session and identification --------------------------------------------
    c.push_back({.slot = 7, .label = "SetCardBSTR", .call = [](IMeas& m, TrekmodPeer& p) {
                     velloran::com::BStr card("{CARD-CLSID}");
                     const int r = m.SetCardBSTR(card.get());
                     EXPECT_EQ(p.meas->GetCardIdentifier(), "{CARD-CLSID}");
                     return r;
                 }});
    c.push_back({.slot = 8,
                 .label = "OpenCardInst, already open",
                 .call = [](IMeas& m, TrekmodPeer&) { return m.OpenCardInst(); }});
    c.push_back({.slot = 9, .label = "Init, already open", .call = [](IMeas& m, TrekmodPeer&) {
                     return m.Init();
                 }});
    c.push_back({.slot = 10,
                 .label = "Preset with no stored preference",
                 .call = [](IMeas& m, TrekmodPeer&) { return m.Preset(); },
                 .messages = {"*RST;*OPC?", ":SENS:CORR OFF", "INST 'NA'"}});
    c.push_back({.slot = 11,
                 .label = "Setup_inst, a model without level control of its own",
                 .call =
                     [](IMeas& m, TrekmodPeer&) {
                         double list[] = {1e9, 1.5e9, 2e9};
                         return m.Setup_inst(list, 3, 1);
                     },
                 .messages = concat(
                     {{"INST 'NA'", ":SENS:CORR OFF"},
                      hold(),
                      {"SENS:FREQ:STAR 1000000000.;*OPC?", "SENS:FREQ:STOP 2000000000.;*OPC?",
                       "SENS:SWE:POIN 3;*OPC?", "*CLS;*OPC?", "INIT:CONT?", "INIT:CONT 1",
                       "DIAG:SPM OFF", "SENS:BWID 300"}}),
                 .after =
                     [](TrekmodPeer& p) {
                         p.analyzer([](Analyzer& a) {
                             EXPECT_EQ(a.state().start, 1e9);
                             EXPECT_EQ(a.state().stop, 2e9);
                             EXPECT_EQ(a.state().points, 3);
                             EXPECT_EQ(a.state().ifBandwidth, 300.0);
                             EXPECT_TRUE(a.state().continuous);
                             EXPECT_FALSE(a.state().spm);
                             EXPECT_EQ(a.state().alc, "HIGH");
                         });
                     }});
    c.push_back(
        {.slot = 11,
         .label = "Setup_inst, a model that levels its source",
         .configure = [](AnalyzerConfig& cfg) { cfg.identification = "Trekla,T4450B,SIM0002,2.1"; },
         .call =
             [](IMeas& m, TrekmodPeer&) {
                 double list[] = {1234567.891, 5e8, 4.5e9};
                 return m.Setup_inst(list, 3, 0);
             },
         .messages =
             concat({{"INST 'NA'", ":SENS:CORR OFF"},
                     hold(),
                     {"SOUR:POW:ALC LOW", "SENS:FREQ:STAR 1234567.891;*OPC?",
                      "SENS:FREQ:STOP 4500000000.;*OPC?", "SENS:SWE:POIN 3;*OPC?", "*CLS;*OPC?",
                      "INIT:CONT?", "INIT:CONT 1", "DIAG:SPM OFF", "SENS:BWID 300"}}),
         .after =
             [](TrekmodPeer& p) {
                 p.analyzer([](Analyzer& a) {
                     EXPECT_EQ(a.state().alc, "LOW");
                     EXPECT_EQ(a.state().start, 1234567.891);
                 });
             }});
    c.push_back(
        {.slot = 12,
         .label = "MeasStd",
         .call =
             [](IMeas& m, TrekmodPeer&) {
                 CData d = sentinel(3);
                 const int r = m.MeasStd(&d);
                 expectPoints(d, rawS11(), 1e-12);
                 return r;
             },
         .messages = concat(
             {{"INIT:CONT?"}, trigger(), {"FORM REAL,64;:FORM:BORD SWAP", "TRAC:DATA? SDATA"}})});
    c.push_back({.slot = 13,
                 .label = "DownloadCal at port 1",
                 .call =
                     [](IMeas& m, TrekmodPeer&) {
                         CData dir = makeData(kDownload), sm = makeData({{0, 0.5}, {0, 0}, {1, 1}}),
                               resp = makeData({{1, 0}, {0.75, 0.25}, {1, -0.5}});
                         return m.DownloadCal(&dir, &sm, &resp);
                     },
                 .messages = concat(
                     {hold(),
                      {":SENS:CORR OFF", "CALC:PAR1:DEF?", "CORR:COLL:CONN 1, \"3.5 mm -M-,50\"",
                       "CORR:COLL:CKIT:LAB 1, \"K4402T\"", "CORR:COLL:METH:SOLT1 1",
                       "CORR:COEF ED,1,1" + pointText(kDownload) + ";*OPC?",
                       "CORR:COEF ES,1,1" + pointText({{0, 0.5}, {0, 0}, {1, 1}}) + ";*OPC?",
                       "CORR:COEF ER,1,1" + pointText({{1, 0}, {0.75, 0.25}, {1, -0.5}}) + ";*OPC?",
                       "CORR:COLL:SAVE 0;*OPC?"}}),
                 .after =
                     [](TrekmodPeer& p) {
                         p.analyzer([](Analyzer& a) {
                             EXPECT_EQ(a.state().correction, CK::OnePort);
                             EXPECT_EQ(a.state().correctionPort, 1);
                             EXPECT_EQ((a.state().terms[{"ED", 1, 1}]), kDownload);
                             EXPECT_EQ((a.state().terms[{"ER", 1, 1}]),
                                       (std::vector<cplx>{{1, 0}, {0.75, 0.25}, {1, -0.5}}));
                         });
                     }});
    c.push_back(
        {.slot = 13,
         .label = "DownloadCal with S22 measured goes to port 2",
         .prepare = [](Analyzer& a) { a.state().receiverPort = a.state().sourcePort = 2; },
         .call =
             [](IMeas& m, TrekmodPeer&) {
                 CData d = makeData(kDownload);
                 return m.DownloadCal(&d, &d, &d);
             },
         .messages = concat(
             {hold(),
              {":SENS:CORR OFF", "CALC:PAR1:DEF?", "CORR:COLL:CONN 2, \"3.5 mm -M-,50\"",
               "CORR:COLL:CKIT:LAB 2, \"K4402T\"", "CORR:COLL:METH:SOLT1 2",
               "CORR:COEF ED,2,2" + pointText(kDownload) + ";*OPC?",
               "CORR:COEF ES,2,2" + pointText(kDownload) + ";*OPC?",
               "CORR:COEF ER,2,2" + pointText(kDownload) + ";*OPC?", "CORR:COLL:SAVE 0;*OPC?"}}),
         .after =
             [](TrekmodPeer& p) {
                 p.analyzer([](Analyzer& a) {
                     EXPECT_EQ(a.state().correction, CK::OnePort);
                     EXPECT_EQ(a.state().correctionPort, 2);
                 });
             }});
    // --- operations without analyzer traffic -----------------------------------------
    const auto silent = [&c](int slot, std::string label, std::function<int(IMeas&)> f,
                             int result) {
        c.push_back({.slot = slot,
                     .label = std::move(label),
                     .call = [f](IMeas& m, TrekmodPeer&) { return f(m); },
                     .result = result});
    };
    silent(
        14, "LabelOkCancel",
        [](IMeas& m) {
            velloran::com::BStr t("Connect the short");
            return m.LabelOkCancel(t.put());
        },
        0);
    silent(
        15, "LabelInst",
        [](IMeas& m) {
            velloran::com::BStr t("Connect the short");
            return m.LabelInst(t.put());
        },
        0);
    silent(
        16, "SetOkCancel", [](IMeas& m) { return m.SetOkCancel(); }, 0);
    silent(
        17, "CheckOkCancel",
        [](IMeas& m) {
            int r = 77;
            const int result = m.CheckOkCancel(&r);
            EXPECT_EQ(r, 77);
            return result;
        },
        0);
    silent(
        18, "KillModelessBox", [](IMeas& m) { return m.KillModelessBox(); }, 0);
    silent(
        20, "ClearLabels", [](IMeas& m) { return m.ClearLabels(); }, 0);
    silent(
        39, "GetLearnString",
        [](IMeas& m) {
            std::vector<char> ls(30000, 'x');
            const int r = m.GetLearnString(ls.data());
            EXPECT_EQ(ls[0], 'x');
            return r;
        },
        0);
    silent(
        40, "SetLearnString",
        [](IMeas& m) {
            std::vector<char> ls(30000, 'x');
            return m.SetLearnString(ls.data());
        },
        0);
    silent(
        42, "LabelOk", [](IMeas& m) { return m.LabelOk(); }, 0);
    silent(
        43, "IsRT with option 122", [](IMeas& m) { return m.IsRT(); }, 1);
    silent(
        44, "SetLearnStr",
        [](IMeas& m) {
            std::vector<char> ls(30000, 'x');
            short n = 100;
            return m.SetLearnStr(ls.data(), &n);
        },
        0);
    silent(
        45, "GetLearnStr",
        [](IMeas& m) {
            std::vector<char> ls(30000, 'x');
            short n = 100;
            const int r = m.GetLearnStr(ls.data(), &n);
            EXPECT_EQ(n, 100);
            return r;
        },
        0);
    silent(
        50, "HasListMode", [](IMeas& m) { return m.HasListMode(); }, 1);
    silent(
        51, "ExternalTrigger", [](IMeas& m) { return m.ExternalTrigger(); }, 3);
    silent(
        52, "CheckExternal", [](IMeas& m) { return m.CheckExternal(); }, 1);
    silent(
        54, "SweepMode",
        [](IMeas& m) {
            char mode[12] = "x";
            const int r = m.SweepMode(mode);
            EXPECT_STREQ(mode, "LinMode");
            return r;
        },
        0);
    silent(
        77, "RunCalWizard", [](IMeas& m) { return m.RunCalWizard(); }, 1);
    silent(
        78, "SetCalSetKind", [](IMeas& m) { return m.SetCalSetKind(100); }, 0);
    silent(
        81, "Spare81", [](IMeas& m) { return m.Spare81(); }, 1);
    silent(
        82, "Spare82", [](IMeas& m) { return m.Spare82(1.5); }, 1);
    silent(
        87, "Spare87", [](IMeas& m) { return m.Spare87(1, 2, 3, 4, 5); }, 1);
    silent(
        95, "GetPortCount",
        [](IMeas& m) {
            int n = 0;
            const int r = m.GetPortCount(&n);
            EXPECT_EQ(n, 2);
            return r;
        },
        0);
    silent(
        34, "SetCardInst",
        [](IMeas& m) {
            char card[] = "GPIB0::7::INSTR";
            char inst[] = "TCPIP0::192.0.2.1::5025::SOCKET";
            return m.SetCardInst(card, inst);
        },
        0);
    c.push_back({.slot = 35, .label = "GetCardInst", .call = [](IMeas& m, TrekmodPeer& p) {
                     char card[260] = "x", inst[260] = "x";
                     const int r = m.GetCardInst(card, inst);
                     EXPECT_STREQ(card, "");
                     EXPECT_EQ(inst, p.address);
                     return r;
                 }});
    silent(
        36, "GetInstrumentId",
        [](IMeas& m) {
            char id[260] = {};
            const int r = m.GetInstrumentId(id);
            EXPECT_STREQ(id, "Trekla,T4428W,SIM0001,1.0") << "no line end";
            return r;
        },
        0);
    silent(
        41, "GetIdString",
        [](IMeas& m) {
            char id[260] = {};
            const int r = m.GetIdString(id);
            EXPECT_STREQ(id, "Trekla,T4428W,SIM0001,1.0") << "no line end";
            return r;
        },
        0);
    c.push_back({.slot = 43,
                 .label = "IsRT without the options",
                 .configure = [](AnalyzerConfig& cfg) { cfg.options = "010"; },
                 .call = [](IMeas& m, TrekmodPeer&) { return m.IsRT(); }});
    c.push_back({.slot = 43,
                 .label = "IsRT with option 211",
                 .configure = [](AnalyzerConfig& cfg) { cfg.options = "010,211"; },
                 .call = [](IMeas& m, TrekmodPeer&) { return m.IsRT(); },
                 .result = 1});
    c.push_back({.slot = 94,
                 .label = "SetPorts keeps what is not above 0",
                 .call = [](IMeas& m, TrekmodPeer& p) {
                     EXPECT_EQ(m.SetPorts(0, 3), 0);
                     EXPECT_EQ(p.driver->Port1(), 1);
                     EXPECT_EQ(p.driver->Port2(), 3);
                     EXPECT_EQ(m.SetPorts(-1, -1), 0);
                     EXPECT_EQ(p.driver->Port1(), 1);
                     EXPECT_EQ(p.driver->Port2(), 3);
                     return m.SetPorts(2, 1);
                 }});
    // --- simple commands ----------------------------------------------------------------
    const auto command = [&c](int slot, std::string label, std::function<int(IMeas&)> f,
                              Messages messages, std::function<void(Analyzer&)> check = {},
                              std::function<void(Analyzer&)> prepare = {}) {
        c.push_back({.slot = slot,
                     .label = std::move(label),
                     .prepare = std::move(prepare),
                     .call = [f](IMeas& m, TrekmodPeer&) { return f(m); },
                     .messages = std::move(messages),
                     .after =
                         [check](TrekmodPeer& p) {
                             if (check)
                                 p.analyzer(check);
                         }});
    };
    command(
        19, "CorrectionOff", [](IMeas& m) { return m.CorrectionOff(); }, {":SENS:CORR OFF"},
        [](Analyzer& a) { EXPECT_EQ(a.state().correction, CK::None); },
        [](Analyzer& a) { a.setTrueCorrection(); });
    command(
        70, "CorrectionOn", [](IMeas& m) { return m.CorrectionOn(); }, {":SENS:CORR:USER ON"},
        [](Analyzer& a) { EXPECT_TRUE(a.correctionActive()); }, collectedCorrection);
    command(21, "Continous when sweeping", [](IMeas& m) { return m.Continous(); }, {"INIT:CONT?"});
    command(
        21, "Continous when held", [](IMeas& m) { return m.Continous(); },
        {"INIT:CONT?", "INIT:CONT 1"}, [](Analyzer& a) { EXPECT_TRUE(a.state().continuous); },
        [](Analyzer& a) { a.state().continuous = false; });
    command(
        67, "ContinuousSweep", [](IMeas& m) { return m.ContinuousSweep(); },
        {"INIT:CONT?", "INIT:CONT 1"}, [](Analyzer& a) { EXPECT_TRUE(a.state().continuous); },
        [](Analyzer& a) { a.state().continuous = false; });
    command(
        33, "Hold", [](IMeas& m) { return m.Hold(); }, hold(),
        [](Analyzer& a) { EXPECT_FALSE(a.state().continuous); });
    command(
        33, "Hold when held", [](IMeas& m) { return m.Hold(); }, hold(false), {},
        [](Analyzer& a) { a.state().continuous = false; });
    command(22, "ReadStartFrequency",
            [](IMeas& m) {
                double v = 0;
                const int r = m.ReadStartFrequency(&v);
                EXPECT_EQ(v, 1e9);
                return r;
            },
            {"SENS:FREQ:STAR?"});
    command(23, "ReadNumPoints",
            [](IMeas& m) {
                int v = 0;
                const int r = m.ReadNumPoints(&v);
                EXPECT_EQ(v, 3);
                return r;
            },
            {"SENS:SWE:POIN?"});
    command(24, "ReadStopFrequency",
            [](IMeas& m) {
                double v = 0;
                const int r = m.ReadStopFrequency(&v);
                EXPECT_EQ(v, 2e9);
                return r;
            },
            {"SENS:FREQ:STOP?"});
    command(30, "GetMinFreq",
            [](IMeas& m) {
                double v = 0;
                const int r = m.GetMinFreq(&v);
                EXPECT_EQ(v, 30e3);
                return r;
            },
            {"SENS:FREQ:STAR? MIN"});
    command(31, "GetMaxFreq",
            [](IMeas& m) {
                double v = 0;
                const int r = m.GetMaxFreq(&v);
                EXPECT_EQ(v, 6e9);
                return r;
            },
            {"SENS:FREQ:STOP? MAX"});
    command(32, "GetMaxPoints",
            [](IMeas& m) {
                int v = 0;
                const int r = m.GetMaxPoints(&v);
                EXPECT_EQ(v, 1601);
                return r;
            },
            {"SENS:SWE:POIN? MAX"});
    command(29, "RetMeas",
            [](IMeas& m) {
                CData d = sentinel(3);
                const int r = m.RetMeas(&d);
                expectPoints(d, kTrace);
                return r;
            },
            {"FORM REAL,64;:FORM:BORD SWAP", "TRAC:DATA? SDATA"});
    command(
        46, "DataToMemory", [](IMeas& m) { return m.DataToMemory(); },
        {"CALC:PAR1:SEL", "CALC:MATH:MEM"},
        [](Analyzer& a) { EXPECT_EQ(a.state().memory, kTrace); });
    command(
        47, "DataDivMemory", [](IMeas& m) { return m.DataDivMemory(); }, {"CALC:MATH:FUNC DIV"},
        [](Analyzer& a) { EXPECT_EQ(a.state().math, AnalyzerState::MathFunction::Divide); });
    command(
        48, "DisplayData", [](IMeas& m) { return m.DisplayData(); }, {"CALC:MATH:FUNC NORM"},
        [](Analyzer& a) { EXPECT_EQ(a.state().math, AnalyzerState::MathFunction::Normal); },
        [](Analyzer& a) { a.state().math = AnalyzerState::MathFunction::Divide; });
    command(
        55, "GateOn", [](IMeas& m) { return m.GateOn(); },
        {"CALC:PAR1:SEL", "CALC:FILT:TIME:STAT 1"},
        [](Analyzer& a) { EXPECT_TRUE(a.state().gate); });
    command(
        56, "GateOff", [](IMeas& m) { return m.GateOff(); },
        {"CALC:PAR1:SEL", "CALC:FILT:TIME:STAT 0"},
        [](Analyzer& a) { EXPECT_FALSE(a.state().gate); },
        [](Analyzer& a) { a.state().gate = true; });
    command(
        57, "TimeDomainOn", [](IMeas& m) { return m.TimeDomainOn(); }, {"CALC:TRAN:TIME:STAT ON"},
        [](Analyzer& a) { EXPECT_TRUE(a.state().transform); });
    command(
        58, "TimeDomainOff", [](IMeas& m) { return m.TimeDomainOff(); },
        {"CALC:TRAN:TIME:STAT OFF"}, [](Analyzer& a) { EXPECT_FALSE(a.state().transform); },
        [](Analyzer& a) { a.state().transform = true; });
    command(
        60, "SetGate, minimum shape", [](IMeas& m) { return m.SetGate(1e-9, 2.5e-10, 3); },
        {"CALC:FILT:TIME:CENT 1.00000000000e-009", "CALC:FILT:TIME:SPAN 2.50000000000e-010",
         "CALC:FILT:TIME:SHAP MIN"},
        [](Analyzer& a) {
            EXPECT_EQ(a.state().gateCenter, 1e-9);
            EXPECT_EQ(a.state().gateSpan, 2.5e-10);
            EXPECT_EQ(a.state().gateShape, AnalyzerState::GateShape::Minimum);
        });
    command(
        60, "SetGate, maximum shape", [](IMeas& m) { return m.SetGate(-3e-9, 1e-9, 0); },
        {"CALC:FILT:TIME:CENT -3.00000000000e-009", "CALC:FILT:TIME:SPAN 1.00000000000e-009",
         "CALC:FILT:TIME:SHAP MAX"},
        [](Analyzer& a) { EXPECT_EQ(a.state().gateShape, AnalyzerState::GateShape::Maximum); });
    command(
        60, "SetGate, wide and normal shapes",
        [](IMeas& m) {
            EXPECT_EQ(m.SetGate(0, 1e-9, 1), 0);
            return m.SetGate(0, 1e-9, 2);
        },
        {"CALC:FILT:TIME:CENT 0.00000000000e+000", "CALC:FILT:TIME:SPAN 1.00000000000e-009",
         "CALC:FILT:TIME:SHAP WIDE", "CALC:FILT:TIME:CENT 0.00000000000e+000",
         "CALC:FILT:TIME:SPAN 1.00000000000e-009", "CALC:FILT:TIME:SHAP NORM"},
        [](Analyzer& a) { EXPECT_EQ(a.state().gateShape, AnalyzerState::GateShape::Normal); });
    command(60, "SetGate, unknown shape sends none", [](IMeas& m) { return m.SetGate(0, 1e-9, 7); },
            {"CALC:FILT:TIME:CENT 0.00000000000e+000", "CALC:FILT:TIME:SPAN 1.00000000000e-009"});
    command(
        62, "DownloadData",
        [](IMeas& m) {
            CData d = makeData(kDownload);
            return m.DownloadData(&d);
        },
        {"CALC:MATH:FUNC NORM", "CALC:DATA:SDAT " + pointText(kDownload).substr(1)},
        [](Analyzer& a) { EXPECT_EQ(a.state().data, kDownload); });
    command(
        63, "DownloadMemory",
        [](IMeas& m) {
            CData d = makeData(kDownload);
            return m.DownloadMemory(&d);
        },
        {"CALC:MATH:FUNC NORM", "CALC:DATA:SMEM " + pointText(kDownload).substr(1)},
        [](Analyzer& a) { EXPECT_EQ(a.state().memory, kDownload); });
    command(
        66, "TriggerSweep", [](IMeas& m) { return m.TriggerSweep(); }, trigger(),
        [](Analyzer& a) { EXPECT_EQ(a.state().sweepsDone, 1); });
    command(
        66, "TriggerSweep averaging four", [](IMeas& m) { return m.TriggerSweep(); },
        trigger(true, 4), [](Analyzer& a) { EXPECT_EQ(a.state().sweepsDone, 4); },
        [](Analyzer& a) { a.state().averageCount = 4; });
    command(
        68, "SetTimeDomainRange", [](IMeas& m) { return m.SetTimeDomainRange(-1e-9, 4e-9); },
        {"CALC:TRAN:TIME:STAR -1.00000000000e-009", "CALC:TRAN:TIME:STOP 4.00000000000e-009"},
        [](Analyzer& a) {
            EXPECT_EQ(a.state().transformStart, -1e-9);
            EXPECT_EQ(a.state().transformStop, 4e-9);
        });
    using IS = AnalyzerState::InternalStandard;
    command(
        71, "InternalCalOpen", [](IMeas& m) { return m.InternalCalOpen(); }, {"DIAG:INCAL OPEN"},
        [](Analyzer& a) { EXPECT_EQ(a.state().internalStandard, IS::Open); });
    command(
        72, "InternalCalShort", [](IMeas& m) { return m.InternalCalShort(); }, {"DIAG:INCAL SHORT"},
        [](Analyzer& a) { EXPECT_EQ(a.state().internalStandard, IS::Short); });
    command(
        73, "InternalCalLoad", [](IMeas& m) { return m.InternalCalLoad(); }, {"DIAG:INCAL LOAD"},
        [](Analyzer& a) { EXPECT_EQ(a.state().internalStandard, IS::Load); });
    command(
        74, "InternalCalPort", [](IMeas& m) { return m.InternalCalPort(); }, {"DIAG:INCAL PORT"},
        [](Analyzer& a) { EXPECT_EQ(a.state().internalStandard, IS::Thru); });
    command(
        79, "LogMagFormat", [](IMeas& m) { return m.LogMagFormat(); }, {"CALC:FORM MLOG"},
        [](Analyzer& a) { EXPECT_EQ(a.state().format, "MLOG"); },
        [](Analyzer& a) { a.state().format = "PHAS"; });
    command(80, "Autoscale", [](IMeas& m) { return m.Autoscale(); }, {"DISP:WIND:TRAC:Y:AUTO"});
    command(
        84, "SetIFBW above the range", [](IMeas& m) { return m.SetIFBW(1e9); },
        {"SENS:BWID? MIN", "SENS:BWID? MAX", "SENS:BWID 100000"},
        [](Analyzer& a) { EXPECT_EQ(a.state().ifBandwidth, 100e3); });
    command(
        84, "SetIFBW below the range", [](IMeas& m) { return m.SetIFBW(0.5); },
        {"SENS:BWID? MIN", "SENS:BWID? MAX", "SENS:BWID 10"},
        [](Analyzer& a) { EXPECT_EQ(a.state().ifBandwidth, 10.0); });
    command(
        84, "SetIFBW truncated", [](IMeas& m) { return m.SetIFBW(300.9); },
        {"SENS:BWID? MIN", "SENS:BWID? MAX", "SENS:BWID 300"},
        [](Analyzer& a) { EXPECT_EQ(a.state().ifBandwidth, 300.0); });
    command(
        92, "ReadPower",
        [](IMeas& m) {
            double v = 0;
            const int r = m.ReadPower(&v);
            EXPECT_EQ(v, -12.5);
            return r;
        },
        {"SOUR:POW?"}, {}, [](Analyzer& a) { a.state().power = -12.5; });
    command(93, "ReadIFBW",
            [](IMeas& m) {
                double v = 0;
                const int r = m.ReadIFBW(&v);
                EXPECT_EQ(v, 1000.0);
                return r;
            },
            {"SENS:BWID?"});
    command(
        85, "SetFrequencySweep with start above stop",
        [](IMeas& m) { return m.SetFrequencySweep(5e9, 1e9, 201); },
        {"SENS:FREQ:STAR? MIN", "SENS:FREQ:STOP? MAX", "SENS:FREQ:STAR 30000.;*OPC?",
         "SENS:FREQ:STOP 1000000000.;*OPC?", "SENS:SWE:POIN 201;*OPC?"},
        [](Analyzer& a) {
            EXPECT_EQ(a.state().start, 30e3);
            EXPECT_EQ(a.state().stop, 1e9);
            EXPECT_EQ(a.state().points, 201);
        });
    command(
        85, "SetFrequencySweep clamped at the top",
        [](IMeas& m) { return m.SetFrequencySweep(2.5e9, 9e9, 11); },
        {"SENS:FREQ:STAR? MIN", "SENS:FREQ:STOP? MAX", "SENS:FREQ:STAR 2500000000.;*OPC?",
         "SENS:FREQ:STOP 6000000000.;*OPC?", "SENS:SWE:POIN 11;*OPC?"},
        [](Analyzer& a) { EXPECT_EQ(a.state().stop, 6e9); });
    command(88, "GetMarkerMax",
            [](IMeas& m) {
                double value = 0, position = 0;
                const int r = m.GetMarkerMax(&value, &position);
                EXPECT_EQ(position, 1.5e9);
                EXPECT_NEAR(value, 20 * std::log10(std::abs(kTrace[1])), 1e-12);
                return r;
            },
            {"CALC:MARK1:FUNC:MAX", "CALC:MARK1:X?", "CALC:MARK1:Y?"});
    command(
        89, "CenterOnPeak", [](IMeas& m) { return m.CenterOnPeak(); },
        {"SENS:BWID 2000", "INIT:IMM;*OPC?", "CALC:MARK1:FUNC:MAX", "CALC:MARK1:SET CENT",
         "CALC:MARK1:FUNC:TRAC ON"},
        [](Analyzer& a) {
            EXPECT_EQ(a.state().ifBandwidth, 2000.0);
            EXPECT_TRUE(a.state().markerTracking);
            EXPECT_EQ(a.state().sweepsDone, 1);
        });
    command(
        90, "SetDisplayScale", [](IMeas& m) { return m.SetDisplayScale(5, 10, -20); },
        {"DISP:WIND:TRAC1:Y:PDIV 1.00000000000e+001", "DISP:WIND:TRAC1:Y:RLEV -2.00000000000e+001",
         "DISP:WIND:TRAC1:Y:RPOS 5.00000000000e+000"},
        [](Analyzer& a) {
            EXPECT_EQ(a.state().scalePerDivision, 10.0);
            EXPECT_EQ(a.state().referenceLevel, -20.0);
            EXPECT_EQ(a.state().referencePosition, 5.0);
        });
    command(
        96, "SetDisplayFormat",
        [](IMeas& m) {
            char old[3] = "xx";
            const int r = m.SetDisplayFormat("PHAS", old, sizeof old);
            EXPECT_STREQ(old, "ML");
            return r;
        },
        {"CALC:FORM?", "CALC:FORM PHAS"}, [](Analyzer& a) { EXPECT_EQ(a.state().format, "PHAS"); });
    command(96, "SetDisplayFormat without a buffer",
            [](IMeas& m) { return m.SetDisplayFormat("SMIT", nullptr, 0); },
            {"CALC:FORM?", "CALC:FORM SMIT"});
    command(
        97, "SetAverageCount 0", [](IMeas& m) { return m.SetAverageCount(0); }, {"AVER:COUN 1"},
        [](Analyzer& a) { EXPECT_EQ(a.state().averageCount, 1); },
        [](Analyzer& a) { a.state().averageCount = 8; });
    command(97, "SetAverageCount 1", [](IMeas& m) { return m.SetAverageCount(1); },
            {"AVER:COUN 1"});
    command(
        97, "SetAverageCount 16", [](IMeas& m) { return m.SetAverageCount(16); }, {"AVER:COUN 16"},
        [](Analyzer& a) { EXPECT_EQ(a.state().averageCount, 16); });
    command(53, "Local", [](IMeas& m) { return m.Local(); }, {});
    command(
        59, "FindTimeDomainPeak",
        [](IMeas& m) {
            double t = 0;
            const int r = m.FindTimeDomainPeak(&t);
            EXPECT_GT(t, 0.0); // the slab's first echo lies after the reference plane
            return r;
        },
        {"CALC:PAR1:SEL", "CALC:FILT:TIME:STAT 0", "CALC:TRAN:TIME:STAT ON", "CALC:FORM MLOG",
         "CALC:PAR1:SEL", "CALC:MARK1:FUNC:MAX", "CALC:MARK:X?", "CALC:TRAN:TIME:STAT OFF"},
        [](Analyzer& a) { EXPECT_FALSE(a.state().transform); },
        [](Analyzer& a) {
            a.state().points = 201; // a trace with a resolvable echo
            a.state().start = 30e3;
            a.state().stop = 6e9;
            a.state().data.clear();
            a.sweep();
        });
    // --- parameter selection ------------------------------------------------------------
    command(25, "SetS11 already measured", [](IMeas& m) { return m.SetS11(); }, {"CALC:PAR:DEF?"});
    const auto select = [&c](int slot, std::string label, std::function<int(IMeas&)> f,
                             std::string name, int receiver, int source, bool corrected,
                             std::function<void(Analyzer&)> prepare = {}) {
        c.push_back({.slot = slot,
                     .label = std::move(label),
                     .prepare =
                         [corrected, prepare](Analyzer& a) {
                             if (corrected)
                                 a.setTrueCorrection();
                             if (prepare)
                                 prepare(a);
                         },
                     .call = [f](IMeas& m, TrekmodPeer&) { return f(m); },
                     .messages = concat(
                         {{"CALC:PAR:DEF?", "CALC:PAR:DEF " + name + ";*OPC?"},
                          corrected ? concat({correctionOn(), {"CALC:FORM MLOG"}}) : kNoCorrection,
                          trigger()}),
                     .after =
                         [receiver, source](TrekmodPeer& p) {
                             p.analyzer([&](Analyzer& a) {
                                 EXPECT_EQ(a.state().receiverPort, receiver);
                                 EXPECT_EQ(a.state().sourcePort, source);
                                 EXPECT_EQ(a.state().sweepsDone, 1);
                             });
                         }});
    };
    select(
        25, "SetS11 from S21", [](IMeas& m) { return m.SetS11(); }, "S11", 1, 1, false,
        [](Analyzer& a) { a.state().receiverPort = 2; });
    select(
        26, "SetS21", [](IMeas& m) { return m.SetS21(); }, "S21", 2, 1, false);
    select(
        27, "SetS12 with a two-port correction on", [](IMeas& m) { return m.SetS12(); }, "S12", 1,
        2, true);
    select(
        28, "SetS22", [](IMeas& m) { return m.SetS22(); }, "S22", 2, 2, false);
    select(
        94, "SetPorts (2, 1) then SetS21 measures S12",
        [](IMeas& m) {
            m.SetPorts(2, 1);
            return m.SetS21();
        },
        "S12", 1, 2, false);
    select(
        94, "SetPorts (2, 0) then SetS11 measures S22",
        [](IMeas& m) {
            m.SetPorts(2, 0);
            return m.SetS11();
        },
        "S22", 2, 2, false);
    // --- correction state ----------------------------------------------------------------
    command(
        37, "TwoPortOn without correction", [](IMeas& m) { return m.TwoPortOn(); }, kNoCorrection);
    c.back().result = 1;
    command(
        37, "TwoPortOn with a two-port correction", [](IMeas& m) { return m.TwoPortOn(); },
        correctionOn(), {}, [](Analyzer& a) { a.setTrueCorrection(); });
    command(
        38, "OnePortOn without correction", [](IMeas& m) { return m.OnePortOn(); }, kNoCorrection);
    c.back().result = 1;
    command(
        38, "OnePortOn with a two-port correction", [](IMeas& m) { return m.OnePortOn(); },
        correctionOn(), {}, [](Analyzer& a) { a.setTrueCorrection(); });
    command(
        49, "FwdTwoPortOn without correction", [](IMeas& m) { return m.FwdTwoPortOn(); },
        concat({kNoCorrection, {"CALC:PAR:DEF?"}, kNoCorrection}));
    c.back().result = 1;
    command(
        49, "FwdTwoPortOn with a two-port correction", [](IMeas& m) { return m.FwdTwoPortOn(); },
        correctionOn(), {}, [](Analyzer& a) { a.setTrueCorrection(); });
    c.push_back({.slot = 26,
                 .label = "SetPorts (3, 4) then SetS21 measures S43 on a four-port analyzer",
                 .configure = [](AnalyzerConfig& cfg) { cfg.ports = 4; },
                 .call =
                     [](IMeas& m, TrekmodPeer&) {
                         m.SetPorts(3, 4);
                         return m.SetS21();
                     },
                 .messages = concat(
                     {{"CALC:PAR:DEF?", "CALC:PAR:DEF S43;*OPC?"}, kNoCorrection, trigger()}),
                 .after =
                     [](TrekmodPeer& p) {
                         p.analyzer([](Analyzer& a) {
                             EXPECT_EQ(a.state().receiverPort, 4);
                             EXPECT_EQ(a.state().sourcePort, 3);
                         });
                     }});
    // --- calibration transfers --------------------------------------------------------------
    c.push_back({.slot = 64,
                 .label = "DownloadTwoPortCal",
                 .call =
                     [terms](IMeas& m, TrekmodPeer&) {
                         std::array<CData, 12> t;
                         for (int k = 0; k < 12; ++k)
                             t[k] = makeData(terms[k]);
                         return m.DownloadTwoPortCal(&t[0], &t[1], &t[2], &t[3], &t[4], &t[5],
                                                     &t[6], &t[7], &t[8], &t[9], &t[10], &t[11]);
                     },
                 .messages = twoPortDownload(terms),
                 .after =
                     [terms](TrekmodPeer& p) {
                         expectTerms(p, terms);
                         p.analyzer([](Analyzer& a) {
                             EXPECT_EQ(a.state().correction, CK::TwoPort);
                             EXPECT_EQ(a.state().correctionPorts, std::make_pair(1, 2));
                         });
                     }});
    c.push_back({.slot = 65,
                 .label = "UploadTwoPortCal",
                 .prepare = [terms](Analyzer& a) { storeTerms(a, terms); },
                 .call =
                     [terms](IMeas& m, TrekmodPeer&) {
                         std::array<CData, 12> t;
                         for (CData& d : t)
                             d = sentinel(3);
                         const int r = callUpload12(m, t);
                         for (int k = 0; k < 12; ++k)
                             expectPoints(t[k], terms[k]);
                         return r;
                     },
                 .messages = termQueries(1, 2)});
    c.push_back({.slot = 91,
                 .label = "UploadOnePortCal",
                 .prepare = [terms](Analyzer& a) { storeTerms(a, terms); },
                 .call =
                     [terms](IMeas& m, TrekmodPeer&) {
                         CData ed = sentinel(3), er = sentinel(3), es = sentinel(3);
                         const int r = m.UploadOnePortCal(&ed, &er, &es);
                         expectPoints(ed, terms[0]);
                         expectPoints(er, terms[1]);
                         expectPoints(es, terms[2]);
                         return r;
                     },
                 .messages = {"FORM:DATA REAL,64;:FORM:BORD SWAP", "CORR:COEF? ED,1,1",
                              "CORR:COEF? ER,1,1", "CORR:COEF? ES,1,1", "FORM:DATA ASC,0"}});
    const auto ideal = [](TrekmodPeer& p) {
        expectTerms(p, idealTerms(3));
        p.analyzer([](Analyzer& a) { EXPECT_TRUE(a.correctionActive()); });
    };
    c.push_back({.slot = 86,
                 .label = "CreateTwoPortCalSet",
                 .call = [](IMeas& m, TrekmodPeer&) { return m.CreateTwoPortCalSet("unused"); },
                 .messages = concat({{"SENS:SWE:POIN?"}, twoPortDownload(idealTerms(3))}),
                 .after = ideal});
    c.push_back({.slot = 69,
                 .label = "SaveCalSet of kind 121 loads the ideal set",
                 .call =
                     [](IMeas& m, TrekmodPeer&) {
                         m.SetCalSetKind(121);
                         return m.SaveCalSet("Perfect");
                     },
                 .messages = concat({{"SENS:SWE:POIN?"}, twoPortDownload(idealTerms(3))}),
                 .after = ideal});
    c.push_back({.slot = 69,
                 .label = "SaveCalSet of kind 243 only asks for the correction",
                 .call =
                     [](IMeas& m, TrekmodPeer&) {
                         m.SetCalSetKind(243);
                         return m.SaveCalSet("copy");
                     },
                 .result = 1,
                 .messages = kNoCorrection});
    c.push_back({.slot = 69,
                 .label = "SaveCalSet of kind 243 with a correction on",
                 .prepare = [](Analyzer& a) { a.setTrueCorrection(); },
                 .call =
                     [](IMeas& m, TrekmodPeer&) {
                         m.SetCalSetKind(243);
                         return m.SaveCalSet("copy");
                     },
                 .messages = correctionOn()});
    // --- cal sets -----------------------------------------------------------------------------
    c.push_back({.slot = 75,
                 .label = "GetCalSetList",
                 .configure = stateFiles,
                 .call =
                     [](IMeas& m, TrekmodPeer&) {
                         velloran::com::BStr list("old text");
                         const int r = m.GetCalSetList(list.put());
                         EXPECT_EQ(list.ansi(), "STATE :cal1.sta,STATE :BENCH.STA,");
                         return r;
                     },
                 .messages = {"MMEM:CAT?"}});
    c.push_back({.slot = 76,
                 .label = "RecallCalSet with a user correction",
                 .configure = stateFiles,
                 .call =
                     [](IMeas& m, TrekmodPeer&) {
                         velloran::com::BStr name(kStateCatalogue);
                         return m.RecallCalSet(name.put());
                     },
                 .messages = {"MMEM:CAT?", "MMEM:LOAD:STAT \"cal1.sta\"", ":SENS:CORR:USER?"},
                 .after =
                     [](TrekmodPeer& p) {
                         p.analyzer([](Analyzer& a) { EXPECT_TRUE(a.correctionActive()); });
                     }});
    c.push_back({.slot = 76,
                 .label = "RecallCalSet without a user correction",
                 .configure = stateFiles,
                 .call =
                     [](IMeas& m, TrekmodPeer&) {
                         velloran::com::BStr name("BENCH.STA");
                         return m.RecallCalSet(name.put());
                     },
                 .result = 1,
                 .messages = {"MMEM:CAT?", "MMEM:LOAD:STAT \"BENCH.STA\"", ":SENS:CORR:USER?",
                              ":SENS:CORR OFF"}});
    c.push_back({.slot = 76,
                 .label = "RecallCalSet of a name not in the list",
                 .configure = stateFiles,
                 .call =
                     [](IMeas& m, TrekmodPeer&) {
                         velloran::com::BStr name("notes.txt");
                         return m.RecallCalSet(name.put());
                     },
                 .result = 1,
                 .messages = {"MMEM:CAT?"}});
    // --- measurements ---------------------------------------------------------------------------
    c.push_back({.slot = 61,
                 .label = "MeasRaw",
                 .prepare = collectedCorrection,
                 .call =
                     [](IMeas& m, TrekmodPeer&) {
                         CData d = sentinel(3);
                         const int r = m.MeasRaw(&d);
                         expectPoints(d, rawS11(), 1e-12);
                         return r;
                     },
                 .messages = concat(
                     {{":SENS:CORR OFF"},
                      trigger(),
                      {"FORM REAL,64;:FORM:BORD SWAP", "TRAC:DATA? SDATA", ":SENS:CORR:USER ON"}}),
                 .after =
                     [](TrekmodPeer& p) {
                         p.analyzer([](Analyzer& a) { EXPECT_TRUE(a.correctionActive()); });
                     }});
    c.push_back({.slot = 83,
                 .label = "SetPower, levelled",
                 .call = [](IMeas& m, TrekmodPeer&) { return m.SetPower(-5); },
                 .messages = concat(
                     {{"SOUR:POW MIN", "SYST:ERR?", ":SOUR:POW -5."}, trigger(), {"SYST:ERR?"}}),
                 .after =
                     [](TrekmodPeer& p) {
                         p.analyzer([](Analyzer& a) { EXPECT_EQ(a.state().power, -5.0); });
                     }});
    c.push_back({.slot = 83,
                 .label = "SetPower, unlevelled source",
                 .call = [](IMeas& m, TrekmodPeer&) { return m.SetPower(2); },
                 .result = 1,
                 .messages = concat(
                     {{"SOUR:POW MIN", "SYST:ERR?", ":SOUR:POW 2."}, trigger(), {"SYST:ERR?"}})});
    c.push_back({.slot = 83,
                 .label = "SetPower, old errors and a levelling control",
                 .configure = [](AnalyzerConfig& cfg) { cfg.identification = "Trekla,T4410A,S,1"; },
                 .prepare =
                     [](Analyzer& a) {
                         a.pushError(-113, "Undefined header");
                         a.pushError(100, "Source Unlevel");
                     },
                 .call = [](IMeas& m, TrekmodPeer&) { return m.SetPower(-20.25); },
                 .messages = concat({{"SOUR:POW:ALC LOW", "SYST:ERR?", "SYST:ERR?", "SYST:ERR?",
                                      ":SOUR:POW -20.25"},
                                     trigger(),
                                     {"SYST:ERR?"}})});
    return c;
}

void runCase(const OpCase& oc, Link link) {
    SCOPED_TRACE(std::to_string(oc.slot) + " " + oc.label);
    AnalyzerConfig config = slabAnalyzer();
    if (oc.configure)
        oc.configure(config);
    TrekmodPeer p(config, true, link);
    ASSERT_EQ(p.opened, 0);
    p.analyzer(threePoints);
    if (oc.prepare)
        p.analyzer(oc.prepare);
    p.sim.server.log().clear();
    EXPECT_EQ(oc.call(*p.meas, p), oc.result);
    EXPECT_EQ(p.messages(), oc.messages);
    if (oc.after)
        oc.after(p);
    if (!oc.analyzerErrors) {
        EXPECT_EQ(p.analyzerErrors(), std::vector<std::string>{})
            << "commands the analyzer refused";
    }
}

} // namespace

class TrekmodOperationsOver : public ::testing::TestWithParam<Link> {};

TEST_P(TrekmodOperationsOver, EveryOperationSendsItsCommandsAndAnswers) {
    for (const OpCase& oc : cases())
        runCase(oc, GetParam());
}

INSTANTIATE_TEST_SUITE_P(EveryLink, TrekmodOperationsOver,
                         ::testing::Values(Link::Socket, Link::Hislip, Link::Vxi11),
                         velloran::testing::LinkNames());

TEST(TrekmodOperations, TheTableCoversEverySlot) {
    std::set<int> slots;
    for (const OpCase& oc : cases())
        slots.insert(oc.slot);
    for (int slot = 7; slot <= 97; ++slot)
        EXPECT_TRUE(slots.count(slot)) << "slot " << slot << " has no case";
}

// Every method of the three classes against recording targets: the dispatch identifier and
// method it reaches, its arguments as they arrive, what comes back into the client's variables,
// and the result rules (the application's result for five probe methods, else 0; 1 with no
// application attached, Hide then 0).
//
// The targets answer every method with 40 and fill references by their rule (Recorder.cpp):
// long 100 * dispId + position, float dispId + (position + 1) / 8, text "text<dispId>".

#include "tests/automation/library/LibraryFixture.h"

#include <functional>

namespace permivo::test {
namespace {

// What a table row gets to work on: one client object of each class. The pointers are borrowed,
// since StartAll fills them from the fixture's ComPtr members, which keep the objects alive for
// the whole test. Passing them in at call time lets the same rows run against attached objects in
// one test and unattached ones in another.
struct Objects {
    ICoaxialProbe* probe = nullptr;
    ITransmissionLine* line = nullptr;
    IResonantCavity* cavity = nullptr;
};

// Which class a row belongs to. LogOf turns it into the log file of that class's target.
enum class Kind { Probe, Line, Cavity };

// One forwarded method with everything expected of it: call makes the call, and the three fields
// after it say what the target should log, what the client should hold afterwards and whose result
// comes back. The first table test checks all three; the test without an application uses only
// method and call.
struct Row {
    Kind kind;
    const char* method;
    // Makes the call and returns its result. The second parameter receives the client's variables
    // as text, read after the call; a row with nothing to read back leaves it empty, matching an
    // empty back.
    std::function<HRESULT(Objects&, std::string&)> call;
    // Identifier, method name, then the arguments in order with text in brackets. Arguments passed
    // by reference show the value the client put in before the call, so a reference has to carry
    // its value in as well as out: GetTemperature starts at 20.5 and must arrive as "9
    // GetTemperature 20.5".
    const char* arrives; // the target's log line
    // For a reference this is the target's fill value, for a text passed by value the client's own
    // string, which the call must leave as it was. Empty when the method has neither.
    const char* back;    // the client's variables after the call
    // True for CalibrateProbe, TriggerProbe and the three CalibrateProbeStd methods, where the
    // target's 40 must come back; false where the client must see 0 although the target answered
    // 40.
    bool applicationResult;
};

// Narrow form of a client string, for comparing with back. Its bytes differ from those in the log:
// the u umlaut in the SaveSetupFile row is the single byte fc here and the two bytes c3 bc in the
// arrives text.
std::string Ansi(BSTR text) {
    return com::ansiFromBstr(text);
}

// The table both table-driven tests walk. It is built once, on the first call, and shared by
// reference; its lambdas capture nothing, so no row holds on to the objects of an earlier test.
const std::vector<Row>& Rows() {
    using O = Objects;
    using S = std::string;
    // Fill values count positions from 0 over all arguments, not just the references.
    // GetLimitTestResult has its reference at position 1, so identifier 25 gives 100 * 25 + 1 =
    // 2501; GetMarkerData has two plain arguments first, so its floats are 24 + 3/8 = 24.375 and
    // 24 + 4/8 = 24.5. Starting values differ from the fill values, so a reference that is not
    // written back shows up. Quit stands last among the rows of its class, out of identifier
    // order, so that no later row of that class depends on an application that was told to end.
    static const std::vector<Row> rows = {
        // ICoaxialProbe against Vovur.Document
        {Kind::Probe, "CalibrateProbe", [](O& o, S&) { return o.probe->CalibrateProbe(); }, "2 CalibrateProbe", "", true},
        {Kind::Probe, "TriggerProbe", [](O& o, S&) { return o.probe->TriggerProbe(); }, "1 TriggerProbe", "", true},
        {Kind::Probe, "GetMeasurement",
         [](O& o, S& b) { float f = 1.5F, er = 2.5F, ei = 3.5F; HRESULT hr = o.probe->GetMeasurement(7, &f, &er, &ei); b = Numbers({f, er, ei}); return hr; },
         "3 GetMeasurement 7 1.5 2.5 3.5", "3.25 3.375 3.5", false},
        {Kind::Probe, "SetMeasurement", [](O& o, S&) { return o.probe->SetMeasurement(1e6, 3e9, 201, LOG_SWEEP); },
         "4 SetMeasurement 1000000 3e+09 201 1", "", false},
        {Kind::Probe, "GetNumberPoints",
         [](O& o, S& b) { std::int32_t n = 5; HRESULT hr = o.probe->GetNumberPoints(&n); b = Numbers({double(n)}); return hr; },
         "5 GetNumberPoints 5", "500", false},
        {Kind::Probe, "GetStartFrequency",
         [](O& o, S& b) { float f = 1.25F; HRESULT hr = o.probe->GetStartFrequency(&f); b = Numbers({f}); return hr; },
         "6 GetStartFrequency 1.25", "6.125", false},
        {Kind::Probe, "GetStopFrequency",
         [](O& o, S& b) { float f = 2.25F; HRESULT hr = o.probe->GetStopFrequency(&f); b = Numbers({f}); return hr; },
         "7 GetStopFrequency 2.25", "7.125", false},
        {Kind::Probe, "GetS11Data",
         [](O& o, S& b) { float f = 0.5F, re = 0.25F, im = 0.125F; HRESULT hr = o.probe->GetS11Data(3, &f, &re, &im); b = Numbers({f, re, im}); return hr; },
         "8 GetS11Data 3 0.5 0.25 0.125", "8.25 8.375 8.5", false},
        {Kind::Probe, "GetTemperature",
         [](O& o, S& b) { float t = 20.5F; HRESULT hr = o.probe->GetTemperature(&t); b = Numbers({t}); return hr; },
         "9 GetTemperature 20.5", "9.125", false},
        {Kind::Probe, "SetTemperature", [](O& o, S&) { return o.probe->SetTemperature(21.5F); }, "10 SetTemperature 21.5", "", false},
        {Kind::Probe, "GetRefreshStd",
         [](O& o, S& b) { int s = WATER_REFRESH; HRESULT hr = o.probe->GetRefreshStd(&s); b = Numbers({double(s)}); return hr; },
         "11 GetRefreshStd 2", "1100", false},
        {Kind::Probe, "SetRefreshStd", [](O& o, S&) { return o.probe->SetRefreshStd(VEXA_REFRESH); }, "12 SetRefreshStd 3", "", false},
        {Kind::Probe, "GetProbeType",
         [](O& o, S& b) { int p = HIGH_TEMP_PROBE; HRESULT hr = o.probe->GetProbeType(&p); b = Numbers({double(p)}); return hr; },
         "13 GetProbeType 1", "1300", false},
        {Kind::Probe, "SetProbeType", [](O& o, S&) { return o.probe->SetProbeType(SLIM_FORM_PROBE); }, "14 SetProbeType 2", "", false},
        {Kind::Probe, "GetCalType",
         [](O& o, S& b) { int c = LOAD_AIR_SHORT_CALTYPE; HRESULT hr = o.probe->GetCalType(&c); b = Numbers({double(c)}); return hr; },
         "15 GetCalType 0", "1500", false},
        {Kind::Probe, "SetCalType", [](O& o, S&) { return o.probe->SetCalType(AIR_SHORT_WATER_CALTYPE); }, "16 SetCalType 1", "", false},
        {Kind::Probe, "SaveSetupFile",
         [](O& o, S& b) { com::BSTR f = com::SysAllocString(u"/tmp/Pr\u00fcfung 1.prb"); HRESULT hr = o.probe->SaveSetupFile(f); b = Ansi(f); com::SysFreeString(f); return hr; },
         "17 SaveSetupFile [/tmp/Pr\xc3\xbc" "fung 1.prb]", "/tmp/Pr\xfc" "fung 1.prb", false},
        {Kind::Probe, "OpenSetupFile",
         [](O& o, S& b) { com::BStr f("/tmp/a.prb"); HRESULT hr = o.probe->OpenSetupFile(f.get()); b = f.ansi(); return hr; },
         "18 OpenSetupFile [/tmp/a.prb]", "/tmp/a.prb", false},
        {Kind::Probe, "AutoRefreshOnOff",
         [](O& o, S& b) { std::int32_t on = AUTO_ON; HRESULT hr = o.probe->AutoRefreshOnOff(&on); b = Numbers({double(on)}); return hr; },
         "19 AutoRefreshOnOff 1", "1900", false},
        {Kind::Probe, "AutoRefreshOn", [](O& o, S&) { return o.probe->AutoRefreshOn(); }, "20 AutoRefreshOn", "", false},
        {Kind::Probe, "AutoRefreshOff", [](O& o, S&) { return o.probe->AutoRefreshOff(); }, "21 AutoRefreshOff", "", false},
        {Kind::Probe, "RefreshCal", [](O& o, S&) { return o.probe->RefreshCal(); }, "22 RefreshCal", "", false},
        {Kind::Probe, "CalibrateProbeStd1", [](O& o, S&) { return o.probe->CalibrateProbeStd1(); }, "23 CalibrateProbeStd1", "", true},
        {Kind::Probe, "CalibrateProbeStd2", [](O& o, S&) { return o.probe->CalibrateProbeStd2(); }, "24 CalibrateProbeStd2", "", true},
        {Kind::Probe, "CalibrateProbeStd3", [](O& o, S&) { return o.probe->CalibrateProbeStd3(); }, "25 CalibrateProbeStd3", "", true},
        {Kind::Probe, "Show", [](O& o, S&) { return o.probe->Show(); }, "27 Show", "", false},
        {Kind::Probe, "Hide", [](O& o, S&) { return o.probe->Hide(); }, "28 Hide", "", false},
        {Kind::Probe, "SetIFBW", [](O& o, S&) { return o.probe->SetIFBW(1000.0F); }, "29 SetIFBW 1000", "", false},
        {Kind::Probe, "ReadIFBW",
         [](O& o, S& b) { float bw = 500.0F; HRESULT hr = o.probe->ReadIFBW(&bw); b = Numbers({bw}); return hr; },
         "30 ReadIFBW 500", "30.125", false},
        {Kind::Probe, "SetPower", [](O& o, S&) { return o.probe->SetPower(-5.0F); }, "31 SetPower -5", "", false},
        {Kind::Probe, "ReadPower",
         [](O& o, S& b) { float p = -10.0F; HRESULT hr = o.probe->ReadPower(&p); b = Numbers({p}); return hr; },
         "32 ReadPower -10", "32.125", false},
        {Kind::Probe, "DataToMemory",
         [](O& o, S& b) { com::BStr n("Mem A"); HRESULT hr = o.probe->DataToMemory(n.get()); b = n.ansi(); return hr; },
         "33 DataToMemory [Mem A]", "Mem A", false},
        {Kind::Probe, "Mean", [](O& o, S&) { return o.probe->Mean(); }, "34 Mean", "", false},
        {Kind::Probe, "StdDev", [](O& o, S&) { return o.probe->StdDev(); }, "35 StdDev", "", false},
        {Kind::Probe, "SaveDataFile", [](O& o, S&) { return o.probe->SaveDataFile(); }, "36 SaveDataFile", "", false},
        {Kind::Probe, "Quit", [](O& o, S&) { return o.probe->Quit(); }, "26 Quit", "", false},

        // ITransmissionLine against Dadu.Dadavivu: 0 whatever the application answers
        {Kind::Line, "TriggerMeasurement", [](O& o, S&) { return o.line->TriggerMeasurement(); }, "1 TriggerMeasurement", "", false},
        {Kind::Line, "GetMeasurement",
         [](O& o, S& b) { float f = 1, er = 2, ei = 3, ur = 4, ui = 5; HRESULT hr = o.line->GetMeasurement(4, &f, &er, &ei, &ur, &ui); b = Numbers({f, er, ei, ur, ui}); return hr; },
         "2 GetMeasurement 4 1 2 3 4 5", "2.25 2.375 2.5 2.625 2.75", false},
        {Kind::Line, "SetMeasurement", [](O& o, S&) { return o.line->SetMeasurement(2e9, 18e9, 401, LINEAR_SWEEP); },
         "3 SetMeasurement 2e+09 1.8e+10 401 0", "", false},
        {Kind::Line, "SetSampleHolder", [](O& o, S&) { return o.line->SetSampleHolder(0.01, 0.002, 0.005, MM, WAVEGUIDE, 6.557e9); },
         "4 SetSampleHolder 0.01 0.002 0.005 3 1 6.557e+09", "", false},
        {Kind::Line, "PerformGrlCal", [](O& o, S&) { return o.line->PerformGrlCal(); }, "5 PerformGrlCal", "", false},
        {Kind::Line, "OpenSetupFile",
         [](O& o, S& b) { com::BStr f("/tmp/x.tst"); HRESULT hr = o.line->OpenSetupFile(f.get()); b = f.ansi(); return hr; },
         "6 OpenSetupFile [/tmp/x.tst]", "/tmp/x.tst", false},
        {Kind::Line, "SaveSetupFile",
         [](O& o, S& b) { com::BStr f("/tmp/y.tst"); HRESULT hr = o.line->SaveSetupFile(f.get()); b = f.ansi(); return hr; },
         "7 SaveSetupFile [/tmp/y.tst]", "/tmp/y.tst", false},
        {Kind::Line, "GetRotatedSparameters",
         [](O& o, S& b) {
             // Nine references after the point index, so they take positions 1 to 9: the first
             // comes back as 9 + 2/8 = 9.25 and the last as 9 + 10/8 = 10.25. Each value is
             // different, so two swapped references would change the text. Eighths are exact in a
             // float, which keeps the comparison as text free of rounding.
             float v[9] = {0.5F, 0.5F, 0.5F, 0.5F, 0.5F, 0.5F, 0.5F, 0.5F, 0.5F};
             HRESULT hr = o.line->GetRotatedSparameters(2, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6], &v[7], &v[8]);
             b = Numbers({v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]});
             return hr; },
         "9 GetRotatedSparameters 2 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5 0.5",
         "9.25 9.375 9.5 9.625 9.75 9.875 10 10.125 10.25", false},
        {Kind::Line, "SetIFBW", [](O& o, S&) { return o.line->SetIFBW(100.0F); }, "10 SetIFBW 100", "", false},
        {Kind::Line, "ReadIFBW",
         [](O& o, S& b) { float bw = 10.0F; HRESULT hr = o.line->ReadIFBW(&bw); b = Numbers({bw}); return hr; },
         "11 ReadIFBW 10", "11.125", false},
        {Kind::Line, "SetPower", [](O& o, S&) { return o.line->SetPower(0.0F); }, "12 SetPower 0", "", false},
        {Kind::Line, "ReadPower",
         [](O& o, S& b) { float p = -3.0F; HRESULT hr = o.line->ReadPower(&p); b = Numbers({p}); return hr; },
         "13 ReadPower -3", "13.125", false},
        {Kind::Line, "SetModel", [](O& o, S&) { return o.line->SetModel(ARB_BACKED); }, "14 SetModel 4", "", false},
        {Kind::Line, "GetModel",
         [](O& o, S& b) { std::int32_t m = POLY_UE; HRESULT hr = o.line->GetModel(&m); b = Numbers({double(m)}); return hr; },
         "15 GetModel 7", "1500", false},
        {Kind::Line, "GetCalForGRL", [](O& o, S&) { return o.line->GetCalForGRL(); }, "16 GetCalForGRL", "", false},
        {Kind::Line, "MeasureGRLplate", [](O& o, S&) { return o.line->MeasureGRLplate(); }, "17 MeasureGRLplate", "", false},
        {Kind::Line, "MeasureGRLempty", [](O& o, S&) { return o.line->MeasureGRLempty(); }, "18 MeasureGRLempty", "", false},
        {Kind::Line, "ComputeGRL", [](O& o, S&) { return o.line->ComputeGRL(); }, "19 ComputeGRL", "", false},
        {Kind::Line, "Show", [](O& o, S&) { return o.line->Show(); }, "20 Show", "", false},
        {Kind::Line, "Hide", [](O& o, S&) { return o.line->Hide(); }, "21 Hide", "", false},
        {Kind::Line, "Activate", [](O& o, S&) { return o.line->Activate(2); }, "22 Activate 2", "", false},
        {Kind::Line, "GetTraceName",
         [](O& o, S& b) { com::BSTR name = com::SysAllocString(u"old"); HRESULT hr = o.line->GetTraceName(1, &name); b = Ansi(name); com::SysFreeString(name); return hr; },
         "23 GetTraceName 1 [old]", "text23", false},
        {Kind::Line, "GetMarkerData",
         [](O& o, S& b) { float f = 1, v = 2; HRESULT hr = o.line->GetMarkerData(1, 0, &f, &v); b = Numbers({f, v}); return hr; },
         "24 GetMarkerData 1 0 1 2", "24.375 24.5", false},
        {Kind::Line, "GetLimitTestResult",
         [](O& o, S& b) { std::int32_t r = LIMITTEST_NA; HRESULT hr = o.line->GetLimitTestResult(1, &r); b = Numbers({double(r)}); return hr; },
         "25 GetLimitTestResult 1 2", "2501", false},
        {Kind::Line, "Quit", [](O& o, S&) { return o.line->Quit(); }, "8 Quit", "", false},

        // IResonantCavity against Cavity.Document
        {Kind::Cavity, "ShowDialog", [](O& o, S&) { return o.cavity->ShowDialog(); }, "1 ShowDialog", "", false},
        {Kind::Cavity, "MeasureFandQ",
         [](O& o, S& b) { float fs = 1, q = 2; HRESULT hr = o.cavity->MeasureFandQ(&fs, &q); b = Numbers({fs, q}); return hr; },
         "3 MeasureFandQ 1 2", "3.125 3.25", false},
        {Kind::Cavity, "Zoom", [](O& o, S&) { return o.cavity->Zoom(); }, "4 Zoom", "", false},
        {Kind::Cavity, "SetRange", [](O& o, S&) { return o.cavity->SetRange(2.4e9F, 2.5e9F, 0.0F, 1000.0F, 201); },
         "2 SetRange 2.4e+09 2.5e+09 0 1000 201", "", false},
        {Kind::Cavity, "CalculateASTM",
         [](O& o, S& b) { float er = 0, ei = 0; HRESULT hr = o.cavity->CalculateASTM(1, 2, 3, 4, 5, 6, &er, &ei); b = Numbers({er, ei}); return hr; },
         "6 CalculateASTM 1 2 3 4 5 6 0 0", "6.875 7", false},
        {Kind::Cavity, "CalculateSPDR",
         [](O& o, S& b) { float er = 0, ei = 0; com::BStr p("/tmp/r.txt"); HRESULT hr = o.cavity->CalculateSPDR(0.5F, 2, 3, 4, 5, p.get(), &er, &ei); b = Numbers({er, ei}); return hr; },
         "5 CalculateSPDR 0.5 2 3 4 5 [/tmp/r.txt] 0 0", "5.875 6", false},
    };
    return rows;
}

// Runs one recording target for each class beside one client object of that class. StartAll has to
// come first in a test, and Init is left to the test because some of the checks need objects that
// are not attached.
class LibraryForwarding : public LibraryTest {
protected:
    // Starts the three targets, handing each the same extra name and value pairs, then creates the
    // clients without attaching them. It returns void because ASSERT_TRUE leaves the function it
    // stands in with a plain return.
    void StartAll(const std::vector<std::pair<QString, QString>>& extra) {
        // Each target writes a log of its own. The applications share identifiers, so a single log
        // could not show which of them a call had reached. The file names must match those in
        // LogOf.
        StartRecorder("probe", kProbeClsid, Path("probe.log"), extra);
        StartRecorder("line", kLineClsid, Path("line.log"), extra);
        StartRecorder("cavity", kCavityClsid, Path("cavity.log"), extra);
        probe = Create<ICoaxialProbe>(CLSID_CoaxialProbe);
        line = Create<ITransmissionLine>(CLSID_TransmissionLine);
        cavity = Create<IResonantCavity>(CLSID_ResonantCavity);
        ASSERT_TRUE(probe && line && cavity);
        // Only after all three exist: a row called through a null pointer would crash instead of
        // failing.
        objects = {probe.get(), line.get(), cavity.get()};
    }
    // Log of the target behind a row's class, under the name StartAll gave it. A kind that is
    // neither Probe nor Line falls through to the cavity's log.
    std::string LogOf(Kind kind) const {
        return Path(kind == Kind::Probe  ? "probe.log"
                    : kind == Kind::Line ? "line.log"
                                         : "cavity.log");
    }
    com::ComPtr<ICoaxialProbe> probe;
    com::ComPtr<ITransmissionLine> line;
    com::ComPtr<IResonantCavity> cavity;
    // Holds null pointers until StartAll has run, and no references of its own.
    Objects objects;
};

TEST_F(LibraryForwarding, EveryMethodReachesItsIdentifierWithItsArgumentsAndResultRule) {
    // 40 is neither the 0 of the plain methods nor the 1 of an unattached object, so a result
    // taken from the wrong rule cannot pass by chance.
    StartAll({{QStringLiteral("RECORDER_RESULT"), QStringLiteral("40")}});
    ASSERT_EQ(probe->Init(), 0);
    ASSERT_EQ(line->Init(), 0);
    ASSERT_EQ(cavity->Init(), 0);
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.method);
        // Counted afresh for each row, because the log already holds the target's start line, the
        // Show that Init sends to the probe and line applications, and the lines of earlier rows.
        const std::size_t before = ReadLines(LogOf(row.kind)).size();
        std::string back;
        const HRESULT hr = row.call(objects, back);
        EXPECT_EQ(hr, row.applicationResult ? 40 : 0);
        const std::vector<std::string> log = ReadLines(LogOf(row.kind));
        // Fatal, since without exactly one new line the last line would belong to another call and
        // the comparison below would mean nothing. It also catches a method that reaches the
        // application twice.
        ASSERT_EQ(log.size(), before + 1) << "one call reaches the application";
        EXPECT_EQ(log.back(), row.arrives);
        EXPECT_EQ(back, row.back);
    }
    // 36 + 25 + 6 forwarded methods, each once.
    EXPECT_EQ(Rows().size(), 67U);
}

// The targets are running and only Init is left out, so the 1 comes from the object not being
// attached and not from there being no application to find.
TEST_F(LibraryForwarding, WithoutAnApplicationEveryMethodAnswersOneAndHideZeroWithoutACall) {
    StartAll({{QStringLiteral("RECORDER_RESULT"), QStringLiteral("40")}});
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.method);
        std::string back;
        // A std::string, so that the comparison with "Hide" looks at the characters and not at the
        // addresses of two literals.
        const std::string method = row.method;
        EXPECT_EQ(row.call(objects, back), method == "Hide" ? 0 : 1);
    }
    // The results alone cannot prove this for Hide, which answers 0 when attached too. A log with
    // nothing after the start line shows that no row got through to its target.
    for (const Kind kind : {Kind::Probe, Kind::Line, Kind::Cavity}) {
        EXPECT_EQ(ReadLines(LogOf(kind)), std::vector<std::string>{"start"});
    }
}

TEST_F(LibraryForwarding, TheFiveApplicationResultsPassAZeroToo) {
    // Without RECORDER_RESULT the targets answer 0. Together with the 40 of the table test this
    // shows that the result is handed on as it is, whether zero or not.
    StartAll({});
    ASSERT_EQ(probe->Init(), 0);
    EXPECT_EQ(probe->CalibrateProbe(), 0);
    EXPECT_EQ(probe->TriggerProbe(), 0);
    EXPECT_EQ(probe->CalibrateProbeStd3(), 0);
}

// The null references cover a float in the middle of a list, an int, a text and the first of two
// floats. The logs then show that the refusal came before anything was sent.
TEST_F(LibraryForwarding, ANullReferenceIsRefusedBeforeAnyCall) {
    StartAll({});
    ASSERT_EQ(probe->Init(), 0);
    ASSERT_EQ(line->Init(), 0);
    ASSERT_EQ(cavity->Init(), 0);
    float f = 0;
    // The valid references before and after the null one must not let the call go out in part.
    EXPECT_EQ(probe->GetMeasurement(0, &f, nullptr, &f), com::E_POINTER);
    EXPECT_EQ(probe->GetRefreshStd(nullptr), com::E_POINTER);
    EXPECT_EQ(line->GetTraceName(1, nullptr), com::E_POINTER);
    EXPECT_EQ(cavity->MeasureFandQ(nullptr, &f), com::E_POINTER);
    // The Show line comes from Init, which shows the probe and line applications but sends the
    // cavity application nothing. The parentheses around the vector are needed because the macro
    // would otherwise split its arguments at the comma inside the braces.
    EXPECT_EQ(ReadLines(Path("probe.log")), (std::vector<std::string>{"start", "27 Show"}));
    EXPECT_EQ(ReadLines(Path("line.log")), (std::vector<std::string>{"start", "20 Show"}));
    EXPECT_EQ(ReadLines(Path("cavity.log")), std::vector<std::string>{"start"});
}

// SetTemperature and SetIFBW share identifier 10, TriggerMeasurement and ShowDialog 1: each
// reaches the method of that identifier in its own application.
TEST_F(LibraryForwarding, SharedIdentifiersReachEachApplicationsOwnMethod) {
    // Three targets with separate logs run at once, so a call sent to the wrong application would
    // be missing from the log where it is looked for.
    StartAll({});
    ASSERT_EQ(probe->Init(), 0);
    ASSERT_EQ(line->Init(), 0);
    ASSERT_EQ(cavity->Init(), 0);
    EXPECT_EQ(probe->SetTemperature(25.0F), 0);
    EXPECT_EQ(line->SetIFBW(300.0F), 0);
    EXPECT_EQ(line->TriggerMeasurement(), 0);
    EXPECT_EQ(cavity->ShowDialog(), 0);
    EXPECT_EQ(ReadLines(Path("probe.log")).back(), "10 SetTemperature 25");
    const std::vector<std::string> lineLog = ReadLines(Path("line.log"));
    // Guards the index below: size() is unsigned, so taking 2 from a shorter log would wrap round
    // to a huge index.
    ASSERT_GE(lineLog.size(), 2U);
    // The line application gets two calls here, so SetIFBW is the last line but one and
    // TriggerMeasurement the last.
    EXPECT_EQ(lineLog[lineLog.size() - 2], "10 SetIFBW 300");
    EXPECT_EQ(lineLog.back(), "1 TriggerMeasurement");
    EXPECT_EQ(ReadLines(Path("cavity.log")).back(), "1 ShowDialog");
}

// The narrow path fills a buffer of 1000 bytes: 999 characters pass whole, a longer path is
// refused rather than cut to another file's name; a null path crosses as empty text.
TEST_F(LibraryForwarding, TheSpdrPathCrossesWholeUpTo999NarrowBytes) {
    StartAll({});
    ASSERT_EQ(cavity->Init(), 0);
    float er = 0, ei = 0;
    // One slash and 998 letters make 999 bytes, which with the terminating zero fill the 1000
    // exactly.
    const std::string longest = "/" + std::string(998, 'a');
    com::BStr path(longest);
    EXPECT_EQ(cavity->CalculateSPDR(1, 2, 3, 4, 5, path.get(), &er, &ei), 0);
    // The whole path is compared, so a single character lost at the end would fail. The two zeros
    // are er and ei as they went in; the call then leaves 5 + 7/8 = 5.875 and 5 + 8/8 = 6 in them,
    // from positions 6 and 7.
    EXPECT_EQ(ReadLines(Path("cavity.log")).back(),
              "5 CalculateSPDR 1 2 3 4 5 [" + longest + "] 0 0");
    // 998 bytes and one two-byte character: 1000 narrow bytes.
    std::u16string tooLong = u"/" + std::u16string(997, u'a') + u"\u00e9";
    // As wide text this has 1 + 997 + 1 = 999 characters, as many as the path accepted above. Only
    // a limit counted in narrow bytes refuses it.
    com::BSTR wide = com::SysAllocString(tooLong.c_str());
    EXPECT_EQ(cavity->CalculateSPDR(1, 2, 3, 4, 5, wide, &er, &ei), com::E_INVALIDARG);
    com::SysFreeString(wide);
    EXPECT_EQ(cavity->CalculateSPDR(1, 2, 3, 4, 5, nullptr, &er, &ei), 0);
    const std::vector<std::string> log = ReadLines(Path("cavity.log"));
    // The start line and the two accepted calls; the refused path left no line, and the cavity's
    // Init adds none.
    EXPECT_EQ(log.size(), 3U);
    // The values going in are those the first call brought back, so the refused call in between
    // has not changed er and ei.
    EXPECT_EQ(log.back(), "5 CalculateSPDR 1 2 3 4 5 [] 5.875 6");
}

} // namespace
} // namespace permivo::test

// A recording target: serves the dispatch table of one application document on the session
// bus as the applications do, and writes every call as it arrives to a log, one line a call:
//   <dispId> <method> <argument>...   (numbers as %.9g, texts in brackets)
// Its first line says how it was started: "start" and its arguments.
// Out arguments come back as
//   long:   100 * dispId + position        float: dispId + (position + 1) / 8
//   text:   "text<dispId>"
// (position 0-based among the method's parameters), and every method answers
// RECORDER_RESULT, except the show method, which answers RECORDER_SHOW_RESULT (both 0 unless
// set). The environment chooses the document: RECORDER_CLASS probe | line | cavity,
// RECORDER_LOG the log file, RECORDER_INTERFACE another interface name than the document's.
// Quit ends the program after its answer.

#include "platform/automation/BusServer.h"

#include <QCoreApplication>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

namespace au = velloran::automation;
using au::Type;

// By value: the argument is logged, and Invoke leaves it as it came.
au::Parameter In(const char* name, Type type) {
    return {name, type, false, false};
}
// By reference: what the client's variable held arrives, and a new value goes back.
au::Parameter Ref(const char* name, Type type) {
    return {name, type, true, true};
}

// What tells one application document from another. An id of 0 for show or quit means the document
// has no such method, since the tables number theirs from 1.
struct Document {
    const char* clsid;
    const char* progId;
    int showDispId;
    int quitDispId;
    // Invoke finds a method here by its id, and a parameter's place in its list decides the value
    // sent back, so moving a parameter changes what a client reads.
    std::vector<au::Method> methods;
};

// Show is 27 and Quit 26. An example of the out values: GetMeasurement has id 3, so frequency at
// position 1 comes back as 3.25, eReal as 3.375 and eImag as 3.5.
Document Probe() {
    const Type L = Type::Long, F = Type::Float, D = Type::Double, S = Type::String;
    return {"{7F4CE382-BF50-11D2-9508-9168139D2026}",
            "Vovur.Document",
            27,
            26,
            {{1, "TriggerProbe", {}},
             {2, "CalibrateProbe", {}},
             {3,
              "GetMeasurement",
              {In("index", L), Ref("frequency", F), Ref("eReal", F), Ref("eImag", F)}},
             {4,
              "SetMeasurement",
              {In("start", D), In("stop", D), In("points", L), In("sweepType", L)}},
             {5, "GetNumberPoints", {Ref("count", L)}},
             {6, "GetStartFrequency", {Ref("frequency", F)}},
             {7, "GetStopFrequency", {Ref("frequency", F)}},
             {8,
              "GetS11Data",
              {In("index", L), Ref("frequency", F), Ref("s11Real", F), Ref("s11Imag", F)}},
             {9, "GetTemperature", {Ref("temperature", F)}},
             {10, "SetTemperature", {In("temperature", F)}},
             {11, "GetRefreshStd", {Ref("standard", L)}},
             {12, "SetRefreshStd", {In("standard", L)}},
             {13, "GetProbeType", {Ref("type", L)}},
             {14, "SetProbeType", {In("type", L)}},
             {15, "GetCalType", {Ref("type", L)}},
             {16, "SetCalType", {In("type", L)}},
             {17, "SaveSetupFile", {Ref("path", S)}},
             {18, "OpenSetupFile", {Ref("path", S)}},
             {19, "AutoRefreshOnOff", {Ref("onOff", L)}},
             {20, "AutoRefreshOn", {}},
             {21, "AutoRefreshOff", {}},
             {22, "RefreshCal", {}},
             {23, "CalibrateProbeStd1", {}},
             {24, "CalibrateProbeStd2", {}},
             {25, "CalibrateProbeStd3", {}},
             {26, "Quit", {}},
             {27, "Show", {}},
             {28, "Hide", {}},
             {29, "SetIFBW", {In("bandwidth", F)}},
             {30, "ReadIFBW", {Ref("bandwidth", F)}},
             {31, "SetPower", {In("power", F)}},
             {32, "ReadPower", {Ref("power", F)}},
             {33, "DataToMemory", {In("name", S)}},
             {34, "Mean", {}},
             {35, "StdDev", {}},
             {36, "SaveDataFile", {}}}};
}

// Show is 20 and Quit 8. With its ten parameters GetRotatedSparameters, id 9, runs past the next
// whole number: f comes back as 9.25 and s22i, at position 9, as 9 + 10 / 8 = 10.25. Within the
// one call the values still differ.
Document Line() {
    const Type L = Type::Long, F = Type::Float, D = Type::Double, S = Type::String;
    return {"{7F4CE382-BF50-11D2-9508-9168139D2027}",
            "Dadu.Dadavivu",
            20,
            8,
            {{1, "TriggerMeasurement", {}},
             {2,
              "GetMeasurement",
              {In("num", L), Ref("f", F), Ref("er", F), Ref("ei", F), Ref("ur", F), Ref("ui", F)}},
             {3, "SetMeasurement", {In("start", D), In("stop", D), In("num", L), In("mode", L)}},
             {4,
              "SetSampleHolder",
              {In("length", D), In("distance", D), In("thickness", D), In("unit", L), In("type", L),
               In("fco", D)}},
             {5, "PerformGrlCal", {}},
             {6, "OpenSetupFile", {Ref("file", S)}},
             {7, "SaveSetupFile", {Ref("file", S)}},
             {8, "Quit", {}},
             {9,
              "GetRotatedSparameters",
              {In("num", L), Ref("f", F), Ref("s11r", F), Ref("s11i", F), Ref("s21r", F),
               Ref("s21i", F), Ref("s12r", F), Ref("s12i", F), Ref("s22r", F), Ref("s22i", F)}},
             {10, "SetIFBW", {In("bw", F)}},
             {11, "ReadIFBW", {Ref("bw", F)}},
             {12, "SetPower", {In("power", F)}},
             {13, "ReadPower", {Ref("power", F)}},
             {14, "SetModel", {In("model", L)}},
             {15, "GetModel", {Ref("model", L)}},
             {16, "GetCalForGRL", {}},
             {17, "MeasureGRLplate", {}},
             {18, "MeasureGRLempty", {}},
             {19, "ComputeGRL", {}},
             {20, "Show", {}},
             {21, "Hide", {}},
             {22, "Activate", {In("chanNum", L)}},
             {23, "GetTraceName", {In("traceNum", L), Ref("name", S)}},
             {24,
              "GetMarkerData",
              {In("traceNum", L), In("markerId", L), Ref("frequency", F), Ref("value", F)}},
             {25, "GetLimitTestResult", {In("traceNum", L), Ref("result", L)}}}};
}

// This table has neither Show nor Quit, hence the two zeros: RECORDER_SHOW_RESULT has no effect,
// and no call ends the program. In CalculateSPDR the text among the numbers takes a position too:
// path comes back as text5, er at position 6 as 5.875 and ei as 6.
Document Cavity() {
    const Type L = Type::Long, F = Type::Float, S = Type::String;
    return {"{E54B901F-F600-42E7-8396-656EBDCAFC0B}",
            "Cavity.Document",
            0,
            0,
            {{1, "ShowDialog", {}},
             {2,
              "SetRange",
              {In("StartFreq", F), In("StopFreq", F), In("power", F), In("ifbw", F),
               In("NumPoints", L)}},
             {3, "MeasureFandQ", {Ref("fs", F), Ref("q", F)}},
             {4, "Zoom", {}},
             {5,
              "CalculateSPDR",
              {In("thickness", F), In("fc", F), In("qc", F), In("fs", F), In("qs", F),
               Ref("path", S), Ref("er", F), Ref("ei", F)}},
             {6,
              "CalculateASTM",
              {In("vc", F), In("fc", F), In("qc", F), In("vs", F), In("fs", F), In("qs", F),
               Ref("er", F), Ref("ei", F)}},
             {7, "OpenSetupFile", {Ref("file", S)}}}};
}

// Unset gives 0, and so does text that doesn't begin with a number. The value comes from this
// process's own environment, so a test has to set it before the target starts.
int EnvNumber(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::atoi(v) : 0;
}

class Recorder : public au::Dispatch {
public:
    Recorder(Document document, std::string log)
        : document_(std::move(document)), log_(std::move(log)) {}
    const std::vector<au::Method>& Methods() const override { return document_.methods; }
    // Opens and closes the file for the one line, so it can be read from outside while the target
    // runs on. Appending keeps what an earlier target wrote to the same log.
    void Write(const std::string& line) const {
        if (FILE* f = std::fopen(log_.c_str(), "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
    }
    // Goes over the arguments twice: the first pass puts them down as they arrived, by-reference
    // ones included, and the second replaces the out ones. The return value says that the call was
    // served, while result carries the method's own answer.
    std::int32_t Invoke(int dispId, std::vector<au::Value>& args, std::int32_t& result) override {
        const au::Method* method = au::FindMethod(document_.methods, dispId);
        std::string line = std::to_string(dispId) + " " + method->name;
        char number[64];
        for (std::size_t i = 0; i < args.size(); ++i) {
            const au::Value& a = args[i];
            switch (a.type) {
            case Type::Long:
                std::snprintf(number, sizeof number, " %d", a.l);
                line += number;
                break;
            case Type::Float:
                // Nine digits are enough to tell any two floats apart, and the fixture's Numbers
                // uses the same format, so logged and expected text agree: 0.1F becomes
                // 0.100000001 and 2.4e9 becomes 2.4e+09.
                std::snprintf(number, sizeof number, " %.9g", static_cast<double>(a.f));
                line += number;
                break;
            case Type::Double:
                std::snprintf(number, sizeof number, " %.9g", a.d);
                line += number;
                break;
            case Type::String:
                // The brackets make an empty text visible and mark where one with spaces begins
                // and ends.
                line += " [" + a.s + "]";
                break;
            }
        }
        Write(line);
        for (std::size_t i = 0; i < args.size(); ++i) {
            if (!method->params[i].out) {
                continue;
            }
            au::Value& a = args[i];
            const int position = static_cast<int>(i);
            // Long, float and text are all filled, and the value's type, left alone, tells which
            // one counts. Double is left out because the tables pass it only by value.
            // GetLimitTestResult, id 25, returns its result at position 1 as 2501.
            a.l = 100 * dispId + position;
            // Eighths are exact in binary, so a test can compare without a tolerance: ReadPower,
            // id 13, gives 13.125.
            a.f = static_cast<float>(dispId) + static_cast<float>(position + 1) / 8.0F;
            a.s = "text" + std::to_string(dispId);
        }
        // With a variable of its own, Show can be made to fail while the other methods succeed, or
        // the reverse.
        result = dispId == document_.showDispId ? EnvNumber("RECORDER_SHOW_RESULT")
                                                : EnvNumber("RECORDER_RESULT");
        if (dispId == document_.quitDispId) {
            // A timer of 0 fires only back in the event loop, when Invoke has already returned its
            // result to the server.
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        }
        return au::kOk;
    }
    const Document& document() const { return document_; }

private:
    Document document_;
    std::string log_;
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const char* kind = std::getenv("RECORDER_CLASS");
    const char* log = std::getenv("RECORDER_LOG");
    if (!kind || !log) {
        std::fprintf(stderr, "recorder: RECORDER_CLASS and RECORDER_LOG must be set\n");
        return 2;
    }
    const std::string k = kind;
    // Any kind other than probe and cavity ends up as the line document, a misspelt one included.
    Recorder recorder(k == "probe" ? Probe() : k == "cavity" ? Cavity() : Line(), log);
    std::string start = "start";
    for (int i = 1; i < argc; ++i) {
        start += std::string(" ") + argv[i];
    }
    // Written before the class is registered, so the line is in the log by the time a test sees
    // the class on the bus, and also when registering fails.
    recorder.Write(start);
    const char* other = std::getenv("RECORDER_INTERFACE");
    // Without an override the interface is named by the ProgID. Declared after the recorder it
    // serves, the server is destroyed before it.
    au::BusServer server(recorder, QString::fromLatin1(other ? other : recorder.document().progId));
    if (server.Register(recorder.document().clsid) != au::BusServer::Registration::Registered) {
        std::fprintf(stderr, "recorder: the class %s is served already or there is no bus\n",
                     recorder.document().clsid);
        return 3;
    }
    // Calls from the bus are delivered by this event loop. The timer set in Invoke ends it, and
    // the exit code is then 0.
    return QCoreApplication::exec();
}

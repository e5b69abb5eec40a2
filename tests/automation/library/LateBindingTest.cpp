// A client that knows only names: each class created by its ProgID as a bare IDispatch, its
// methods found by GetIDsOfNames and called through Invoke with positional VARIANTs, against
// the recording targets. What reaches the application and what comes back into the client's
// variables are those of the early-bound calls (ForwardingTest.cpp); arguments Invoke cannot
// use are refused with their position before any call.
//
// The targets answer every method with 40 and fill references by their rule (Recorder.cpp):
// long 100 * dispId + position, float dispId + (position + 1) / 8, text "text<dispId>".

#include "platform/com/ClassRegistry.h"
#include "platform/com/Variant.h"
#include "tests/automation/library/LibraryFixture.h"

#include <functional>

namespace permivo::test {
namespace {

using com::VARIANT;

// Packs C++ values into VARIANTs and sends them by method name through IDispatch to recorder
// processes, then checks the HRESULT, the newest log line and the client's own variables. A call
// looks the name up, reverses the arguments into COM's order and invokes the identifier. Recorders
// must be running before a client calls Init, and Init must come before calls that are meant to
// reach them. The tests cover arguments that cross, arguments that are refused, and calls made
// without an attachment.
VARIANT Long(std::int32_t v) {
    VARIANT x;
    x.vt = com::VT_I4;
    x.lVal = v;
    return x;
}
VARIANT Short(std::int16_t v) {
    VARIANT x;
    x.vt = com::VT_I2;
    x.iVal = v;
    return x;
}
VARIANT Float(float v) {
    VARIANT x;
    x.vt = com::VT_R4;
    x.fltVal = v;
    return x;
}
VARIANT Double(double v) {
    VARIANT x;
    x.vt = com::VT_R8;
    x.dblVal = v;
    return x;
}
// The VARIANT only borrows the string pointer and nothing here frees it, so the caller's string
// must outlive the call.
VARIANT Text(com::BSTR v) {
    VARIANT x;
    x.vt = com::VT_BSTR;
    x.bstrVal = v;
    return x;
}
// Stores the variable's address, so what the callee writes lands directly in the caller's float.
// The variable must stay alive until the call returns.
VARIANT Ref(float* p) {
    VARIANT x;
    x.vt = com::VT_BYREF | com::VT_R4;
    x.pfltVal = p;
    return x;
}
VARIANT Ref(std::int32_t* p) {
    VARIANT x;
    x.vt = com::VT_BYREF | com::VT_I4;
    x.plVal = p;
    return x;
}
// The callee may put another string in the caller's variable, so afterwards the caller has to free
// whatever the variable then holds, not the pointer it passed in.
VARIANT Ref(com::BSTR* p) {
    VARIANT x;
    x.vt = com::VT_BYREF | com::VT_BSTR;
    x.pbstrVal = p;
    return x;
}
// One more level of indirection: the VARIANT pointed to carries its own type and value, and
// results are written into it.
VARIANT Ref(VARIANT* p) {
    VARIANT x;
    x.vt = com::VT_BYREF | com::VT_VARIANT;
    x.pvarVal = p;
    return x;
}

// One object as a late-bound client holds it.
class Client {
public:
    // Resolves the ProgID in the user's store and creates the object in-process; no application is
    // attached until Init is called. The checks are EXPECT because googletest's ASSERT macros
    // return from the function, which a constructor does not allow.
    explicit Client(const char* progId) {
        com::CLSID clsid{};
        EXPECT_EQ(com::clsidFromProgId(reg::Store::user(), progId, clsid), com::S_OK) << progId;
        EXPECT_EQ(com::CoCreateInstance(clsid, nullptr, com::CLSCTX_INPROC_SERVER, IDispatch::iid,
                                        object_.putVoid()),
                  com::S_OK)
            << com::lastCreationError();
    }
    // The identifier starts at -1, so a lookup that writes nothing passes on an invalid identifier
    // and not a stray one.
    std::int32_t Id(const char* name) const {
        std::int32_t id = -1;
        EXPECT_EQ(object_->GetIDsOfNames(com::IID{}, &name, 1, 0, &id), com::S_OK) << name;
        return id;
    }
    // The arguments first to last, as the method declares them.
    HRESULT Call(const char* name, std::vector<VARIANT> args = {},
                 std::uint32_t* argError = nullptr,
                 std::uint16_t flags = com::DISPATCH_METHOD) const {
        return CallId(Id(name), std::move(args), argError, flags);
    }
    // Takes a bare identifier so that tests can also try numbers that no name leads to, such as 0
    // and 38.
    HRESULT CallId(std::int32_t id, std::vector<VARIANT> args, std::uint32_t* argError = nullptr,
                   std::uint16_t flags = com::DISPATCH_METHOD) const {
        // COM expects the last argument first in rgvarg: (7, f, er, ei) travels as ei, er, f, 7.
        // Error positions count in that reversed order too. The vector has to live until Invoke
        // returns, since params only points into it.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        com::DISPPARAMS params;
        params.rgvarg = reversed.data();
        params.cArgs = static_cast<std::uint32_t>(reversed.size());
        return object_->Invoke(id, com::IID{}, 0, flags, &params, nullptr, nullptr, argError);
    }
    // Lends the pointer to tests that build their own DISPPARAMS; object_ keeps the reference, so
    // callers must not release it.
    IDispatch* get() const { return object_.get(); }

private:
    com::ComPtr<IDispatch> object_;
};

// Held as named members so that a table row can choose its object with a pointer to member such as
// &Clients::probe.
struct Clients {
    Client probe{"Permivo.CoaxialProbe"};
    Client line{"Permivo.TransmissionLine"};
    Client cavity{"Permivo.ResonantCavity"};
};

class LibraryLateBinding : public LibraryTest {
protected:
    // 40 differs from both 0 and the 1 of an unattached object, so a call that returns 40 must
    // have handed on the application's own answer.
    void StartAll() {
        const std::vector<std::pair<QString, QString>> answer40{
            {QStringLiteral("RECORDER_RESULT"), QStringLiteral("40")}};
        StartRecorder("probe", kProbeClsid, Path("probe.log"), answer40);
        StartRecorder("line", kLineClsid, Path("line.log"), answer40);
        StartRecorder("cavity", kCavityClsid, Path("cavity.log"), answer40);
    }
    std::string Last(const char* log) const {
        const std::vector<std::string> lines = ReadLines(Path(log));
        // An empty log gives an empty string, because back() on an empty vector is undefined.
        return lines.empty() ? std::string() : lines.back();
    }
};

TEST_F(LibraryLateBinding, EveryKindOfArgumentCrossesAsInAnEarlyBoundCall) {
    StartAll();
    Clients c;
    ASSERT_EQ(c.probe.Call("Init"), 0);
    ASSERT_EQ(c.line.Call("Init"), 0);
    ASSERT_EQ(c.cavity.Call("Init"), 0);
    EXPECT_EQ(ReadLines(Path("probe.log")), (std::vector<std::string>{"start", "27 Show"}));

    struct Row {
        const char* what;
        // The second parameter receives the text of whatever came back into the client's
        // variables; rows that expect nothing back leave it empty.
        std::function<HRESULT(Clients&, std::string&)> call;
        const char* log;
        const char* arrives;
        const char* back;
        // The recorder answers 40, yet only the CalibrateProbe row expects it: the other methods
        // listed here return 0 once the call has gone through.
        HRESULT result;
    };
    const Row rows[] = {
        {"the application's result",
         [](Clients& c, std::string&) { return c.probe.Call("CalibrateProbe"); }, "probe.log",
         "2 CalibrateProbe", "", 40},
        {"values in their order",
         [](Clients& c, std::string&) {
             // Mixed types with distinct values, so that two swapped arguments would show in the
             // logged line.
             return c.probe.Call("SetMeasurement",
                                 {Double(1e6), Double(3e9), Long(201), Long(LOG_SWEEP)});
         },
         "probe.log", "4 SetMeasurement 1000000 3e+09 201 1", "", 0},
        {"a double for a float",
         [](Clients& c, std::string&) { return c.probe.Call("SetTemperature", {Double(21.5)}); },
         "probe.log", "10 SetTemperature 21.5", "", 0},
        {"a short for a long",
         [](Clients& c, std::string&) {
             return c.probe.Call("SetRefreshStd", {Short(VEXA_REFRESH)});
         },
         "probe.log", "12 SetRefreshStd 3", "", 0},
        {"references",
         [](Clients& c, std::string& b) {
             // Distinct starting values show in the log that references carry their input across
             // as well. Positions count from 0 with the long first, so f at position 1 comes back
             // as 3 + 2/8 = 3.25.
             float f = 1.5F, er = 2.5F, ei = 3.5F;
             HRESULT hr = c.probe.Call("GetMeasurement", {Long(7), Ref(&f), Ref(&er), Ref(&ei)});
             b = Numbers({f, er, ei});
             return hr;
         },
         "probe.log", "3 GetMeasurement 7 1.5 2.5 3.5", "3.25 3.375 3.5", 0},
        {"an int copied",
         [](Clients& c, std::string& b) {
             // The constant is logged as 1, and the reply for position 0 of identifier 13 is 100 *
             // 13 + 0 = 1300.
             std::int32_t p = HIGH_TEMP_PROBE;
             HRESULT hr = c.probe.Call("GetProbeType", {Ref(&p)});
             b = Numbers({double(p)});
             return hr;
         },
         "probe.log", "13 GetProbeType 1", "1300", 0},
        {"a reference through a variant",
         [](Clients& c, std::string& b) {
             // The float lives inside bw, so the reply 30 + 1/8 = 30.125 has to appear in
             // bw.fltVal.
             VARIANT bw = Float(500.0F);
             HRESULT hr = c.probe.Call("ReadIFBW", {Ref(&bw)});
             b = Numbers({bw.fltVal});
             return hr;
         },
         "probe.log", "30 ReadIFBW 500", "30.125", 0},
        {"a text by reference",
         [](Clients& c, std::string& b) {
             // Passed as a plain string without the address of f, so f cannot be given a
             // replacement and still reads /tmp/a.prb after the call.
             com::BStr f("/tmp/a.prb");
             HRESULT hr = c.probe.Call("SaveSetupFile", {Text(f.get())});
             b = f.ansi();
             return hr;
         },
         "probe.log", "17 SaveSetupFile [/tmp/a.prb]", "/tmp/a.prb", 0},
        {"a text by value",
         [](Clients& c, std::string&) {
             com::BStr n("Mem A");
             return c.probe.Call("DataToMemory", {Text(n.get())});
         },
         "probe.log", "33 DataToMemory [Mem A]", "", 0},
        {"a text the application replaces",
         [](Clients& c, std::string& b) {
             // Allocated with SysAllocString because the callee swaps it for a string of its own,
             // "text23"; the single SysFreeString below frees whichever string name ends up
             // holding.
             com::BSTR name = com::SysAllocString(u"old");
             HRESULT hr = c.line.Call("GetTraceName", {Long(1), Ref(&name)});
             b = com::ansiFromBstr(name);
             com::SysFreeString(name);
             return hr;
         },
         "line.log", "23 GetTraceName 1 [old]", "text23", 0},
        {"the same identifier in another class",
         [](Clients& c, std::string&) { return c.line.Call("SetIFBW", {Float(300.0F)}); },
         "line.log", "10 SetIFBW 300", "", 0},
        {"the narrow path",
         [](Clients& c, std::string& b) {
             // The references are at positions 6 and 7, so identifier 5 returns 5 + 7/8 = 5.875
             // and 5 + 8/8 = 6.
             float er = 0, ei = 0;
             com::BStr p("/tmp/r.txt");
             HRESULT hr =
                 c.cavity.Call("CalculateSPDR", {Float(0.5F), Float(2), Float(3), Float(4),
                                                 Float(5), Text(p.get()), Ref(&er), Ref(&ei)});
             b = Numbers({er, ei});
             return hr;
         },
         "cavity.log", "5 CalculateSPDR 0.5 2 3 4 5 [/tmp/r.txt] 0 0", "5.875 6", 0},
    };
    // The rows share the same attached clients and growing logs, so each row checks only the
    // newest line, and it must do so before the next call.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        std::string back;
        EXPECT_EQ(row.call(c, back), row.result);
        EXPECT_EQ(Last(row.log), row.arrives);
        EXPECT_EQ(back, row.back);
    }
}

TEST_F(LibraryLateBinding, ArgumentsItCannotUseAreRefusedWithTheirPositionBeforeAnyCall) {
    StartAll();
    Clients c;
    ASSERT_EQ(c.probe.Call("Init"), 0);
    ASSERT_EQ(c.line.Call("Init"), 0);
    float f = 0;
    com::BStr text("x");
    // Not a possible index for these short argument lists, so finding it unchanged means Invoke
    // reported no position.
    constexpr std::uint32_t kNone = 99;
    const struct {
        const char* what;
        // Names the member and not an object, which lets the table be constant and be applied to c
        // in the loop.
        Client Clients::*object;
        const char* method;
        std::vector<VARIANT> args;
        HRESULT result;
        // In the row with a value for a reference, the wrong argument is third of four, so its
        // index counted from the end is 1. A wrong count has no single culprit and leaves kNone;
        // so does the null long reference, which has the right type and gets E_POINTER.
        std::uint32_t argError; // index in rgvarg (last argument 0)
    } rows[] = {
        {"one argument short",
         &Clients::probe,
         "GetMeasurement",
         {Long(0), Ref(&f), Ref(&f)},
         com::DISP_E_BADPARAMCOUNT,
         kNone},
        {"one too many", &Clients::probe, "Mean", {Long(0)}, com::DISP_E_BADPARAMCOUNT, kNone},
        {"a value for a reference",
         &Clients::probe,
         "GetMeasurement",
         {Long(0), Ref(&f), Float(1), Ref(&f)},
         com::DISP_E_TYPEMISMATCH,
         1},
        {"a text for a long",
         &Clients::line,
         "SetModel",
         {Text(text.get())},
         com::DISP_E_TYPEMISMATCH,
         0},
        {"a fraction for a long",
         &Clients::line,
         "Activate",
         {Double(2.5)},
         com::DISP_E_TYPEMISMATCH,
         0},
        {"a long for a text",
         &Clients::probe,
         "OpenSetupFile",
         {Long(1)},
         com::DISP_E_TYPEMISMATCH,
         0},
        {"a double no float holds",
         &Clients::line,
         "SetPower",
         {Double(1e300)},
         com::DISP_E_OVERFLOW,
         0},
        {"a null variant reference",
         &Clients::probe,
         "SetTemperature",
         {Ref(static_cast<VARIANT*>(nullptr))},
         com::DISP_E_TYPEMISMATCH,
         0},
        {"a null reference",
         &Clients::probe,
         "GetNumberPoints",
         {Ref(static_cast<std::int32_t*>(nullptr))},
         com::E_POINTER,
         kNone},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        // Reset for every row, so that a position reported for one row cannot pass for the next.
        std::uint32_t argError = kNone;
        EXPECT_EQ((c.*row.object).Call(row.method, row.args, &argError), row.result);
        EXPECT_EQ(argError, row.argError);
    }
    // Named arguments, a property get, an identifier the class has not, no parameters at all.
    const char* name = "Mean";
    std::int32_t mean = -1;
    ASSERT_EQ(c.probe.get()->GetIDsOfNames(com::IID{}, &name, 1, 0, &mean), com::S_OK);
    std::int32_t named = 0;
    // One named argument and no positional ones, for a method that takes none: the refusal must be
    // about the name, not the count.
    com::DISPPARAMS withNames;
    withNames.rgdispidNamedArgs = &named;
    withNames.cNamedArgs = 1;
    EXPECT_EQ(c.probe.get()->Invoke(mean, com::IID{}, 0, com::DISPATCH_METHOD, &withNames, nullptr,
                                    nullptr, nullptr),
              com::DISP_E_NONAMEDARGS);
    EXPECT_EQ(c.probe.Call("Mean", {}, nullptr, com::DISPATCH_PROPERTYGET),
              com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(c.probe.CallId(0, {}), com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(c.probe.CallId(38, {}), com::DISP_E_MEMBERNOTFOUND);
    EXPECT_EQ(c.probe.get()->Invoke(mean, com::IID{}, 0, com::DISPATCH_METHOD, nullptr, nullptr,
                                    nullptr, nullptr),
              com::E_POINTER);
    // Nothing has been logged since Init, which shows that the refusals above happened before
    // anything was sent to the applications.
    EXPECT_EQ(ReadLines(Path("probe.log")), (std::vector<std::string>{"start", "27 Show"}));
    EXPECT_EQ(ReadLines(Path("line.log")), (std::vector<std::string>{"start", "20 Show"}));

    // A method and a property get at once (as some clients ask) is a method call; its result
    // variant is left empty: the HRESULT is the answer.
    VARIANT result = Long(7);
    com::DISPPARAMS none;
    EXPECT_EQ(c.probe.get()->Invoke(mean, com::IID{}, 0,
                                    com::DISPATCH_METHOD | com::DISPATCH_PROPERTYGET, &none,
                                    &result, nullptr, nullptr),
              0);
    EXPECT_EQ(result.vt, com::VT_EMPTY);
    EXPECT_EQ(Last("probe.log"), "34 Mean");
}

TEST_F(LibraryLateBinding, WithoutAnApplicationTheLateBoundCallsAnswerAsTheEarlyBoundOnes) {
    // The recorders do run, but no client has called Init: the result 1 depends on the object's
    // attachment, not on whether an application exists.
    StartAll();
    Clients c;
    float f = 0;
    EXPECT_EQ(c.probe.Call("TriggerProbe"), 1);
    EXPECT_EQ(c.line.Call("GetMarkerData", {Long(1), Long(0), Ref(&f), Ref(&f)}), 1);
    EXPECT_EQ(c.cavity.Call("Zoom"), 1);
    // Hide returns 0 where the calls above return 1: it changes the object's own flag and needs no
    // application.
    EXPECT_EQ(c.probe.Call("Hide"), 0);
    // Hide cleared the show flag: Init attaches without showing.
    EXPECT_EQ(c.probe.Call("Init"), 0);
    // A lone "start" also shows that the earlier TriggerProbe was dropped and not kept back for
    // sending after Init.
    EXPECT_EQ(ReadLines(Path("probe.log")), std::vector<std::string>{"start"});
}

} // namespace
} // namespace permivo::test

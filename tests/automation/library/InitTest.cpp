// Init: attaching to a running document (no wait, shown or not), starting the application when
// none runs, a second Init dropping the first attachment, a ProgID nobody registered, a
// program that never answers, the stored settling time, a document of another interface, and
// an application that has gone since.

#include "automation/library/AttachParameters.h"
#include "tests/automation/library/LibraryFixture.h"

namespace permivo::test {
namespace {

using Clock = std::chrono::steady_clock;

// Runs Init on three automation classes against recorder processes that log the calls they
// receive, then compares Init's result, the time it took and the whole log. A test either starts a
// recorder first, so that Init attaches, or only registers a program, so that Init has to launch
// it. Follow-up calls on the same object show whether an attachment exists: without one they
// return 1 and no recorder logs them. Times come from a steady clock and are cut down to whole
// milliseconds, so a lower bound is not met by rounding up.
long long MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

using LibraryInit = LibraryTest;

TEST_F(LibraryInit, ARunningApplicationIsAttachedAtOnceAndShown) {
    // The recorder has to serve the class before Init runs; otherwise Init would take the path
    // that launches a program and waits.
    StartRecorder("line", kLineClsid, Path("line.log"));
    auto line = Create<ITransmissionLine>(CLSID_TransmissionLine);
    // The clock starts after the object is created, so only Init is timed. The limit of 2000 ms is
    // this class's own settling time.
    const auto start = Clock::now();
    EXPECT_EQ(line->Init(), 0);
    EXPECT_LT(MillisecondsSince(start), 2000) << "no settling wait for a running application";
    EXPECT_EQ(ReadLines(Path("line.log")), (std::vector<std::string>{"start", "20 Show"}));
}

TEST_F(LibraryInit, HideBeforeInitAttachesWithoutShowing) {
    StartRecorder("probe", kProbeClsid, Path("probe.log"));
    auto probe = Create<ICoaxialProbe>(CLSID_CoaxialProbe);
    EXPECT_EQ(probe->Hide(), 0);
    EXPECT_EQ(probe->Init(), 0);
    // The null pointer is refused before anything is sent: the log below goes from start straight
    // to Mean.
    EXPECT_EQ(probe->GetTemperature(nullptr), com::E_POINTER);
    EXPECT_EQ(probe->Mean(), 0);
    EXPECT_EQ(ReadLines(Path("probe.log")), (std::vector<std::string>{"start", "34 Mean"}));
    // Nothing sets the flag back: a second Init does not show either.
    EXPECT_EQ(probe->Init(), 0);
    EXPECT_EQ(ReadLines(Path("probe.log")).back(), "34 Mean");
}

TEST_F(LibraryInit, TheCavityIsNeverShownByInit) {
    StartRecorder("cavity", kCavityClsid, Path("cavity.log"));
    auto cavity = Create<IResonantCavity>(CLSID_ResonantCavity);
    EXPECT_EQ(cavity->Init(), 0);
    // Zoom succeeds only on an attached object, so its log line directly after start shows that
    // Init attached and called nothing else.
    EXPECT_EQ(cavity->Zoom(), 0);
    EXPECT_EQ(ReadLines(Path("cavity.log")), (std::vector<std::string>{"start", "4 Zoom"}));
}

TEST_F(LibraryInit, AShowThatFailsIsInitsResultButTheApplicationIsAttached) {
    StartRecorder("probe", kProbeClsid, Path("probe.log"),
                  {{QStringLiteral("RECORDER_SHOW_RESULT"), QStringLiteral("1")}});
    auto probe = Create<ICoaxialProbe>(CLSID_CoaxialProbe);
    EXPECT_EQ(probe->Init(), 1);
    // 1 is also what a call returns without an attachment, so Init's result alone would be
    // ambiguous. RefreshCal returning 0 and reaching the log settles that the object is attached.
    EXPECT_EQ(probe->RefreshCal(), 0);
    EXPECT_EQ(ReadLines(Path("probe.log")),
              (std::vector<std::string>{"start", "27 Show", "22 RefreshCal"}));
}

// Started hidden, attached as soon as its document answers: within the settling time.
TEST_F(LibraryInit, AnApplicationThatDoesNotRunIsStartedAndAttached) {
    const struct {
        const char* kind;
        const char* clsid;
        const char* progId;
        com::CLSID coclass;
        const char* shown; // what Init calls after attaching
    } cases[] = {
        {"probe", kProbeClsid, "Vovur.Document", CLSID_CoaxialProbe, "27 Show"},
        {"line", kLineClsid, "Dadu.Dadavivu", CLSID_TransmissionLine, "20 Show"},
        {"cavity", kCavityClsid, "Cavity.Document", CLSID_ResonantCavity, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        RegisterRecorder(c.clsid, c.progId);
        const std::string log = Path(std::string(c.kind) + ".log");
        // Init launches this process, not the test, so the recorder's log path has to be arranged
        // before Init is called.
        RecordStartedAs(c.kind, log);
        // The class differs per case, so the object is held as IDispatch, and the interface it
        // answers to below selects the typed Init.
        com::ComPtr<IDispatch> object = Create<IDispatch>(c.coclass);
        ASSERT_TRUE(object);
        // If the class were already served, Init would attach to that server and the launch would
        // go untested.
        ASSERT_FALSE(velloran::automation::IsClassRunning(c.clsid));
        // A failure value to begin with: an object offering none of the three interfaces then
        // fails the check on hr.
        HRESULT hr = E_FAIL;
        if (auto p = object.as<ICoaxialProbe>()) {
            hr = p->Init();
        } else if (auto l = object.as<ITransmissionLine>()) {
            hr = l->Init();
        } else if (auto r = object.as<IResonantCavity>()) {
            hr = r->Init();
        }
        EXPECT_EQ(hr, 0);
        EXPECT_GT(NoteStarted(c.clsid), 0) << "the started application serves the class";
        // The recorder logs its arguments: plain "start" when the fixture runs it, "start
        // -Embedding" when it is launched as a COM server.
        std::vector<std::string> expected{"start -Embedding"};
        if (c.shown) {
            expected.push_back(c.shown);
        }
        EXPECT_EQ(ReadLines(log), expected);
    }
}

TEST_F(LibraryInit, ASecondInitDropsTheFirstAttachment) {
    QProcess& first = StartRecorder("line", kLineClsid, Path("first.log"));
    auto line = Create<ITransmissionLine>(CLSID_TransmissionLine);
    ASSERT_EQ(line->Init(), 0);
    first.kill();
    first.waitForFinished(10000);
    // The killed server's class must have stopped being served before the replacement starts, so
    // that the second Init can only find the new process.
    ASSERT_TRUE(WaitForNoServer(kLineClsid));
    StartRecorder("line", kLineClsid, Path("second.log"));
    ASSERT_EQ(line->Init(), 0);
    // The argument 3 must turn up in the second log alone; the first log has to stay as the first
    // Init left it.
    EXPECT_EQ(line->Activate(3), 0);
    EXPECT_EQ(ReadLines(Path("first.log")), (std::vector<std::string>{"start", "20 Show"}));
    EXPECT_EQ(ReadLines(Path("second.log")),
              (std::vector<std::string>{"start", "20 Show", "22 Activate 3"}));
    // A third Init that attaches nothing leaves no attachment behind.
    recorders_.back()->kill();
    recorders_.back()->waitForFinished(10000);
    ASSERT_TRUE(WaitForNoServer(kLineClsid));
    StartRecorder("line", kLineClsid, Path("third.log"),
                  {{QStringLiteral("RECORDER_INTERFACE"), QStringLiteral("Other.Document")}});
    // The third recorder runs but offers another interface, so Init fails, and Activate then
    // returns 1 as on an object never attached. The log holding only "start" shows that neither
    // Show nor Activate got through.
    EXPECT_EQ(line->Init(), com::E_NOINTERFACE);
    EXPECT_EQ(line->Activate(4), 1);
    EXPECT_EQ(ReadLines(Path("third.log")), std::vector<std::string>{"start"});
}

// The creation's failure, after the settling wait (3600 ms for the probe, 2000 ms otherwise).
TEST_F(LibraryInit, AProgIdThatIsNotRegisteredFailsAfterTheWait) {
    auto probe = Create<ICoaxialProbe>(CLSID_CoaxialProbe);
    auto line = Create<ITransmissionLine>(CLSID_TransmissionLine);
    auto start = Clock::now();
    EXPECT_EQ(probe->Init(), com::REGDB_E_CLASSNOTREG);
    EXPECT_GE(MillisecondsSince(start), 3600);
    // The clock is restarted so that the probe's wait of 3600 ms does not count towards the line's
    // 2000 ms.
    start = Clock::now();
    EXPECT_EQ(line->Init(), com::REGDB_E_CLASSNOTREG);
    EXPECT_GE(MillisecondsSince(start), 2000);
    EXPECT_EQ(line->TriggerMeasurement(), 1);
    EXPECT_EQ(probe->TriggerProbe(), 1);
}

TEST_F(LibraryInit, AStartWhoseApplicationNeverAnswersFails) {
    const struct {
        const char* what;
        std::string program;
    } cases[] = {
        {"ends without serving", "/bin/true"},
        {"cannot be run", "/nonexistent/vudo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each pass registers the same class and ProgID with a different program, so the cases
        // differ only in how the launch fails.
        RegisterProgram(kLineClsid, "Dadu.Dadavivu", c.program);
        auto line = Create<ITransmissionLine>(CLSID_TransmissionLine);
        const auto start = Clock::now();
        EXPECT_EQ(line->Init(), velloran::automation::CO_E_SERVER_EXEC_FAILURE);
        // The full settling time passes even for a program that cannot be run: Init does not cut
        // the wait short on a failed launch.
        EXPECT_GE(MillisecondsSince(start), 2000);
        EXPECT_EQ(line->Show(), 1);
    }
}

// A stored SettlingTime lengthens the wait for a started program, never shortens it, and is
// held to two minutes; nothing started (an unregistered ProgID) waits the class's own time.
TEST_F(LibraryInit, TheStoredSettlingTimeRaisesTheBoundOfAStart) {
    const struct {
        const char* what;
        // Signed and 64 bits wide, so that -1 can mean "none" while every 32-bit registry value
        // remains possible.
        std::int64_t stored; // -1: none
        long long least;     // ms
    } cases[] = {
        {"none stored", -1, 2000},
        {"shorter than the class's", 500, 2000},
        {"longer", 3200, 3200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous pass stored; without it the first case's "none" and the later
        // values would depend on order.
        Store().removeKey(std::string(kAutomationKey));
        if (c.stored >= 0) {
            ASSERT_EQ(Store().createKey(std::string(kAutomationKey)), reg::Status::Ok);
            ASSERT_EQ(Store().setDword(std::string(kAutomationKey), std::string(kSettlingTimeValue),
                                       static_cast<std::uint32_t>(c.stored)),
                      reg::Status::Ok);
        }
        // This program exits without serving the class, so Init waits out its whole bound and the
        // elapsed time reveals it.
        RegisterProgram(kLineClsid, "Dadu.Dadavivu", "/bin/true");
        auto line = Create<ITransmissionLine>(CLSID_TransmissionLine);
        const auto start = Clock::now();
        EXPECT_EQ(line->Init(), velloran::automation::CO_E_SERVER_EXEC_FAILURE);
        const long long waited = MillisecondsSince(start);
        EXPECT_GE(waited, c.least);
        EXPECT_LT(waited, c.least + 10000) << "the bound, not the longest wait";
    }
    // The key still exists from the last case above, which is why only the value is written here.
    ASSERT_EQ(Store().setDword(std::string(kAutomationKey), std::string(kSettlingTimeValue), 60000),
              reg::Status::Ok);
    // With the ProgID gone there is nothing to launch. The stored 60000 ms must then be ignored:
    // the wait lies between 2000 and 30000 ms.
    Store().removeKey(std::string("Software\\Classes\\Dadu.Dadavivu"));
    auto line = Create<ITransmissionLine>(CLSID_TransmissionLine);
    const auto start = Clock::now();
    EXPECT_EQ(line->Init(), com::REGDB_E_CLASSNOTREG);
    EXPECT_GE(MillisecondsSince(start), 2000);
    EXPECT_LT(MillisecondsSince(start), 30000);

    // Checks the rule directly, without real waits: the larger of the two times, capped at 120000.
    // So 3600 with 2500 stored gives 3600, and 2000 with 120001 gives 120000. 0xFFFFFFFF has to
    // give the cap too; read as a signed number it would be -1 and lose to the class's time.
    const struct {
        int classMs;
        std::uint32_t stored;
        int bound;
    } bounds[] = {{2000, 0, 2000},        {3600, 2500, 3600},     {2000, 45000, 45000},
                  {3600, 120000, 120000}, {2000, 120001, 120000}, {3600, 0xFFFFFFFFu, 120000}};
    for (const auto& b : bounds) {
        EXPECT_EQ(SettlingBound(b.classMs, b.stored), b.bound) << b.classMs << " " << b.stored;
    }
}

TEST_F(LibraryInit, AnApplicationThatHasGoneFailsTheCall) {
    QProcess& target = StartRecorder("cavity", kCavityClsid, Path("cavity.log"));
    auto cavity = Create<IResonantCavity>(CLSID_ResonantCavity);
    ASSERT_EQ(cavity->Init(), 0);
    // The object keeps its attachment while the process behind it dies, so the next call fails
    // with the disconnected code and not with the 1 of an unattached object.
    target.kill();
    target.waitForFinished(10000);
    float fs = 0, q = 0;
    const HRESULT hr = cavity->MeasureFandQ(&fs, &q);
    EXPECT_EQ(hr, velloran::automation::kDisconnected);
    EXPECT_EQ(fs, 0.0F);
}

} // namespace
} // namespace permivo::test

#include "instruments/osselmod/Osselmod.h"

#include "instruments/mnemonic/MnemonicNumber.h"
#include "model/data/Data.h"

#include <cstring>
#include <utility>

namespace {
constexpr const char* kExternalTriggerPrompt = "Waiting for an external trigger...";
} // namespace

COsselmod::COsselmod(velloran::clock::Clock& clock) : CMnemonicDriver(clock, OsselmodCommands()) {}

bool COsselmod::IdIs(const char* model) const {
    std::string id = GetIdentification();
    while (!id.empty() && (id.back() == '\n' || id.back() == '\r'))
        id.pop_back();
    return id == model;
}

void COsselmod::OnModelRecognised() {
    m_testSet.clear();
    if (Write("TESS?;") == 0)
        Read(m_testSet, 100);
}

int COsselmod::ErrorCheck() {
    if (IdHas("Q0")) {
        std::uint16_t status = 0;
        if (int e = m_session.ReadStatusByte(&status))
            return e;
        if (status == 0)
            return 0;
    }
    return DrainErrors("ENTO;OUTPERRO;", false);
}

int COsselmod::Preset() {
    // A preset ends the running average; the Dalqmod model's preset turns one on.
    if (int e = WriteAveraging(1, "OPC?;PRES;"))
        return e;
    Pause(3000);
    const bool dalqmod = IdHas("Dalqmod");
    const struct {
        bool when;
        const char* command;
        int averages; // the running average the command sets; 0 when it sets none
    } steps[] = {
        {IdHas("Q327") && !IdHas("Q327A"), "FREQRANG6GHZ;", 0},
        {IdHas("QV4"), "SAMCOFF;", 0},
        {IdHas("Q327"), "SWET0;", 0},
        {IdHas("Q350"), "DEVTEE;", 0},
        {true, dalqmod ? "AVERON256;" : "IFBW3000;", dalqmod ? 256 : 0},
        {true, dalqmod ? "S11;LINP;" : "S11;POLA;", 0},
    };
    for (const auto& step : steps)
        if (step.when)
            if (int e = step.averages > 0 ? WriteAveraging(step.averages, step.command)
                                          : Write(step.command))
                return e;
    return 0;
}

int COsselmod::ActivateList() {
    if (int e = Write("LISFREQ;"))
        return e;
    Pause(100);
    if (int e = Write("OPC?;NOOP;"))
        return e;
    if (int e = Write("MENUCAL;"))
        return e;
    return Write("MENUOFF;");
}

int COsselmod::Setup_inst(double* list, int n, int mode) {
    Pause(1000);
    if (Write("NOOP;") || Hold() || CorrectionOff() || Write("LINFREQ;") || Hold() ||
        Write("MENUON;") || Write("EDITLIST;"))
        return 1;
    const bool deleteEach = IdIs("Q327A") || IdHas("R604");
    for (int i = 0; i < (deleteEach ? 30 : 1); ++i)
        if (Write(deleteEach ? "SDEL;WAIT;" : "CLEL;WAIT;"))
            return 1;
    m_mode = mode;
    if (list && n > 0) {
        const std::vector<MnemonicSegment> ten =
            (mode & 1) ? TenMnemonicSegments(list, n) : std::vector<MnemonicSegment>{};
        if (ten.empty()) {
            // One segment; also for a logarithmic sweep of ten points or fewer, which cannot
            // be cut into ten segments.
            if (Write("EDITLIST;SADD;SEDI1;") || Write(StartCommand(list[0])) ||
                Write(StopCommand(list[n - 1])) || Write(PointsCommand(n)) || Write("SDON;") ||
                Write("EDITDONE;WAIT;"))
                return 1;
        } else if (WriteTenSegments(ten) || Write("EDITDONE;WAIT;")) {
            return 1;
        }
        if (ActivateList())
            return 1;
    }
    if (DualChannel()) {
        if (Write("DUACON;") || Write("CHAN2;S21;POLA;CHAN1;"))
            return 1;
    } else if (Write("DUACOFF;") || Write("CHAN1;S11;POLA;")) {
        return 1;
    }
    if (TriggerSweep() || Write("CONT;"))
        return 1;
    Pause(250);
    return 0;
}

int COsselmod::ReadData(CData* data) {
    if (int e = Write("WAIT;FORM3;OUTPFORM;"))
        return e;
    const int read = ReadBlock(data);
    const int after = Write("WAIT;NOOP;");
    return read ? read : after;
}

int COsselmod::MeasStd(CData* s11) {
    if (DualChannel())
        if (int e = Write("CHAN1;"))
            return e;
    if (int e = TriggerSweep())
        return e;
    if (int e = Write("DISPDATA;"))
        return e;
    if (int e = Write("POLA;"))
        return e;
    return ReadData(s11);
}

int COsselmod::RetMeas(CData* s11) {
    if (int e = Write("POLA;"))
        return e;
    return ReadData(s11);
}

int COsselmod::TriggerSweep() {
    return Paced(SweepCommand("OPC?;"), 20);
}

int COsselmod::ReadFrequency(const char* query, const char* dalqmodQuery, double* value) {
    if (int e = Write(IdHas("Dalqmod") ? dalqmodQuery : query))
        return e;
    Pause(100);
    double v = 0;
    const int status = ReadDouble(&v, 29, FrequencyLimits());
    if (status == 0 && value)
        *value = v;
    return status;
}

int COsselmod::ReadStartFrequency(double* Start) {
    return ReadFrequency("STAR?;", "WAIT;STAR;OUTPACTI;", Start);
}

int COsselmod::ReadStopFrequency(double* Stop) {
    return ReadFrequency("STOP?;", "WAIT;STOP;OUTPACTI;", Stop);
}

int COsselmod::ReadNumPoints(int* Points) {
    Pause(20);
    if (int e = Write("ENTO;POIN?;"))
        return e;
    Pause(100);
    double v = 0;
    const int status = ReadDouble(&v, 29, &kAnyPointCount);
    if (status == 0 && Points)
        *Points = static_cast<int>(v);
    return status;
}

int COsselmod::DownloadCal(CData* dir, CData* sm, CData* resp) {
    const int n = dir ? dir->GetSize() : 0;
    CData* arrays[3] = {dir, sm, resp};
    if (!SizesMatch(arrays, 3, n))
        return 1; // a shorter array would be read past its end
    if (int e = Hold())
        return e;
    if (int e = Write("CALIS111;"))
        return e;
    for (int k = 0; k < 3; ++k)
        if (int e = DownloadCoefficient(k + 1, *arrays[k], n))
            return e;
    if (int e = Write("WAIT;SAVC;"))
        return e;
    if (IdHas("Dalqmod"))
        if (int e = Write("WAIT;CALS8;WAIT;ENTO;"))
            return e;
    return ErrorCheck();
}

int COsselmod::CalibrationType(const char* query) {
    if (Write(query) != 0)
        return 3;
    std::string reply;
    if (Read(reply, 24) != 0)
        return 3;
    if (ErrorCheck() != 0)
        return 3;
    return reply.find('1') != std::string::npos ? 1 : 0;
}

int COsselmod::TwoPortOn() {
    int on = CalibrationType("CALIFUL2?;");
    if (on != 0)
        return on == 1 ? 0 : 3;
    if (IdHas("ET,") || IdHas("ES")) {
        on = CalibrationType("CALIERC?;");
        if (on != 0)
            return on == 1 ? 0 : 3;
    }
    if (IdHas("Q316") || IdHas("Q327A") || IdHas("Q327B") || IdHas("Q327C"))
        return 1;
    on = CalibrationType("CALITRL2?;");
    return on == 1 ? 0 : on == 3 ? 3 : 1;
}

int COsselmod::OnePortOn() {
    const int two = TwoPortOn();
    if (two != 1)
        return two;
    const int on = CalibrationType("CALIS111?;");
    return on == 1 ? 0 : on == 3 ? 3 : 1;
}

int COsselmod::FwdTwoPortOn() {
    const int two = TwoPortOn();
    if (two != 1)
        return two;
    SetS11();
    if (int e = OnePortOn())
        return e;
    SetS21();
    for (const char* query : {"CALIRESP?;", "CALIRAI?;", "CALIERC?;"}) {
        const int on = CalibrationType(query);
        if (on == 1)
            return 0;
        if (on == 3)
            return 3;
    }
    return 1;
}

int COsselmod::GetLearnString(char* Ls) {
    Hold();
    if (int e = ReadLearnString())
        return e;
    // The analyzer forgets its state when it sends it: give it straight back.
    SendLearnString(100);
    CopyLearnStringOut(Ls);
    return 0;
}

int COsselmod::SetLearnString(char* Ls) {
    CopyLearnStringIn(Ls);
    SendLearnString(100);
    return 0;
}

int COsselmod::IsRT() {
    const std::string id = GetIdentification();
    const auto comma = id.find(',');
    const std::string rest = comma == std::string::npos ? std::string() : id.substr(comma + 1);
    return rest.find("ET") == std::string::npos && m_testSet.find('1') != std::string::npos ? 1 : 0;
}

int COsselmod::DataToMemory() {
    if (!DualChannel())
        Write("OPC?;DATI;");
    return 0;
}

int COsselmod::DataDivMemory() {
    if (DualChannel())
        return 0;
    if (int e = Write("DIVI;"))
        return e;
    if (IdHas("Dalqmod"))
        return Write("DISPMATH;");
    return 0;
}

int COsselmod::DisplayData() {
    return Write("DISPDATA;");
}

int COsselmod::ExternalTrigger() {
    m_promptText = kExternalTriggerPrompt;
    LabelOk();
    if (int e = Write("CLES;ESE 64;ESNB 1;OPC?;EXTTON;"))
        return e;
    return Write("SING;");
}

int COsselmod::CheckExternal() {
    std::uint16_t status = 0;
    if (int e = m_session.ReadStatusByte(&status))
        return e;
    int result = 1;
    if (status & 0x20) { // the operator abandoned the trigger on the analyzer
        m_session.DeviceClear();
        Write("OPC?;EXTTOFF;");
        Write("CLES;CONT;");
        result = 2;
    } else if (status & 0x04) {
        result = 0;
    } else {
        return 1;
    }
    m_session.DeviceClear();
    ClearLabels();
    return result;
}

int COsselmod::SweepMode(char* Mode) {
    const auto flag = [&](const char* query, int* on) {
        if (int e = Write(query))
            return e;
        std::string reply;
        if (int e = Read(reply, 29))
            return e;
        *on = MnemonicLeadingInteger(reply.c_str()).value_or(0);
        return 0;
    };
    const auto put = [&](const char* name) {
        if (Mode)
            std::strcpy(Mode, name);
    };
    int on = 0;
    if (int e = flag("LINFREQ?;", &on))
        return e;
    if (on) {
        put("LinMode");
        return 0;
    }
    if (int e = flag("LOGFREQ?;", &on))
        return e;
    if (on) {
        put("InstLogMode");
        return 0;
    }
    if (int e = flag("LISFREQ?;", &on))
        return e;
    if (!on)
        return 0;
    put("ListMode");
    int segments = 0;
    if (int e = flag("EDITLIST;SEDI30;SEDI?;", &segments))
        return e;
    if (int e = Write("OPC?;EDITDONE;"))
        return e;
    if (int e = ActivateList())
        return e;
    put(segments == 1 ? "LinMode" : segments == 10 ? "LogMode" : "IllegalList");
    return 0;
}

int COsselmod::SetGate(double centre, double span, int shape) {
    SetGateShapeAndSpan(centre, span, shape);
    TimeDomainOff();
    Paced("LINM;WAIT;ENTO;", 20);
    GateOn();
    return 0;
}

int COsselmod::DownloadData(CData* data) {
    const char* command = RawInputCommand();
    if (!command || !data)
        return 1;
    if (int e = Hold())
        return e;
    if (int e = Write("WAIT;FORM3;"))
        return e;
    if (int e = Write(command))
        return e;
    Pause(500);
    // The caller's points, never more: a fixed count would read past a shorter array.
    return m_session.WriteForm3Block(data->GetSize(), data->GetData());
}

int COsselmod::DownloadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                                  CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                                  CData* er2, CData* es2) {
    CData* args[12] = {ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2};
    int n = 0;
    if (!PointsMatch(args, 12, &n))
        return 1;
    if (int e = Write("CALIFUL2;"))
        return e;
    if (int e = DownloadCoefficients(args, n))
        return e;
    return Write("WAIT;OPC?;SAVC;");
}

int COsselmod::CreateTwoPortCalSet(const char*) {
    int n = 0;
    if (int e = IdealPoints(&n))
        return e;
    if (int e = Hold())
        return e;
    if (int e = Write("CALIFUL2;"))
        return e;
    Pause(250);
    if (int e = DownloadIdealCoefficients(n))
        return e;
    Pause(250);
    if (int e = Write("WAIT;OPC?;SAVC;"))
        return e;
    if (IdHas("Dalqmod")) {
        Pause(250);
        if (int e = Write("WAIT;CALS8;WAIT;ENTO;"))
            return e;
    }
    return 0;
}

int COsselmod::SetIFBW(double bw) {
    return Write("IFBW" + FormatMnemonicNumber(bw) + ";ENTO;");
}

int COsselmod::SetFrequencySweep(double start, double stop, int points) {
    SetS21();
    Write(StartCommand(start));
    Write(StopCommand(stop));
    return Write(PointsCommand(points));
}

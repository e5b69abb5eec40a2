#include "instruments/dalqmod/Dalqmod.h"

#include "instruments/mnemonic/MnemonicNumber.h"
#include "model/data/Data.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr int kErrorNoSpace = 28;
} // namespace

CDalqmod::CDalqmod(velloran::clock::Clock& clock) : CMnemonicDriver(clock, DalqmodCommands()) {}

int CDalqmod::Preset() {
    if (int e = WriteAveraging(1, "PRES;WAIT;"))
        return e;
    if (int e = WriteAveraging(64, "AVERON64;"))
        return e;
    return SetS11();
}

int CDalqmod::Setup_inst(double* list, int n, int mode) {
    if (Write("CORROFF;") || Write(IdHas("Q0") ? "LINFREQ;" : "RAMP;") || Write("WAIT;HOLD;") ||
        Write("MENUON;") || Write("EDITLIST;") || Write("WAIT;CLEL;WAIT;"))
        return 1;
    m_mode = mode;
    const bool listed = list && n > 0;
    const auto paced = [&](const std::string& command) { return Paced(command, 100); };
    const auto oneSegment = [&] {
        if (paced("EDITLIST;SADD;SEDI1;") || paced(StartCommand(list[0])) ||
            paced(StopCommand(list[n - 1])) || paced(PointsCommand(n)) ||
            paced("WAIT;SDON;WAIT;EDITDONE;WAIT;"))
            return 1;
        return Write("LISFREQ;POWE;ENTO;");
    };
    static constexpr int kStepped[] = {51, 101, 201, 401, 801, 1601};
    const std::vector<MnemonicSegment> ten = TenMnemonicSegments(list, n);
    if (listed && mode == 0 &&
        std::find(std::begin(kStepped), std::end(kStepped), n) != std::end(kStepped)) {
        if (paced("STEP;") || paced(StartCommand(list[0])) || paced(StopCommand(list[n - 1])) ||
            paced(PointsCommand(n)) || paced("WAIT;SDON;WAIT;EDITDONE;WAIT;"))
            return 1;
    } else if (listed && (mode == 0 || (mode == 1 && ten.empty()))) {
        // A logarithmic sweep of ten points or fewer cannot be cut into ten segments.
        if (oneSegment())
            return 1;
    } else if (listed && mode == 1) {
        if (WriteTenSegments(ten) || Write("WAIT;EDITDONE;WAIT;") || Write("LISFREQ;POWE;ENTO;"))
            return 1;
    }
    if (ErrorCheck() == 0 && Write("MENUFORM;WAIT;MENUOFF;ENTO;") == 0)
        Write("CONT;WAIT;");
    return 0;
}

int CDalqmod::ReadData(CData* data) {
    if (int e = Write("FORM3;OUTPDATA;"))
        return e;
    Pause(100);
    return ReadBlock(data);
}

int CDalqmod::MeasStd(CData* s11) {
    if (int e = TriggerSweep())
        return e;
    if (int e = Write("DISPDATA;WAIT;"))
        return e;
    if (int e = ErrorCheck())
        return e;
    return ReadData(s11);
}

int CDalqmod::RetMeas(CData* s11) {
    return ReadData(s11);
}

int CDalqmod::CheckSpace(const char* begin, bool deleteCalSet8) {
    if (!IdHas("Dalqmod"))
        return 0;
    for (int check = 0; check < kSpaceChecks; ++check) {
        ErrorCheck();
        bool space = false;
        for (int attempt = 0; attempt < (deleteCalSet8 ? 2 : 1); ++attempt) {
            if (int e = Write(std::string(begin) + "WAIT;OUTPERRO;"))
                return e;
            Pause(100);
            int number = 0;
            ReadErrorNumber(&number);
            ErrorCheck();
            if (number != kErrorNoSpace) {
                space = true;
                break;
            }
            if (attempt == 0 && deleteCalSet8) {
                Write("DELC;CALS8;");
                ErrorCheck();
            }
        }
        Write("MENUCAL;");
        if (space)
            return 0;
        if (!AskForSpace())
            return 1;
    }
    return 1; // the operator kept asking to check again without making space
}

int CDalqmod::DownloadCal(CData* dir, CData* sm, CData* resp) {
    const int n = dir ? dir->GetSize() : 0;
    const bool transmission = m_parameter == 21;
    // Every array sent must hold the points of the first: a shorter one would be read past
    // its end.
    CData* arrays[3] = {dir, sm, transmission ? dir : resp};
    if (!SizesMatch(arrays, 3, n))
        return 1;
    if (int e = CheckSpace("CALIS111;", true))
        return e;
    if (int e = Write("WAIT;HOLD;"))
        return e;
    if (transmission) {
        if (int e = Write("CALIRAI;"))
            return e;
        if (int e = DownloadCoefficient(1, *dir, n))
            return e;
        if (int e = DownloadCoefficient(2, *sm, n))
            return e;
    } else {
        if (int e = Write("CALIS111;"))
            return e;
        if (int e = DownloadCoefficient(1, *dir, n))
            return e;
        if (int e = DownloadCoefficient(2, *sm, n))
            return e;
        if (int e = DownloadCoefficient(3, *resp, n))
            return e;
    }
    if (int e = Write("WAIT;SAVC;WAIT;"))
        return e;
    if (IdHas("Dalqmod"))
        if (int e = Write("WAIT;CALS8;WAIT;ENTO;"))
            return e;
    return ErrorCheck();
}

int CDalqmod::CheckOkCancel(int* result) {
    std::uint16_t status = 0;
    if (int e = m_session.ReadStatusByte(&status))
        return e;
    int code = -1;
    if (status & 0x80) {
        if (Write("OUTPKEY;") == 0) {
            std::string reply;
            if (Read(reply, 30) == 0)
                code = MnemonicLeadingInteger(reply.c_str()).value_or(-1);
        }
    }
    if (code == 70) { // the OK softkey
        Title(m_promptText);
        if (result)
            *result = 1;
        return 0;
    }
    if (code == 94) { // the Cancel softkey
        Title("");
        if (result)
            *result = -1;
        return 0;
    }
    if (result)
        *result = 0;
    return 1;
}

int CDalqmod::ContinuousSweep() {
    return Continous();
}

int CDalqmod::ReadActive(const char* command, double* value, const Limits* limits) {
    if (int e = Write(command))
        return e;
    double v = 0;
    const int status = ReadDouble(&v, 29, limits);
    if (status == 0 && value)
        *value = v;
    Write("ENTO;");
    return status;
}

int CDalqmod::ReadStartFrequency(double* Start) {
    return ReadActive("WAIT;STAR;OUTPACTI;", Start, FrequencyLimits());
}

int CDalqmod::ReadStopFrequency(double* Stop) {
    return ReadActive("WAIT;STOP;OUTPACTI;", Stop, FrequencyLimits());
}

int CDalqmod::ReadNumPoints(int* Points) {
    double v = 0;
    const int status = ReadActive("POIN;OUTPACTI;", &v, &kAnyPointCount);
    if (status == 0 && Points)
        *Points = static_cast<int>(v);
    return status;
}

int CDalqmod::CalibrationQuery(std::string& reply) {
    reply.clear();
    ErrorCheck();
    if (Write("CALI?;") == 0)
        Read(reply, 50);
    ErrorCheck();
    return 0;
}

int CDalqmod::TwoPortOn() {
    std::string reply;
    CalibrationQuery(reply);
    return reply.find("2-PORT") != std::string::npos ? 0 : 1;
}

int CDalqmod::OnePortOn() {
    std::string reply;
    CalibrationQuery(reply);
    return reply.find("S11") != std::string::npos || reply.find("2-PORT") != std::string::npos ? 0
                                                                                               : 1;
}

int CDalqmod::FwdTwoPortOn() {
    if (TwoPortOn() == 0)
        return 0;
    SetS11();
    if (int e = OnePortOn())
        return e;
    SetS21();
    std::string reply;
    CalibrationQuery(reply);
    return reply.find("RESPONSE") != std::string::npos ? 0 : 1;
}

int CDalqmod::GetLearnString(char* Ls) {
    Hold();
    if (int e = ReadLearnString())
        return e;
    CopyLearnStringOut(Ls);
    return 0;
}

int CDalqmod::GetLearnStr(char* Ls, short* bytes) {
    if (int e = GetLearnString(Ls))
        return e;
    if (bytes)
        *bytes = m_session.m_learnLength;
    return 0;
}

int CDalqmod::SetLearnString(char* Ls) {
    CopyLearnStringIn(Ls);
    return SendLearnString(0);
}

int CDalqmod::DataToMemory() {
    if (int e = Write("DATI;WAIT;"))
        return e;
    return ErrorCheck();
}

int CDalqmod::DataDivMemory() {
    if (int e = Write("DISPMATH;WAIT;"))
        return e;
    return ErrorCheck();
}

int CDalqmod::DisplayData() {
    if (int e = Write("DISPDATA;WAIT;"))
        return e;
    return ErrorCheck();
}

int CDalqmod::SweepMode(char* Mode) {
    if (int e = Write("SWEM?;"))
        return e;
    std::string reply;
    if (int e = Read(reply, 29))
        return e;
    const char* name = nullptr;
    const auto has = [&](const char* t) { return reply.find(t) != std::string::npos; };
    if (has("RAMP") || has("STEP")) {
        name = "LinMode";
    } else if (has("SINGLE")) {
        name = "SingleMode";
    } else if (has("FAST CW")) {
        name = "CWMode";
    } else if (has("LIST")) {
        if (int e = Write("NUMS?;"))
            return e;
        double segments = 0;
        if (int e = ReadDouble(&segments, 29))
            return e;
        name = segments == 1 ? "LinMode" : segments == 10 ? "LogMode" : "IllegalList";
    }
    if (name && Mode)
        std::strcpy(Mode, name);
    return 0;
}

int CDalqmod::SetGate(double centre, double span, int shape) {
    SetGateShapeAndSpan(centre, span, shape);
    Paced("FREQ;WAIT;ENTO;", 20);
    Paced("LINP;WAIT;ENTO;", 20);
    return Write("GATEON;WAIT;");
}

int CDalqmod::DownloadData(CData* data) {
    const char* command = RawInputCommand();
    if (!command || !data)
        return 1;
    int n = 0;
    if (ReadNumPoints(&n) != 0 || n != data->GetSize())
        return 1; // the analyzer's trace and the array differ: nothing is sent
    if (int e = Write(command))
        return e;
    Pause(100);
    return m_session.WriteForm3Block(n, data->GetData());
}

int CDalqmod::ReadCoefficients(CData* const* args, int points) {
    int result = 0;
    CData temp;
    temp.SetSize(points);
    for (int number = 1; number <= 12; ++number) {
        int e = Write("WAIT;FORM3;");
        if (e == 0)
            e = Write("OUTPCALC" + TwoDigits(number));
        if (e == 0)
            e = ReadBlock(&temp);
        if (e == 0)
            std::copy(temp.GetData(), temp.GetData() + points,
                      args[kArrayArgument[number - 1]]->GetData());
        else if (result == 0)
            result = e;
    }
    return result;
}

int CDalqmod::UploadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                               CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                               CData* er2, CData* es2) {
    CData* args[12] = {ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2};
    int n = 0;
    if (!PointsMatch(args, 12, &n))
        return 1;
    return ReadCoefficients(args, n);
}

int CDalqmod::DownloadTwoPortCal(CData* ed1, CData* er1, CData* es1, CData* ex21, CData* et21,
                                 CData* el21, CData* ex12, CData* et12, CData* el12, CData* ed2,
                                 CData* er2, CData* es2) {
    CData* args[12] = {ed1, er1, es1, ex21, et21, el21, ex12, et12, el12, ed2, er2, es2};
    int n = 0;
    if (!PointsMatch(args, 12, &n))
        return 1;
    Write("CALIFUL2;");
    DownloadCoefficients(args, n);
    if (Write("WAIT;SAVC;WAIT;") == 0)
        Write("WAIT;CALS" + m_calSetName + ";WAIT;ENTO;WAIT;");
    return 0;
}

int CDalqmod::TriggerSweep() {
    m_session.DeviceClear();
    Write("CLES;SRQM128,2;ENTO;");
    Pause(100);
    std::uint16_t status = 0;
    m_session.ReadStatusByte(&status);
    const std::string sweep = SweepCommand();
    if (int e = Write(sweep))
        return e;
    bool done = false;
    const CDriverSession::WaitBudget budget(m_session);
    for (int poll = 0; poll < kSweepPolls && !done; ++poll) {
        const bool cancelled = m_session.WaitCancelled(budget.Elapsed());
        if (cancelled || budget.Expired()) {
            m_session.FailWait(sweep,
                               cancelled ? velloran::visa::Status::ErrorAbort
                                         : velloran::visa::Status::ErrorTimeout,
                               budget.Elapsed());
            break;
        }
        Pause(100);
        status = 0;
        if (int e = m_session.ReadStatusByte(&status))
            return e;
        done = (status & 0x90) != 0;
    }
    const int cleared = m_session.DeviceClear();
    return done ? cleared : 1;
}

int CDalqmod::SaveCalSet(const char* name) {
    const std::string text = name ? name : "";
    m_calSetName = text.find("copy") != std::string::npos ? "8" : text;
    int n = 0;
    if (int e = ReadNumPoints(&n))
        return e;
    if (n <= 0 || n > kMaxIdealPoints)
        return 1;
    if (int e = Write("WAIT;HOLD;"))
        return e;
    CData arrays[12];
    CData* args[12];
    for (int i = 0; i < 12; ++i) {
        arrays[i].SetSize(n);
        args[i] = &arrays[i];
    }
    // Without the active calibration's twelve arrays there is nothing to store.
    if (int e = ReadCoefficients(args, n))
        return e;
    if (int e = Write("CORROFF;"))
        return e;
    if (int e = CheckSpace("CALIFUL2;", false))
        return e;
    if (int e = Write("CALIFUL2;"))
        return e;
    if (int e = DownloadCoefficients(args, n))
        return e;
    if (int e = Write("WAIT;SAVC;WAIT;"))
        return e;
    return Write("WAIT;CALS" + m_calSetName + ";WAIT;ENTO;WAIT;");
}

int CDalqmod::CreateTwoPortCalSet(const char* name) {
    m_calSetName = name ? name : "";
    int n = 0;
    if (int e = IdealPoints(&n))
        return e;
    if (int e = Write("WAIT;HOLD;"))
        return e;
    if (int e = Write("CALIFUL2;"))
        return e;
    if (int e = DownloadIdealCoefficients(n))
        return e;
    if (int e = Write("WAIT;SAVC;"))
        return e;
    if (int e = Write("WAIT;CALS" + m_calSetName + ";WAIT;ENTO;"))
        return e;
    return ErrorCheck();
}

int CDalqmod::GetCalSetList(BSTR* list) {
    if (!list)
        return 1;
    const velloran::com::BSTR text = velloran::com::bstrFromAnsi(
        "CAL SET :1,CAL SET :2,CAL SET :3,CAL SET :4,CAL SET :5,CAL SET :6,CAL SET :7,CAL SET :8");
    if (!text)
        return 1;
    velloran::com::SysFreeString(*list);
    *list = text;
    return 0;
}

int CDalqmod::RecallCalSet(const char* name) {
    Write("MENUCAL;");
    Write("MENUOFF;");
    Write("MENUON;");
    Write(std::string("WAIT;CORRON;CALS") + (name ? name : "") + ";WAIT;");
    return ErrorCheck();
}

int CDalqmod::SetIFBW(double bw) {
    if (bw < 100)
        return WriteAveraging(512, "AVERON512;ENTO;");
    if (bw < 1000)
        return WriteAveraging(256, "AVERON256;ENTO;");
    if (bw < 5000)
        return WriteAveraging(128, "AVERON128;ENTO;");
    return WriteAveraging(1, "AVEROFF;");
}

int CDalqmod::SetFrequencySweep(double start, double stop, int points) {
    Write(StartCommand(start));
    Write(StopCommand(stop));
    Write(PointsCommand(points));
    return Write("S21;STEP;");
}

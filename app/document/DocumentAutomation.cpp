#include "app/document/DocumentAutomation.h"

#include "app/document/TamrixDoc.h"
#include "instruments/core/IMeas.h"
#include "platform/operator/Operator.h"

#include <cmath>
#include <string>

namespace {

namespace au = velloran::automation;
using au::Type;
using au::Value;

au::Parameter In(const char* name, Type type) {
    return {name, type, false, false};
}
au::Parameter Out(const char* name, Type type) {
    return {name, type, true, false};
}
// By reference, read and written.
au::Parameter InOut(const char* name, Type type) {
    return {name, type, true, true};
}

const std::vector<au::Method>& Table() {
    static const std::vector<au::Method> methods = [] {
        const Type L = Type::Long, F = Type::Float, D = Type::Double, S = Type::String;
        std::vector<au::Method> m = {
            {1, "TriggerMeasurement", {}},
            {2,
             "GetMeasurement",
             {In("num", L), Out("f", F), Out("er", F), Out("ei", F), Out("ur", F), Out("ui", F)}},
            {3, "SetMeasurement", {In("start", D), In("stop", D), In("num", L), In("mode", L)}},
            {4,
             "SetSampleHolder",
             {In("length", D), In("distance", D), In("thickness", D), In("unit", L), In("type", L),
              In("fco", D)}},
            {5, "PerformGrlCal", {}},
            {6, "OpenSetupFile", {In("file", S)}},
            {7, "SaveSetupFile", {In("file", S)}},
            {8, "Quit", {}},
            {9,
             "GetRotatedSparameters",
             {In("num", L), Out("f", F), Out("s11r", F), Out("s11i", F), Out("s21r", F),
              Out("s21i", F), Out("s12r", F), Out("s12i", F), Out("s22r", F), Out("s22i", F)}},
            {10, "SetIFBW", {In("bw", F)}},
            {11, "ReadIFBW", {InOut("bw", F)}},
            {12, "SetPower", {In("power", F)}},
            {13, "ReadPower", {InOut("power", F)}},
            {14, "SetModel", {In("model", L)}},
            {15, "GetModel", {Out("model", L)}},
            {16, "GetCalForGRL", {}},
            {17, "MeasureGRLplate", {}},
            {18, "MeasureGRLempty", {}},
            {19, "ComputeGRL", {}},
            {20, "Show", {}},
            {21, "Hide", {}},
            {22, "Activate", {In("chanNum", L)}},
            {23, "GetTraceName", {In("traceNum", L), Out("name", S)}},
            {24,
             "GetMarkerData",
             {In("traceNum", L), In("markerId", L), Out("frequency", F), Out("value", F)}},
            {25, "GetLimitTestResult", {In("traceNum", L), Out("result", L)}},
        };
        return m;
    }();
    return methods;
}

} // namespace

const std::vector<au::Method>& DocumentAutomation::Methods() const {
    return Table();
}

std::int32_t DocumentAutomation::Invoke(int dispId, std::vector<Value>& a, std::int32_t& result) {
    CLine* line = doc_.channels.GetActiveChannel();
    result = 1;
    switch (dispId) {
    case 1:
        result = static_cast<std::int32_t>(doc_.TriggerMeasurement());
        return au::kOk;
    case 2: {
        // Both bounds are checked before anything is written.
        const CMyTrace& slot = doc_.legacyTraces[0];
        const int num = a[0].l;
        if (num < 0 || num >= slot.eArray.GetSize() || num >= slot.uArray.GetSize()) {
            return au::kOk;
        }
        a[2].f = static_cast<float>(slot.eArray[num].re);
        a[3].f = static_cast<float>(slot.eArray[num].im);
        a[4].f = static_cast<float>(slot.uArray[num].re);
        a[5].f = static_cast<float>(slot.uArray[num].im);
        if (!line || num >= line->sweep.frequencyList.GetSize()) {
            return au::kInvalidArgument;
        }
        a[1].f = static_cast<float>(line->sweep.frequencyList[num]);
        result = 0;
        return au::kOk;
    }
    case 3: {
        result = doc_.AutomationSetMeasurement(a[0].d, a[1].d, a[2].l, a[3].l);
        return au::kOk;
    }
    case 4:
        result = doc_.AutomationSetSampleHolder(a[0].d, a[1].d, a[2].d, a[3].l, a[4].l, a[5].d);
        return au::kOk;
    case 5:
        result = 0;
        doc_.AutomationPerformGrlCal();
        return au::kOk;
    case 6:
        result = doc_.AutomationOpenSetupFile(a[0].s);
        return au::kOk;
    case 7:
        result = doc_.AutomationSaveSetupFile(a[0].s);
        return au::kOk;
    case 8:
        doc_.Host().PostQuit();
        result = 0;
        return au::kOk;
    case 9: {
        if (!line) {
            return au::kOk;
        }
        const int num = a[0].l;
        const TwoPortData& w = line->working;
        const CFreqList& f = line->sweep.frequencyList;
        if (num < 0 || num >= f.GetSize() || num >= w.s11.GetSize() || num >= w.s21.GetSize() ||
            num >= w.s12.GetSize() || num >= w.s22.GetSize()) {
            return au::kOk;
        }
        a[1].f = static_cast<float>(f[num]);
        const CData* arrays[] = {&w.s11, &w.s21, &w.s12, &w.s22};
        for (int k = 0; k < 4; ++k) {
            a[2 + 2 * k].f = static_cast<float>((*arrays[k])[num].re);
            a[3 + 2 * k].f = static_cast<float>((*arrays[k])[num].im);
        }
        result = 0;
        return au::kOk;
    }
    case 10:
    case 12: {
        if (!line || !line->instrument) {
            return au::kOk;
        }
        if (dispId == 10) {
            line->sweep.ifBandwidth = a[0].f;
            line->instrument->SetIFBW(line->sweep.ifBandwidth);
        } else {
            line->sweep.sourcePower = a[0].f;
            line->instrument->SetPower(line->sweep.sourcePower);
        }
        result = 0;
        return au::kOk;
    }
    case 11:
    case 13: {
        if (!line || !line->instrument) {
            return au::kOk;
        }
        double& setting = dispId == 11 ? line->sweep.ifBandwidth : line->sweep.sourcePower;
        setting = a[0].f;
        if (dispId == 11) {
            line->instrument->ReadIFBW(&setting);
        } else {
            line->instrument->ReadPower(&setting);
        }
        a[0].f = static_cast<float>(setting);
        result = 0;
        return au::kOk;
    }
    case 14:
        // A model outside the ten changes nothing.
        if (line && a[0].l >= 0 && a[0].l <= 9) {
            line->options.model = a[0].l;
            result = 0;
        }
        return au::kOk;
    case 15:
        if (line) {
            a[0].l = line->options.model;
        }
        result = 0;
        return au::kOk;
    case 16:
    case 17:
    case 18:
    case 19: {
        // The GRL steps answer their own success: 1 done, 0 not done.
        bool done = false;
        if (line && line->instrument) {
            done = dispId == 16   ? line->GetCalForGrl()
                   : dispId == 17 ? line->MeasureGrlPlate()
                   : dispId == 18 ? line->MeasureGrlEmpty()
                                  : line->ComputeGrl();
        }
        result = done ? 1 : 0;
        return au::kOk;
    }
    case 20:
        result = doc_.Host().ShowMainWindow() ? 0 : 1;
        return au::kOk;
    case 21:
        result = doc_.Host().HideMainWindow() ? 0 : 1;
        return au::kOk;
    case 22:
        doc_.AutomationActivate(a[0].l);
        result = 0;
        return au::kOk;
    case 23: {
        std::string name;
        if (doc_.Host().GetTraceLabel(a[0].l, name)) {
            a[1].s = name;
            result = 0;
        }
        return au::kOk;
    }
    case 24: {
        double x = 0, value = 0;
        if (a[1].l >= 0 && a[1].l <= 9 && doc_.Host().GetMarkerData(a[0].l, a[1].l, x, value)) {
            a[2].f = static_cast<float>(x);
            a[3].f = static_cast<float>(value);
            result = 0;
        }
        return au::kOk;
    }
    case 25: {
        int limit = 0;
        if (doc_.Host().GetLimitTestResult(a[0].l, limit)) {
            a[1].l = limit;
            result = 0;
        }
        return au::kOk;
    }
    default:
        return au::kMemberNotFound;
    }
}

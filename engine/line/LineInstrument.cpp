// The channel's conversations with the analyzer: attaching and dropping the instrument,
// reading its limits, sweep mode and active calibration, writing standards and cal sets,
// selecting the measured parameter, the corrugated-waveguide gate and the short-backed
// retrieve.

#include "app/document/TamrixDoc.h"
#include "engine/line/Line.h"
#include "instruments/core/IMeas.h"

#include <algorithm>
#include <cstring>

namespace {
void Resize(CData& data, int points) {
    data.RemoveAll();
    data.SetSize(points < 0 ? 0 : points);
}
} // namespace

void CLine::SetInstrument(IMeas* meas) {
    instrument = meas;
    if (!meas) {
        return; // the identification stays as it was
    }
    meas->Init();
    // The module writes at most 199 characters and the NUL; a terminator of our own guards
    // against one that writes more text than it may.
    char id[256] = {};
    meas->GetInstrumentId(id);
    const std::size_t n = std::min(std::strlen(id), sizeof(instrumentId) - 1);
    std::memset(instrumentId, 0, sizeof(instrumentId));
    std::memcpy(instrumentId, id, n);
}

void CLine::DetachInstrument() {
    ReadInstrumentErrorTerms(instrument);
    instrument = nullptr;
}

void CLine::ReadInstrumentLimits() {
    analyzerMinPoints = 3;
    if (!instrument) {
        return;
    }
    instrument->Hold();
    instrument->GetMaxPoints(&analyzerMaxPoints);
    instrument->GetMinFreq(&analyzerMinFrequency);
    instrument->GetMaxFreq(&analyzerMaxFrequency);
}

void CLine::ReadInstrumentErrorTerms(IMeas* meas) {
    IMeas* p = meas ? meas : instrument;
    if (!p || !(IsModule5F6A() || IsModule6E())) {
        return;
    }
    if (p->TwoPortOn() != 0) {
        if (p->OnePortOn() != 0) {
            return;
        }
        for (int i = 0; i < 12; ++i) {
            Resize(errorTerms[i], i < 3 ? numPoints : 0);
        }
        p->UploadOnePortCal(&errorTerms[0], &errorTerms[1], &errorTerms[2]);
        errorTermKind = ERROR_TERMS_ONE_PORT;
        return;
    }
    for (CData& term : errorTerms) {
        Resize(term, numPoints);
    }
    p->UploadTwoPortCal(&errorTerms[0], &errorTerms[1], &errorTerms[2], &errorTerms[3],
                        &errorTerms[4], &errorTerms[5], &errorTerms[6], &errorTerms[7],
                        &errorTerms[8], &errorTerms[9], &errorTerms[10], &errorTerms[11]);
    errorTermKind = ERROR_TERMS_TWO_PORT;
}

int CLine::GetInstrumentSweepType() {
    char mode[52] = {};
    if (sweepType == 0) {
        std::strcpy(mode, "LinMode");
    } else if (sweepType == 1) {
        std::strcpy(mode, "LogMode");
    }
    if (instrument) {
        instrument->SweepMode(mode);
        mode[sizeof(mode) - 1] = '\0';
    }
    if (std::strstr(mode, "LogMode")) {
        return 1;
    }
    return std::strstr(mode, "LinMode") ? 0 : -1;
}

void CLine::UploadPlateStandards() {
    instrument->SetS21();
    instrument->DownloadData(&plateS21);
    instrument->SetS11();
    instrument->DownloadData(&plateS11);
    instrument->SetS12();
    instrument->DownloadData(&plateS12);
    instrument->SetS22();
    instrument->DownloadData(&plateS22);
    instrument->SetS21();
}

void CLine::UploadEmptyStandards() {
    instrument->SetS22();
    instrument->DownloadData(&emptyS22);
    instrument->SetS11();
    instrument->DownloadData(&emptyS11);
    instrument->SetS12();
    instrument->DownloadData(&emptyS12);
    instrument->SetS21();
    instrument->DownloadData(&emptyS21);
    instrument->SetS22();
}

void CLine::DownloadCalSetNamed(const std::string& name) {
    if (!instrument) {
        return;
    }
    char buffer[200] = {};
    std::memcpy(buffer, name.data(), std::min(name.size(), sizeof(buffer) - 1));
    instrument->CreateTwoPortCalSet(buffer);
    instrument->CorrectionOff();
    instrument->DownloadTwoPortCal(&errorTerms[0], &errorTerms[1], &errorTerms[2], &errorTerms[3],
                                   &errorTerms[4], &errorTerms[5], &errorTerms[6], &errorTerms[7],
                                   &errorTerms[8], &errorTerms[9], &errorTerms[10],
                                   &errorTerms[11]);
    instrument->CorrectionOn();
}

void CLine::UploadCalSetDefault() {
    DownloadCalSetNamed("LumexE Setup File");
}

void CLine::SelectModelParameter() {
    if (!instrument || IsModule6F()) {
        return;
    }
    switch (model) {
    case 0:
    case 1:
    case 2:
    case 7:
    case 8:
    case 9:
        instrument->SetS21();
        break;
    case 3:
    case 4:
    case 5:
        instrument->SetS11();
        break;
    default:
        break; // the stack model selects its parameters itself
    }
}

void CLine::SelectModelParameterOnInstrument() {
    SelectModelParameter();
}

void CLine::ApplyWaveguideGate() {
    if (holderType != 3 || !instrument) {
        return;
    }
    if (gatingOn) {
        instrument->SetGate(gatingCenter / 1e9, gatingSpan / 1e9, gatingShape);
    } else {
        instrument->GateOff();
    }
}

bool CLine::RetrieveShortBacked() {
    Resize(measuredS11, numPoints);
    measuredS22.RemoveAll();
    measuredS21.RemoveAll();
    measuredS12.RemoveAll();
    if (!instrument || instrument->SetS11() != 0) {
        return false;
    }
    if (!PromptRetrieve("Obtain desired short backed measurement and press OK")) {
        return false;
    }
    return instrument->RetMeas(&measuredS11) == 0;
}

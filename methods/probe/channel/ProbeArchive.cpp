// The probe channel's setup-file records: the state block, the settings around it, the table
// files of the user standards, and the current per-channel record. Values are little-endian;
// strings, point arrays and counts take the archive's own forms.

#include "methods/probe/channel/Probe.h"
#include "methods/probe/models/Calibration.h"
#include "model/archive/Archive.h"

namespace {

// The schema number that Serialize writes after the table files. It is the single value in the
// list handed to ReadSchema, so a new number has to be added there as well.
constexpr std::int32_t kSchema = 1;

void WriteDoubles(CArchive& ar, const std::array<double, 3>& values) {
    for (double v : values)
        ar.WriteDouble(v);
}

void ReadDoubles(CArchive& ar, std::array<double, 3>& values) {
    for (double& v : values)
        v = ar.ReadDouble();
}

} // namespace

// The order of these writes is the record format: ReadState takes the same fields back in the same
// order, so a field added or moved here must change there too. Storing has no layout choice; it
// writes what ReadState calls the current layout.
void CProbe::StoreState(CArchive& ar) {
    ar.WriteInt32(m_nReserved);
    ar.WriteDouble(m_dStop);
    ar.WriteDouble(m_dStart);
    ar.WriteInt32(m_nPoints);
    ar.WriteString(m_strStartUnit);
    ar.WriteString(m_strStopUnit);
    ar.WriteInt32(m_nSweepType);
    ar.WriteDouble(m_dCoefA0);
    // The coefficients go out as one raw block, so the element type and the number of elements of
    // m_adCoef fix the size of this part of the record.
    ar.WriteBlock(m_adCoef.data(), sizeof(double) * m_adCoef.size());
    ar.WriteDouble(m_dCoefD);
    ar.WriteDouble(m_dCoefScale);
    WriteDoubles(ar, m_dStdAlpha);
    WriteDoubles(ar, m_dStdEpsInf);
    WriteDoubles(ar, m_dStdEpsS);
    for (const std::string& label : m_strStdLabel)
        ar.WriteString(label);
    WriteDoubles(ar, m_dStdTau);
    ar.WriteInt32(m_nRefreshStd);
    ar.WriteInt32(m_nCalType);
    ar.WriteInt32(m_nProbeType);
    ar.WriteDouble(m_dWaterTemp);
    ar.WriteByteFlag(m_bCalibrated);
    // The whole kLearnSize buffer is written, however few bytes m_nLearnLength counts. m_learn
    // must therefore hold at least kLearnSize bytes here.
    ar.WriteBlock(m_learn.data(), kLearnSize);
    ar.WriteInt16(m_nLearnLength);
    ar.WriteBlock(m_szInstrumentId.data(), kInstrumentIdSize);
    ar.WriteByteFlag(m_bShowPrompt);
    ar.WriteByteFlag(m_bAutoRefresh);
    for (std::int32_t model : m_nStdModel)
        ar.WriteInt32(model);
    m_sensitivity.Serialize(ar);
    m_freqs.Serialize(ar);
    for (CData* data : {&m_std1Meas, &m_std2Meas, &m_std3Meas, &m_refreshMeas, &m_ed, &m_es, &m_er,
                        &m_sampleMeas, &m_moduleOpen, &m_moduleShort, &m_moduleLoad})
        data->Serialize(ar);
}

// Reads the state block in one of its layouts. The oldest has neither the two prompt flags, the
// standard models nor the three module arrays; current has all of them; a layout that is neither
// has the flags and the module arrays but no models. A field the layout lacks keeps the value this
// object had before the read.
void CProbe::ReadState(CArchive& ar, ProbeStateLayout layout) {
    m_nReserved = ar.ReadInt32();
    m_dStop = ar.ReadDouble();
    m_dStart = ar.ReadDouble();
    m_nPoints = ar.ReadInt32();
    m_strStartUnit = ar.ReadString();
    m_strStopUnit = ar.ReadString();
    m_nSweepType = ar.ReadInt32();
    m_dCoefA0 = ar.ReadDouble();
    ar.ReadBlock(m_adCoef.data(), sizeof(double) * m_adCoef.size());
    m_dCoefD = ar.ReadDouble();
    m_dCoefScale = ar.ReadDouble();
    ReadDoubles(ar, m_dStdAlpha);
    ReadDoubles(ar, m_dStdEpsInf);
    ReadDoubles(ar, m_dStdEpsS);
    for (std::string& label : m_strStdLabel)
        label = ar.ReadString();
    ReadDoubles(ar, m_dStdTau);
    m_nRefreshStd = ar.ReadInt32();
    m_nCalType = ar.ReadInt32();
    m_nProbeType = ar.ReadInt32();
    m_dWaterTemp = ar.ReadDouble();
    m_bCalibrated = ar.ReadByteFlag();
    // The buffer is brought to full size first, because the block read below writes kLearnSize
    // bytes straight into it.
    m_learn.assign(kLearnSize, 0);
    ar.ReadBlock(m_learn.data(), kLearnSize);
    m_nLearnLength = ar.ReadInt16();
    ar.ReadBlock(m_szInstrumentId.data(), kInstrumentIdSize);
    if (layout != ProbeStateLayout::oldest) {
        m_bShowPrompt = ar.ReadByteFlag();
        m_bAutoRefresh = ar.ReadByteFlag();
    }
    if (layout == ProbeStateLayout::current) {
        for (std::int32_t& model : m_nStdModel)
            model = ar.ReadInt32();
    }
    m_sensitivity.Serialize(ar);
    m_freqs.Serialize(ar);
    for (CData* data : {&m_std1Meas, &m_std2Meas, &m_std3Meas, &m_refreshMeas, &m_ed, &m_es, &m_er,
                        &m_sampleMeas})
        data->Serialize(ar);
    if (layout != ProbeStateLayout::oldest) {
        for (CData* data : {&m_moduleOpen, &m_moduleShort, &m_moduleLoad})
            data->Serialize(ar);
    }
}

void CProbe::StoreSettings(CArchive& ar) {
    ar.WriteInt32(m_nPort);
    ar.WriteDouble(m_dIfBandwidth);
    ar.WriteDouble(m_dPower);
    m_result.Serialize(ar);
    StoreState(ar);
}

// Mirrors StoreSettings. The settings block is read with the current state layout; older layouts
// come in through LoadState.
void CProbe::ReadSettings(CArchive& ar) {
    m_nPort = ar.ReadInt32();
    m_dIfBandwidth = ar.ReadDouble();
    m_dPower = ar.ReadDouble();
    m_result.Serialize(ar);
    ReadState(ar, ProbeStateLayout::current);
}

// Writes a text for each user standard, whatever its model, so that ReadStdFiles can take three
// strings without a count.
void CProbe::StoreStdFiles(CArchive& ar) const {
    for (const CUserStandard& standard : m_userStd)
        ar.WriteString(standard.m_strFile);
}

// Needs m_nStdModel from the same record, so it has to run after ReadSettings; with the models of
// the previous channel the wrong standards would take a file.
void CProbe::ReadStdFiles(CArchive& ar) {
    for (std::size_t k = 0; k < 3; ++k) {
        const std::string file = ar.ReadString();
        // Only a table standard has a file to read; the others drop the text.
        if (m_nStdModel[k] == velloran::probe::kTable)
            m_userStd[k].SetFileDeferred(file);
    }
}

// Last step of each load. The callers read into a staged copy, so a read that throws never gets
// here and this channel keeps its own fields. The host is called after the assignment and so sees
// the loaded record.
void CProbe::TakeLoaded(const CProbe& loaded, ProbeStateLayout layout) {
    *this = loaded;
    using velloran::probe::kRefreshAir;
    using velloran::probe::kRefreshModule;
    // The module choice is renewed before the test below asks for it. The other order would judge
    // the loaded channel by a choice that is about to be dropped.
    if (layout == ProbeStateLayout::current && m_nRefreshStd == kRefreshModule)
        Host().RenewModule(*this);
    // A refresh by module without a selected module falls back to air. With NoProbeHost, for
    // instance, ModuleSelected gives false, so a stored kRefreshModule becomes kRefreshAir. The
    // oldest layout keeps the value it was read with.
    if (layout != ProbeStateLayout::oldest && m_nRefreshStd == kRefreshModule &&
        !Host().ModuleSelected(*this))
        m_nRefreshStd = kRefreshAir;
}

void CProbe::SerializeState(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreState(ar);
        return;
    }
    CProbe staged(*this);
    staged.ReadState(ar, ProbeStateLayout::current);
    TakeLoaded(staged, ProbeStateLayout::current);
}

void CProbe::LoadState(CArchive& ar, ProbeStateLayout layout) {
    CProbe staged(*this);
    staged.ReadState(ar, layout);
    TakeLoaded(staged, layout);
}

void CProbe::SerializeSettings(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreSettings(ar);
        return;
    }
    CProbe staged(*this);
    staged.ReadSettings(ar);
    TakeLoaded(staged, ProbeStateLayout::current);
}

void CProbe::SerializeWithStdFiles(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreSettings(ar);
        StoreStdFiles(ar);
        return;
    }
    CProbe staged(*this);
    staged.ReadSettings(ar);
    staged.ReadStdFiles(ar);
    TakeLoaded(staged, ProbeStateLayout::current);
}

// The record is that of SerializeWithStdFiles followed by the schema number, the description and
// the channel number. Those two fields go into the staged copy as well, so they arrive together
// with the rest.
void CProbe::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreSettings(ar);
        StoreStdFiles(ar);
        ar.WriteInt32(kSchema);
        ar.WriteString(m_strDescription);
        ar.WriteInt32(m_nChannel);
        return;
    }
    CProbe staged(*this);
    staged.ReadSettings(ar);
    staged.ReadStdFiles(ar);
    ar.ReadSchema({kSchema});
    staged.m_strDescription = ar.ReadString();
    staged.m_nChannel = ar.ReadInt32();
    TakeLoaded(staged, ProbeStateLayout::current);
}

// The arch channel's setup-file records: the state body (with or without the gate items),
// the 6.02 form with the ports in front, the 7.0108 form with IF bandwidth and power in
// front of that, and the current per-channel record. Values are little-endian; strings and
// point arrays take the archive's own forms. The same order serves loading and storing.

#include "methods/arch/channel/Arch.h"
#include "model/archive/Archive.h"

namespace {

// Stores and loads the channel's setup record. StoreState and ReadState walk the common body field
// by field, and the Serialize variants put their own fields in front of or behind it. The body
// carries no field names, so the two walks must stay in step line for line. Storing writes
// straight from the members, while loading fills a staged copy of the channel that TakeLoaded
// hands over only after the last read.
constexpr std::int32_t kSchema = 1;

void WriteComplex(CArchive& ar, const CComplex& z) {
    ar.WriteDouble(z.re);
    ar.WriteDouble(z.im);
}

CComplex ReadComplex(CArchive& ar) {
    // The real part gets a statement of its own so that it leaves the archive first; as two
    // arguments of an ordinary call the reads could run in either order.
    const double re = ar.ReadDouble();
    return {re, ar.ReadDouble()};
}

} // namespace

// The record does not say whether the gate items are in it, so withGate must match the value
// ReadState gets for the same form. A mismatch would shift all later reads by three doubles and an
// Int32.
void CArch::StoreState(CArchive& ar, bool withGate) {
    ar.WriteInt32(m_measurementPresent);
    ar.WriteInt32(m_measuredModel);
    ar.WriteInt32(m_spareInt);
    ar.WriteInt32(m_setupFlag);
    // Stop goes before start here, though the units below go start first. ReadState has the same
    // order; tidying one side alone would swap the ends of the sweep on loading.
    ar.WriteDouble(m_stopFrequency);
    ar.WriteDouble(m_startFrequency);
    ar.WriteInt32(m_numPoints);
    ar.WriteString(m_startUnit);
    ar.WriteString(m_stopUnit);
    ar.WriteInt32(m_sweepType);
    ar.WriteInt32(m_gapCorrectionOn);
    ar.WriteDouble(m_conductorInnerDiameter);
    ar.WriteDouble(m_conductorOuterDiameter);
    ar.WriteDouble(m_sampleInnerDiameter);
    ar.WriteDouble(m_sampleOuterDiameter);
    ar.WriteInt32(m_coaxUnit);
    ar.WriteInt32(m_holderType);
    ar.WriteInt32(m_holderUnit);
    ar.WriteDouble(m_holderLength);
    ar.WriteDouble(m_sampleThickness);
    ar.WriteDouble(m_distanceToSample);
    ar.WriteDouble(m_cutoffFrequency);
    ar.WriteString(m_cutoffUnit);
    ar.WriteInt32(m_model);
    ar.WriteDouble(m_waveguideWidth);
    ar.WriteDouble(m_sampleWidth);
    ar.WriteInt32(m_waveguideUnit);
    // Only elements 0 to 2 belong here. Element 3 follows the two complex estimates, so this
    // cannot become a loop over the whole array.
    for (int i = 0; i < 3; ++i)
        ar.WriteDouble(m_spareValues[static_cast<std::size_t>(i)]);
    WriteComplex(ar, m_permittivityEstimate);
    WriteComplex(ar, m_permeabilityEstimate);
    ar.WriteDouble(m_spareValues[3]);
    for (double v : m_carriedParameters)
        ar.WriteDouble(v);
    ar.WriteDouble(m_speedOfLight);
    ar.WriteDouble(m_mu0);
    ar.WriteDouble(m_epsilon0);
    ar.WriteDouble(m_airVelocityFactor);
    ar.WriteInt32(m_verifyEstimate);
    ar.WriteBlock(m_instrumentId.data(), kInstrumentIdSize);
    ar.WriteInt32(m_teAndTm ? 1 : 0);
    if (withGate) {
        ar.WriteDouble(m_searchStartNs);
        ar.WriteDouble(m_searchStopNs);
        ar.WriteInt32(m_gateShape);
        ar.WriteDouble(m_gateSpanNs);
    }
    // The traces carry no label in this loop and are not grouped by position: regrouping them on
    // one side only would load TE data into TM members.
    for (CData* data : {&m_tmReflectivityS21, &m_teReflectivityS21, &m_teReflectivityS12,
                        &m_tmReflectivityS12, &m_spareData1, &m_spareData2})
        data->Serialize(ar);
    m_frequencies.Serialize(ar);
}

void CArch::ReadState(CArchive& ar, bool withGate) {
    m_measurementPresent = ar.ReadInt32();
    m_measuredModel = ar.ReadInt32();
    m_spareInt = ar.ReadInt32();
    m_setupFlag = ar.ReadInt32();
    m_stopFrequency = ar.ReadDouble();
    m_startFrequency = ar.ReadDouble();
    m_numPoints = ar.ReadInt32();
    m_startUnit = ar.ReadString();
    m_stopUnit = ar.ReadString();
    m_sweepType = ar.ReadInt32();
    m_gapCorrectionOn = ar.ReadInt32();
    m_conductorInnerDiameter = ar.ReadDouble();
    m_conductorOuterDiameter = ar.ReadDouble();
    m_sampleInnerDiameter = ar.ReadDouble();
    m_sampleOuterDiameter = ar.ReadDouble();
    m_coaxUnit = ar.ReadInt32();
    m_holderType = ar.ReadInt32();
    m_holderUnit = ar.ReadInt32();
    m_holderLength = ar.ReadDouble();
    m_sampleThickness = ar.ReadDouble();
    m_distanceToSample = ar.ReadDouble();
    m_cutoffFrequency = ar.ReadDouble();
    m_cutoffUnit = ar.ReadString();
    m_model = ar.ReadInt32();
    m_waveguideWidth = ar.ReadDouble();
    m_sampleWidth = ar.ReadDouble();
    m_waveguideUnit = ar.ReadInt32();
    for (int i = 0; i < 3; ++i)
        m_spareValues[static_cast<std::size_t>(i)] = ar.ReadDouble();
    m_permittivityEstimate = ReadComplex(ar);
    m_permeabilityEstimate = ReadComplex(ar);
    m_spareValues[3] = ar.ReadDouble();
    for (double& v : m_carriedParameters)
        v = ar.ReadDouble();
    m_speedOfLight = ar.ReadDouble();
    m_mu0 = ar.ReadDouble();
    m_epsilon0 = ar.ReadDouble();
    m_airVelocityFactor = ar.ReadDouble();
    m_verifyEstimate = ar.ReadInt32();
    // The stored identification is read past: the channel keeps the analyzer now attached.
    std::array<char, kInstrumentIdSize> discarded{};
    // The block still has to be consumed in full, or the TE/TM flag would be read from the middle
    // of it.
    ar.ReadBlock(discarded.data(), kInstrumentIdSize);
    // The record holds no plate or empty references, so the flag is cleared instead of being read:
    // a loaded setup does not count as calibrated.
    m_archCalibrated = false;
    // Only a stored 1 turns the TM position on; 0 or 2 gives false.
    m_teAndTm = ar.ReadInt32() == 1;
    if (withGate) {
        m_searchStartNs = ar.ReadDouble();
        m_searchStopNs = ar.ReadDouble();
        m_gateShape = ar.ReadInt32();
        m_gateSpanNs = ar.ReadDouble();
    }
    for (CData* data : {&m_tmReflectivityS21, &m_teReflectivityS21, &m_teReflectivityS12,
                        &m_tmReflectivityS12, &m_spareData1, &m_spareData2})
        data->Serialize(ar);
    m_frequencies.Serialize(ar);
}

void CArch::TakeLoaded(CArch& loaded) {
    CopyFrom(loaded);
}

void CArch::SerializeState(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreState(ar, true);
        return;
    }
    // If a read throws, the staged copy is dropped and this channel stays as it was.
    CArch staged(*this);
    staged.ReadState(ar, true);
    TakeLoaded(staged);
}

void CArch::SerializeStateWithoutGate(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreState(ar, false);
        return;
    }
    CArch staged(*this);
    staged.ReadState(ar, false);
    TakeLoaded(staged);
}

void CArch::SerializeV6_02(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteInt32(m_port1);
        ar.WriteInt32(m_port2);
        StoreState(ar, true);
        return;
    }
    CArch staged(*this);
    // The ports go to the staged copy too, so a failure in the body cannot leave new ports on the
    // old setup.
    staged.m_port1 = ar.ReadInt32();
    staged.m_port2 = ar.ReadInt32();
    staged.ReadState(ar, true);
    TakeLoaded(staged);
}

void CArch::SerializeV7_0108(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteDouble(m_ifBandwidth);
        ar.WriteDouble(m_sourcePower);
        ar.WriteInt32(m_port1);
        ar.WriteInt32(m_port2);
        StoreState(ar, true);
        return;
    }
    CArch staged(*this);
    staged.m_ifBandwidth = ar.ReadDouble();
    staged.m_sourcePower = ar.ReadDouble();
    staged.m_port1 = ar.ReadInt32();
    staged.m_port2 = ar.ReadInt32();
    staged.ReadState(ar, true);
    TakeLoaded(staged);
}

void CArch::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        SerializeV7_0108(ar);
        ar.WriteInt32(kSchema);
        ar.WriteString(m_description);
        ar.WriteInt32(m_channelNumber);
        return;
    }
    // The leading fields are read here again because SerializeV7_0108 would hand over its staged
    // copy before the tail has been read. A field added to that form must be added here as well.
    CArch staged(*this);
    staged.m_ifBandwidth = ar.ReadDouble();
    staged.m_sourcePower = ar.ReadDouble();
    staged.m_port1 = ar.ReadInt32();
    staged.m_port2 = ar.ReadInt32();
    staged.ReadState(ar, true);
    // The schema number stands behind the state body, so it can only tell versions of the tail
    // apart; by now the body has already been read in its present layout.
    ar.ReadSchema({kSchema});
    staged.m_description = ar.ReadString();
    staged.m_channelNumber = ar.ReadInt32();
    TakeLoaded(staged);
}

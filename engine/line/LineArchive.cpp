/*
 * Moves a channel's settings, calibration and data between memory and an archive, with one set of
 * functions serving both directions so that the read order cannot drift from the write order.
 * Values carry no tags, so the sequence of calls is the file format and a moved line breaks
 * existing files. SerializeLine runs the inner layers before its own tail, while each inner layer
 * puts its own values before the record it wraps. The helpers share no state but the archive's
 * position and the channel itself.
 */
#include "engine/line/LineArchive.h"

#include "engine/line/Line.h"
#include "model/archive/Archive.h"

#include <cstring>

namespace {

using Layout = LineRecordLayout;

// Taken from the field itself, so resizing the field also resizes the block in the file and shifts
// the items behind it.
constexpr std::size_t kIdBlock = sizeof(AnalyzerLimits::instrumentId);

// One value of a record, in either direction.
class RecordIo {
public:
    // The direction is asked for once, here, and holds for the life of the object.
    explicit RecordIo(CArchive& ar) : ar_(ar), load_(ar.IsLoading()) {}
    bool Loading() const { return load_; }

    // The void cast gives both arms of the conditional the same type, so that an assignment can
    // stand beside a write call.
    void Int(int& v) { load_ ? void(v = ar_.ReadInt32()) : ar_.WriteInt32(v); }
    // A 32-bit flag: written as 1 or 0, any non-zero value reads as true.
    void Flag(bool& v) { load_ ? void(v = ar_.ReadFlag()) : ar_.WriteFlag(v); }
    // Uses the archive's byte calls, so it cannot take the place of Flag at the same position of a
    // record.
    void Byte(bool& v) { load_ ? void(v = ar_.ReadByteFlag()) : ar_.WriteByteFlag(v); }
    void Double(double& v) { load_ ? void(v = ar_.ReadDouble()) : ar_.WriteDouble(v); }
    void Text(std::string& v) { load_ ? void(v = ar_.ReadString()) : ar_.WriteString(v); }
    void Data(CData& v) { v.Serialize(ar_); }
    void Frequencies(CFreqList& v) { v.Serialize(ar_); }
    void Pair(TwoPortData& v) {
        // The order in which All() lists the arrays is their order in the file.
        for (CData* a : v.All())
            Data(*a);
    }

    // The analyzer identification: a 200-byte block. A block without a terminator keeps
    // its first 199 bytes, so the field always ends in one.
    void IdBlock(char (&id)[kIdBlock]) {
        if (!load_) {
            // strnlen stops at the end of the field, so an identification that fills it without a
            // terminator is not read beyond.
            ar_.WriteTextBlock(std::string_view(id, strnlen(id, kIdBlock)), kIdBlock);
            return;
        }
        char block[kIdBlock];
        ar_.ReadBlock(block, kIdBlock);
        const std::size_t n = strnlen(block, kIdBlock - 1);
        // Clearing the whole field first removes the tail of a longer identification the channel
        // held before.
        std::memset(id, 0, kIdBlock);
        std::memcpy(id, block, n);
    }

private:
    CArchive& ar_;
    bool load_;
};

// Compares positions in the enumeration, so a new layout must be declared at its place by age.
bool AtLeast(Layout layout, Layout from) {
    return static_cast<int>(layout) >= static_cast<int>(from);
}

// Items 1-9: the time-domain settings of the free-space calibrations.
void TimeDomain(RecordIo& io, CalibrationTerms& c) {
    io.Double(c.peakTimeS11);
    io.Double(c.peakTimeS22);
    io.Double(c.peakTimeS21);
    io.Double(c.peakTimeS12);
    io.Double(c.tdSearchStart);
    io.Double(c.tdSearchStop);
    io.Double(c.gateSpan);
    io.Double(c.tdGateStart);
    io.Int(c.gateShape);
    // The flag has no item of its own in the record: reading these settings counts as having
    // chosen them.
    if (io.Loading())
        c.timeDomainChosen = true;
}

// Items 10-15 of 2.2 and later.
void MeasurementFlags(RecordIo& io, CLine& line) {
    if (io.Loading())
        line.gateDistorted.clear(); // a file keeps no gate marks
    io.Int(line.hasMeasurement);
    io.Int(line.options.measuredModel);
    io.Int(line.options.forwardOnly);
    // Read and written back in place, so that the items behind it keep their positions.
    io.Flag(line.carried.reservedFlag);
    io.Flag(line.options.checkCalibration);
    io.Int(line.carried.reservedInt);
}

// Items 10-15 below 2.2: both flags packed into one integer.
void MeasurementFlagsV1(RecordIo& io, CLine& line) {
    if (io.Loading())
        line.gateDistorted.clear();
    io.Int(line.hasMeasurement);
    io.Int(line.options.measuredModel);
    // Weight 1 is forward only, weight 2 the calibration check: both set gives 3, only the check
    // gives 2. When loading, this value is overwritten by the next call.
    int packed = (line.options.forwardOnly != 0 ? 1 : 0) + (line.options.checkCalibration ? 2 : 0);
    io.Int(packed);
    if (io.Loading()) {
        // A stored value outside 0 to 3 turns both flags off.
        line.options.forwardOnly = packed == 1 || packed == 3 ? 1 : 0;
        line.options.checkCalibration = packed == 2 || packed == 3;
    }
    io.Int(line.carried.reservedInt);
}

// Items 16-53: sweep, holder, model, estimate, constants, identification.
void Setup(RecordIo& io, CLine& line) {
    LineSweep& s = line.sweep;
    SampleHolder& h = line.holder;
    // The stop frequency comes before the start here, and so do the numbers before their units;
    // the pairs are matched by position alone.
    io.Double(s.stopFrequency);
    io.Double(s.startFrequency);
    io.Int(s.numPoints);
    io.Text(s.startUnit);
    io.Text(s.stopUnit);
    io.Int(s.sweepType);
    io.Int(line.corrections.airGapCorrection);
    io.Double(h.conductorInnerDiameter);
    io.Double(h.conductorOuterDiameter);
    io.Double(h.sampleInnerDiameter);
    io.Double(h.sampleOuterDiameter);
    io.Int(h.diameterUnit);
    io.Int(h.holderType);
    io.Int(h.lengthUnit);
    io.Double(h.holderLength);
    io.Double(h.sampleThickness);
    io.Double(h.distanceToSample);
    io.Double(h.cutoffFrequency);
    io.Text(h.cutoffUnit);
    io.Int(line.options.model);
    io.Double(h.sampleWidth);
    io.Double(h.waveguideWidth);
    io.Int(h.widthUnit);
    io.Double(line.carried.reservedDouble1);
    io.Double(line.carried.reservedDouble2);
    io.Double(line.carried.reservedDouble3);
    io.Double(line.estimate.estimateEpsReal);
    io.Double(line.estimate.estimateEpsImag);
    io.Double(line.estimate.estimateMuReal);
    io.Double(line.estimate.estimateMuImag);
    // A calculated value among the settings; it has a fixed place in the record like the others.
    io.Double(line.results.cutoffWavelength);
    io.Double(line.carried.reservedDouble4);
    io.Double(line.carried.reservedDouble5);
    io.Double(line.carried.reservedDouble6);
    io.Double(line.constants.speedOfLight);
    io.Double(line.constants.mu0);
    io.Double(line.constants.eps0);
    io.Double(line.constants.airVelocityFactor);
    io.Int(line.options.verifyEstimate);
    io.IdBlock(line.analyzer.instrumentId);
}

// Items 54-67, each from its own version on.
void Layers(RecordIo& io, CLine& line, Layout layout) {
    // A block that the layout lacks is skipped in both directions, so loading an older record
    // leaves the channel's present values for it.
    SampleHolder& h = line.holder;
    if (AtLeast(layout, Layout::V2_24)) {
        io.Double(h.backingEpsImag);
        io.Double(h.backingEpsReal);
        io.Double(h.dielectricEpsImag);
        io.Double(h.dielectricEpsReal);
        io.Double(h.backingThickness);
        io.Double(h.dielectricThickness);
    }
    if (AtLeast(layout, Layout::V2_25)) {
        Corrections& c = line.corrections;
        // Length and switch share one integer: length 2 with the correction on gives 2 + 4 = 6,
        // and reading 6 gives on and 6 - 4 = 2. This holds only for lengths 0 to 3, since a 4 with
        // the correction off would read back as on.
        int packed = c.portCorrectionLength + 4 * (c.portCorrection != 0 ? 1 : 0);
        io.Int(packed);
        if (io.Loading()) {
            c.portCorrection = packed >= 4 ? 1 : 0;
            c.portCorrectionLength = packed - 4 * c.portCorrection;
        }
    }
    if (AtLeast(layout, Layout::V2_26)) {
        io.Int(line.corrections.deembed);
        io.Double(h.port1EpsImag);
        io.Double(h.port1EpsReal);
        io.Double(h.port1Thickness);
        // Port 2 leads with its thickness, whereas port 1 ends with it.
        io.Double(h.port2Thickness);
        io.Double(h.port2EpsImag);
        io.Double(h.port2EpsReal);
    }
}

// Items 68-104 (4.01 on; 71-72 from 5.02).
void Calibration(RecordIo& io, CLine& line, Layout layout) {
    CalibrationTerms& c = line.calibration;
    if (!AtLeast(layout, Layout::V4_01)) {
        // Only these two flags are reset for a record without calibration items; the error terms
        // and standards stay as the channel has them.
        if (io.Loading()) {
            c.gatedCalArmed = false;
            c.calibratedAtFixture = false;
        }
        return;
    }
    io.Flag(c.gatedCalArmed);
    io.Flag(c.calibratedAtFixture);
    // A file saved while an analyzer is attached keeps the analyzer's active calibration.
    if (!io.Loading())
        line.ReadInstrumentErrorTerms(nullptr);
    // Follows the read-back, so that the kind and the terms are written from the same state.
    // Storing can therefore change the channel.
    io.Int(c.errorTermKind);
    if (AtLeast(layout, Layout::V5_02)) {
        io.Int(line.options.polynomialOrder);
        io.Int(line.options.showFitStatistics);
    }
    // No count is written: the number of error terms is fixed by the channel's array and is part
    // of the format.
    for (CData& term : c.errorTerms)
        io.Data(term);
    io.Pair(line.standards.plate);
    io.Pair(line.standards.empty);
    for (CData* a :
         {&c.grlGatedEmptyS11, &c.grlGatedEmptyS22, &c.grlSourceMatchCorr1, &c.grlSourceMatchCorr2,
          &c.grlReflectionScale1, &c.grlReflectionScale2, &c.grlTrackingFwd, &c.grlTrackingRev,
          &c.grlLoadMatchFwd, &c.grlLoadMatchRev, &c.grlIsolationFwd, &c.grlIsolationRev})
        io.Data(*a);
}

// Items 105-117.
void Arrays(RecordIo& io, CLine& line, Layout layout) {
    // The two values lead this group when present; older layouts start directly with the measured
    // arrays.
    if (AtLeast(layout, Layout::V4_02)) {
        io.Double(line.sweep.ifBandwidth);
        io.Double(line.sweep.sourcePower);
    }
    io.Pair(line.measured);
    io.Data(line.results.resultA);
    io.Data(line.results.resultB);
    if (AtLeast(layout, Layout::V2_2))
        io.Pair(line.working);
    io.Frequencies(line.sweep.frequencyList);
}

} // namespace

// Layout V1 has no time-domain items and packs its flags; the groups after that are common and
// test the layout themselves.
void SerializeLineRecord(CLine& line, CArchive& ar, LineRecordLayout layout) {
    RecordIo io(ar);
    if (layout == Layout::V1) {
        MeasurementFlagsV1(io, line);
    } else {
        TimeDomain(io, line.calibration);
        MeasurementFlags(io, line);
    }
    Setup(io, line);
    Layers(io, line, layout);
    Calibration(io, line, layout);
    Arrays(io, line, layout);
}

void SerializeLineV6_02(CLine& line, CArchive& ar) {
    RecordIo io(ar);
    // The ports precede the inner record, so they must be read before it.
    io.Int(line.sweep.port1);
    io.Int(line.sweep.port2);
    SerializeLineRecord(line, ar, Layout::V5_02);
}

void SerializeLineV6_0215(CLine& line, CArchive& ar) {
    RecordIo io(ar);
    io.Int(line.options.showSetupOnMeasure);
    io.Byte(line.corrections.adjustDistance);
    io.Pair(line.standards.keptPlate);
    io.Pair(line.standards.keptEmpty);
    SerializeLineV6_02(line, ar);
}

// A further tail item needs a higher schema number, an entry in the list given to ReadSchema, and
// its own condition after the present items.
void SerializeLine(CLine& line, CArchive& ar) {
    constexpr std::int32_t kSchema = 2;
    SerializeLineV6_0215(line, ar);
    RecordIo io(ar);
    // Storing keeps this value and so writes the gate items; loading replaces it with the number
    // found in the file.
    std::int32_t schema = kSchema;
    if (io.Loading())
        schema = ar.ReadSchema({1, 2});
    else
        ar.WriteInt32(schema);
    io.Text(line.description);
    io.Int(line.channelNumber);
    if (schema >= 2) {
        Corrections& c = line.corrections;
        io.Int(c.gatingOn);
        io.Double(c.gatingCenter);
        io.Double(c.gatingSpan);
        io.Int(c.gatingShape);
    }
}

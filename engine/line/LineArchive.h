#pragma once
// The channel's records in the setup archive. The current record is three nested layers with
// the newest outermost: the 5.02 state of the channel, the analyzer ports (6.02), the
// calibration standards kept after a free-space calibration and two sheet options (6.0215),
// then the schema-numbered tail (description, number, corrugated-waveguide gate). Older files
// hold one record of an earlier layout, read by the legacy readers.
//
// Every function reads when the archive is loading and writes when it is storing. Reading
// takes each value straight into the channel, so a record that ends early leaves the values
// read so far; callers that must not see that load into a scratch channel first.

class CArchive;
class CLine;

// Layouts of the channel record of older setup files, oldest first.
enum class LineRecordLayout {
    V1,    // files below 2.2
    V2_2,  // time-domain calibration settings, working arrays
    V2_24, // stack layers
    V2_25, // port correction
    V2_26, // de-embedding layers
    V4_01, // gated calibration, error terms, standards, GRL arrays
    V4_02, // IF bandwidth and source power
    V5_02, // polynomial order and fit statistics: the innermost layer of today's record
};

// The whole current record: the 6.0215 layer, then schema 2 and the tail. Loading accepts
// schemas 1 and 2; schema 1 keeps the gate settings the channel has.
void SerializeLine(CLine& line, CArchive& ar);
// Kept standards and sheet options, then SerializeLineV6_02.
void SerializeLineV6_0215(CLine& line, CArchive& ar);
// The two analyzer ports, then the 5.02 record.
void SerializeLineV6_02(CLine& line, CArchive& ar);
// One record of the given layout. Storing with V4_01 or later first reads the active
// calibration back from the channel's analyzer (when one is attached and supports it).
void SerializeLineRecord(CLine& line, CArchive& ar, LineRecordLayout layout);

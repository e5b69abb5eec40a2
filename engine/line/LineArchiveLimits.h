#pragma once
// The check of a loaded setup file's sweep against the attached analyzer's limits.

class CLine;

// True when no instrument is attached or the loaded sweep fits the analyzer's frequency range
// (limits included) and point limits; otherwise the operator is warned ("Warning", OK) and the
// result is false. Changes nothing; the caller decides what a false result means.
bool CheckFileAgainstInstrument(const CLine& line);

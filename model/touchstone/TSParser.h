#pragma once
// Touchstone 1.x files: the reader of N-port files into a CSnPData and the writer of one.
//
// Reading, in short: the first line holding the option marker "#" (outside a comment)
// gives the frequency unit, the number format (MA, DB or RI) and the reference resistance
// ("R 75"; NaN when it is no positive number); what it leaves out takes the Touchstone default
// (GHz, S, MA, R 50), and the set's references hold that resistance for every port. The file is
// read a piece at a time and a file whose values do not fit in memory is refused as too large.
// Every following line that is not a comment holds numbers, records of one frequency and N*N pairs
// that may span lines or share one. Two-port records hold S11, S21, S12, S22; all others the matrix
// row by row. For two ports a line of five numbers whose frequency is below the one before starts
// the noise parameters, which are not read; every line after it must be one too. A token that is no
// number refuses the file, naming its line. Keyword lines ("[Number of Ports]" ...) belong to
// version 2 files, which TS2Parser reads; here they end the read with an error rather than being
// taken for numbers. A failed read leaves the set as it was. Errors throw TSParserException; a file
// that exists but cannot be read throws velloran::text::FileError.

#include "model/touchstone/SnPData.h"
#include "model/touchstone/TSFileHeader.h"

#include <filesystem>
#include <string>
#include <string_view>

class TouchstoneLines;

class TSParser {
public:
    static constexpr int kMagnitudeAngle = 0;
    static constexpr int kDbAngle = 1;
    static constexpr int kRealImaginary = 2;

    // 1 to 1000 ports; other counts throw std::invalid_argument.
    explicit TSParser(int portCount);

    void Read(const std::filesystem::path& path, CSnPData& data);
    // Reads file contents already in memory (line ends "\n" or "\r\n").
    void ReadText(std::string_view text, CSnPData& data);

    // Writes the header and one line per frequency, each line ending in "\r\n". The set
    // must hold every parameter of the data order with one pair per frequency, already in
    // the header's number format; otherwise TSParserException is thrown and nothing is
    // written. The file is replaced in one step (velloran::text::FileError on failure).
    void Write(const std::filesystem::path& path, const TSFileHeader& header, const CSnPData& data);
    // The file's bytes, as Write would store them.
    std::string Format(const TSFileHeader& header, const CSnPData& data);

    double GetFrequencyFactor() const { return frequencyFactor; }
    int GetFormat() const { return format; }

private:
    void ReadLines(TouchstoneLines& lines, CSnPData& data);
    std::string ParameterName(int a, int b) const; // data position (a-1)*N + (b-1)
    void WriteHeader(std::string& out, const TSFileHeader& header) const;

    double frequencyFactor = 1e9;
    int format = 0;
    std::string optionMarker = "#";
    std::string commentMarker = "!";
    int portCount;
};

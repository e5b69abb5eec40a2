#pragma once
// Touchstone 2.0 files, keyword by keyword: "[Version]", the option line, "[Number of
// Ports]", "[Two-Port Data Order]", "[Number of Frequencies]", "[Matrix Format]" (Full,
// Upper, Lower), "[Mixed-Mode Order]", "[Reference]", "[Network Data]" and "[End]". Only
// S-parameters are read; noise data are skipped. The set's references are those of
// "[Reference]", one per port, or else the option line's "R" (50 when it gives none); what
// the option line leaves out takes the Touchstone default (GHz, S, MA, R 50). Triangular matrices
// are completed by reciprocity; a mixed-mode two-port also gets its single-ended S11, S12, S21 and
// S22. Keywords and their arguments are read in any case; tabs separate like blanks. A token of the
// network data that is no number refuses the file, naming its line. Errors throw TSParserException
// and leave the set as it was; a file that exists but cannot be read throws
// velloran::text::FileError.

#include "model/touchstone/SnPData.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class TouchstoneLines;

struct SEPortAttribute {
    std::uint8_t mode = 0; // 'S', 'D' or 'C' of the entry that named the port first
    int port = 0;          // single-ended port number
    int partner = 0;       // the other port of its balanced pair; 0 for a single port
    int logicalPort = 0;   // 0 until assigned
};

class TS2Parser {
public:
    TS2Parser() = default;

    void Read(const std::filesystem::path& path, CSnPData& data);
    // Reads file contents already in memory (line ends "\n" or "\r\n").
    void ReadText(std::string_view text, CSnPData& data);

    const std::string& GetVersion() const { return version; }
    int GetPortCount() const { return portCount; }
    const std::vector<std::string>& GetModeLabels() const { return modeLabels; }

private:
    struct Lines;

    void ReadLines(TouchstoneLines& source, CSnPData& data);
    void ReadKeywords(TouchstoneLines& source, CSnPData& data);
    void ReadReference(std::string_view rest, Lines& lines);

    void ParseOptionLine(std::string_view line);
    void ReadMixedModeOrder(std::string_view rest, Lines& lines);
    void ReadNetworkData(std::string_view rest, Lines& lines);
    long long ValuesPerRecord() const;
    void BuildParameters(CSnPData& data);
    void BuildMixedModeParameters(CSnPData& data);
    void FillRecords(CSnPData& data, const std::vector<std::string>& names);
    static void FillReciprocals(CSnPData& data, const std::vector<std::string>& names);
    static void MixedModeToSingleEnded(CSnPData& data);
    void AssignLogicalPorts();

    std::string version = "1.0";
    double frequencyFactor = 1e9;
    int parameterKind = 0; // 0 S, 1 Y, 2 Z, 3 H, 4 G
    int format = 0;        // 0 MA, 1 DB, 2 RI
    int portCount = 0;
    int twoPortOrder = 0; // 0 "12_21", 1 "21_12"
    int frequencyCount = 0;
    int matrixFormat = 0; // 0 Full, 1 Upper, 2 Lower
    std::vector<std::string> orderTokens;
    std::vector<SEPortAttribute> portAttributes;
    bool mixedMode = false;
    bool orderComplete = false;
    std::vector<std::string> modeLabels;
    std::vector<double> numbers;
    bool dataComplete = false;
    double optionReference = 50.0;  // ohms, the option line's "R"
    std::vector<double> references; // ohms per port, of "[Reference]"
};

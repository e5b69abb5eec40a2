#pragma once
// CChannelReportData: one channel's report record: its comments and tables (stored with the
// setup file), and, while a report is made, its results, pictures and marker and limit-test
// tables.

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

class CArchive;

struct ReportMarkerRow {
    int markerNumber = 0; // 1-10
    std::string traceLabel;
    std::string formatName;
    double stimulus = 0.0; // Hz
    std::string firstReadout;
    bool twoReadouts = false;
    std::string secondReadout;
};

struct ReportLimitRow {
    std::string traceLabel;
    std::string formatName;
    double stimulus = 0.0; // Hz
    double response = 0.0;
    int fail = 0;
    double upper = std::numeric_limits<double>::max();    // max: no upper limit
    double lower = std::numeric_limits<double>::lowest(); // lowest: no lower limit
};

class CChannelReportData {
public:
    // Schema 1, the stored members in order; another schema raises the archive error. A record
    // that does not load whole leaves this one as it was.
    void Serialize(CArchive& ar);

    std::int32_t channelNumber = 0;
    std::vector<std::string> equipmentLines;
    std::string equipment;
    std::vector<std::string> sampleLines;
    std::string sample;
    std::vector<std::string> otherLines;
    std::string other;
    std::string reportPath; // these three: first record of a report only
    std::string fileType;   // ".pdf" or ".html"
    std::string frequencyUnit;
    std::vector<std::string> settingsLabels;
    std::vector<std::string> settingsValues;
    std::vector<std::string> sampleLabels;
    std::vector<std::string> sampleValues;

    // Made while a report is written; not stored.
    std::vector<double> frequencies; // Hz
    std::vector<double> epsReal, epsImag, muReal, muImag;
    std::vector<int> imageFormats;
    // The pictures' titles by position; past them a picture is titled by its format's name.
    std::vector<std::string> imageTitles;
    std::vector<std::vector<std::uint8_t>> images;        // complete JPEG files
    std::array<std::vector<ReportMarkerRow>, 10> markers; // group n-1: marker number n
    // The data table's headings of the four result columns; an application whose results are
    // not a material's names its own.
    std::array<std::string, 4> columnNames{"e'", "e''", "u'", "u''"};
    std::vector<std::vector<ReportLimitRow>> limits;      // one group per tested trace
    // Further named fields of the word-processor page and their texts (the template's own
    // labels); the PDF has no fields and leaves them out.
    std::vector<std::pair<std::string, std::string>> pageFields;
};

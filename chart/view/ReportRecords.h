#pragma once
// The report options the chart view keeps and the stored part of its per-channel report
// records, as the view's part of the setup file holds them.

#include <string>
#include <vector>

class CArchive;

class CReportSettings {
public:
    static constexpr int kSchema = 2;
    std::string title, company, user, address1, address2, address3, phone;
    int value1 = 0, value2 = 0;
    int flag1 = 1, flag2 = 1, flag3 = 1, flag4 = 1;
    std::string logoName = "Corvane Logo";

    // Schema 2; loading accepts 1 (keeps the logo name) and 2.
    void Serialize(CArchive& ar);
    bool operator==(const CReportSettings&) const = default;
};

class CChannelReportData {
public:
    static constexpr int kSchema = 1;
    int channel = 0;
    std::vector<std::string> equipmentLines;
    std::string equipment;
    std::vector<std::string> sampleLines;
    std::string sample;
    std::vector<std::string> otherLines;
    std::string other;
    std::string reportPath, fileType, frequencyUnit;
    std::vector<std::string> settingsLabels, settingsValues, sampleLabels, sampleValues;

    // Schema 1 only; a failed load leaves the record as it was.
    void Serialize(CArchive& ar);
    bool operator==(const CChannelReportData&) const = default;
};

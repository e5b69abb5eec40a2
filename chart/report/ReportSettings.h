#pragma once
// CReportSettings: the report options the chart view keeps and stores with the setup file.

#include <cstdint>
#include <string>

class CArchive;

class CReportSettings {
public:
    static constexpr const char* kBuiltInLogo = "Corvane Logo";

    // Schema 2 with the logo name; schema 1 records load too and keep the logo as it was.
    // Any other schema raises the archive error and leaves the settings as they were.
    void Serialize(CArchive& ar);

    std::string title;
    std::string company;
    std::string user;
    std::string address1;
    std::string address2;
    std::string address3;
    std::string phone;
    std::int32_t commonComments = 0; // 1: the three comments apply to every channel
    std::int32_t organisation = 0;   // 0 by channel, 1 by chart
    std::int32_t columnEpsReal = 1;
    std::int32_t columnEpsImag = 1;
    std::int32_t columnMuReal = 1;
    std::int32_t columnMuImag = 1;
    std::string logo = kBuiltInLogo; // the built-in logo, or a custom logo's path
};

#pragma once
// The report's logos read with Qt and handed to the writers as JPEG; there is no built-in
// picture.

#include "chart/report/PdfReport.h"

namespace velloran::report {

class QtLogoSource : public LogoSource {
public:
    std::optional<LogoImage> BuiltIn() override { return std::nullopt; }
    std::optional<LogoImage> FromFile(const std::string& path) override;
};

} // namespace velloran::report

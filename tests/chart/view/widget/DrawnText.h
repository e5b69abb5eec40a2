#pragma once
// What a chart draws, as an outside reader finds it: the chart painted onto a PDF page of its
// own size and the page read back by pdftotext.

#include "chart/view/NewPlot.h"

#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cstdio>
#include <filesystem>
#include <string>

namespace velloran::chart::test {

inline std::string DrawnText(CNewPlot& chart, const std::filesystem::path& pdf) {
    constexpr int kWidth = 1000, kHeight = 600; // points, one per pixel at 72 dpi
    {
        QPdfWriter writer(QString::fromStdString(pdf.string()));
        writer.setResolution(72);
        writer.setPageSize(QPageSize(QSizeF(kWidth, kHeight), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        chart.DrawAll(painter, {0, 0, kWidth, kHeight});
    }
    const std::string command = "pdftotext -layout '" + pdf.string() + "' -";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return "(pdftotext did not start)";
    std::string text;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
        text += buffer;
    pclose(pipe);
    std::error_code ec;
    std::filesystem::remove(pdf, ec);
    return text;
}

} // namespace velloran::chart::test

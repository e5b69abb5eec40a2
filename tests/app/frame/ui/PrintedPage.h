#pragma once
// "Print Chart" of a method application's window as the operator prints to a file: the print
// dialog takes "Print to File (PDF)" and a file name and prints; the page comes back as an
// image through poppler's pdftoppm, an outside reader of the file. "Printer Setup..." as the
// operator sets the printer up for it, the page's size read back by poppler's pdfinfo.

#include "app/frame/ui/FrameApp.h"
#include "app/frame/ui/FramePrinting.h"
#include "chart/trace/NewTrace.h"
#include "chart/view/ChartFonts.h"
#include "chart/view/NewView.h"
#include "platform/ui/MainFrame.h"
#include "tests/chart/support/ChartRegistries.h"
#include "tests/platform/ui/QtTestSupport.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QImage>
#include <QLineEdit>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace frametest {

inline constexpr velloran::ui::CommandId kPrintChart = 57607;
inline constexpr velloran::ui::CommandId kPrinterSetup = 57606;

// A rising straight line, -40 dB at the start to +40 dB at the stop, on a -50..50 dB chart,
// as the view's active trace; its pen colour.
inline QColor InsertRisingLine(CNewView& view) {
    using namespace velloran::chart::test;
    std::unique_ptr<CNewTrace> trace =
        MakeTrace(9, Linspace(1e9, 2e9, 201), Linspace(-40, 40, 201), 1e9, 2e9, -50, 50);
    CNewTrace* shown = trace.get();
    view.InsertTrace(std::max(view.GetActivePlotIndex(), 0), -1, trace, true);
    view.update();
    return ToQColor(shown->GetAttribute().colour);
}

// Runs "Print Chart" from the window's File menu and works its dialog: the PDF file entry of
// the printer list, the file name, "Print". False when the dialog was not the print dialog.
inline bool PrintToPdfFile(velloran::ui::MainFrame& frame, const std::filesystem::path& pdf) {
    bool driven = false;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        QComboBox* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        QLineEdit* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        if (printers == nullptr || file == nullptr) {
            dialog->reject();
            return;
        }
        // The last entry is the file; CUPS printers, if any, come first.
        printers->setCurrentIndex(printers->count() - 1);
        file->setText(QString::fromStdString(pdf.string()));
        QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
        if (buttons == nullptr || buttons->button(QDialogButtonBox::Ok) == nullptr) {
            dialog->reject();
            return;
        }
        driven = true;
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    QAction* entry = frame.MenuAction(kPrintChart);
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr)
        return false;
    frame.UpdateAll();
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    return driven;
}

// Runs "Print Chart" from the window's File menu and prints as its dialog opens, with the
// printer's choices as they stand. False when the dialog was not the print dialog.
inline bool PrintAsSetUp(velloran::ui::MainFrame& frame) {
    bool driven = false;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        QDialogButtonBox* buttons = dialog ? dialog->findChild<QDialogButtonBox*>() : nullptr;
        if (buttons == nullptr || buttons->button(QDialogButtonBox::Ok) == nullptr) {
            modal->close();
            return;
        }
        driven = true;
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    frame.UpdateAll();
    QAction* entry = frame.MenuAction(kPrintChart);
    if (entry == nullptr || !entry->isEnabled())
        return false;
    entry->trigger();
    return driven;
}

// What "Printer Setup..." opened and what the operator did there.
struct SetupWindow {
    bool printDialog = false; // the print dialog, over the application's printer
    QString title;
    QString acceptText;  // its accepting button's text
    bool driven = false; // A5 across, the file and the file name were chosen
};

// Runs "Printer Setup..." from the window's File menu and works its window as the operator
// sets the printer up for a file: paper "A5" and "Landscape" in its properties, the PDF file
// entry of the printer list, the file name; then its accepting button, or Cancel when accept
// is false.
inline SetupWindow SetUpA5AcrossFile(velloran::ui::MainFrame& frame,
                                     const std::filesystem::path& pdf, bool accept) {
    SetupWindow seen;
    velloran::ui::test::WhenModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<QPrintDialog*>(modal);
        if (dialog == nullptr) {
            modal->close();
            return;
        }
        seen.printDialog = true;
        seen.title = dialog->windowTitle();
        QComboBox* printers = dialog->findChild<QComboBox*>(QStringLiteral("printers"));
        QLineEdit* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
        QPushButton* properties = dialog->findChild<QPushButton*>(QStringLiteral("properties"));
        QDialogButtonBox* buttons = dialog->findChild<QDialogButtonBox*>();
        if (printers == nullptr || file == nullptr || properties == nullptr || buttons == nullptr ||
            buttons->button(QDialogButtonBox::Ok) == nullptr) {
            dialog->reject();
            return;
        }
        // The last entry is the file; CUPS printers, if any, come first.
        printers->setCurrentIndex(printers->count() - 1);
        file->setText(QString::fromStdString(pdf.string()));
        bool chosen = false;
        velloran::ui::test::WhenModal([&](QWidget* sheet) {
            auto* paper = sheet->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"));
            auto* across = sheet->findChild<QRadioButton*>(QStringLiteral("landscape"));
            QDialogButtonBox* ok = sheet->findChild<QDialogButtonBox*>();
            if (paper == nullptr || across == nullptr || ok == nullptr ||
                ok->button(QDialogButtonBox::Ok) == nullptr) {
                sheet->close();
                return;
            }
            paper->setCurrentIndex(paper->findText(QStringLiteral("A5")));
            across->click();
            chosen = paper->currentText() == QStringLiteral("A5") && across->isChecked();
            ok->button(QDialogButtonBox::Ok)->click();
        });
        properties->click();
        seen.driven = chosen;
        seen.acceptText = buttons->button(QDialogButtonBox::Ok)->text();
        if (accept)
            buttons->button(QDialogButtonBox::Ok)->click();
        else
            buttons->button(QDialogButtonBox::Cancel)->click();
    });
    frame.UpdateAll();
    QAction* entry = frame.MenuAction(kPrinterSetup);
    EXPECT_NE(entry, nullptr);
    if (entry == nullptr)
        return seen;
    EXPECT_TRUE(entry->isEnabled());
    entry->trigger();
    return seen;
}

// The first page's size in points, as poppler's pdfinfo reads it from the file.
inline QSizeF PageSizeInPoints(const std::filesystem::path& pdf) {
    QProcess tool;
    tool.start(QStringLiteral("pdfinfo"), {QString::fromStdString(pdf.string())});
    EXPECT_TRUE(tool.waitForFinished(30000)) << "pdfinfo";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QString info = QString::fromUtf8(tool.readAllStandardOutput());
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)")).match(info);
    EXPECT_TRUE(size.hasMatch()) << info.toStdString();
    return size.hasMatch() ? QSizeF(size.captured(1).toDouble(), size.captured(2).toDouble())
                           : QSizeF();
}

// The window's shortcut of "Print Chart" is Ctrl+P.
inline bool PrintsOnCtrlP(velloran::ui::MainFrame& frame) {
    for (QShortcut* shortcut : frame.findChildren<QShortcut*>())
        if (shortcut->key() == QKeySequence(QStringLiteral("Ctrl+P")))
            return true;
    return false;
}

// The first page at 200 dots per inch, fine enough that a one-pixel pen of the 1366-pixel
// picture keeps its colour on an A4 page, read back by pdftoppm.
inline QImage RenderFirstPage(const std::filesystem::path& pdf) {
    const std::filesystem::path stem = pdf.parent_path() / "page";
    QProcess tool;
    tool.start(QStringLiteral("pdftoppm"),
               {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"),
                QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                QStringLiteral("-singlefile"), QStringLiteral("-png"),
                QString::fromStdString(pdf.string()), QString::fromStdString(stem.string())});
    EXPECT_TRUE(tool.waitForFinished(30000)) << "pdftoppm";
    EXPECT_EQ(tool.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return QImage(QString::fromStdString(stem.string() + ".png"));
}

// Where the trace's colour lies on the page: the pixels near it (the picture is smoothed on
// its way to the page, so "near" is generous; white, black and the grey grid stay far), their
// extent, and the slope between the line's heights at a quarter and at three quarters of
// that extent (pixels down per pixel right), clear of the trace's name left of the grid.
struct TraceOnPage {
    int pixels = 0;
    int left = 0, right = 0, top = 0, bottom = 0;
    double slope = 0;
};

inline TraceOnPage FindColour(const QImage& page, const QColor& colour) {
    TraceOnPage found;
    found.left = page.width();
    found.top = page.height();
    std::vector<QPoint> points;
    for (int y = 0; y < page.height(); ++y) {
        for (int x = 0; x < page.width(); ++x) {
            const QRgb p = page.pixel(x, y);
            const int d =
                std::max({std::abs(qRed(p) - colour.red()), std::abs(qGreen(p) - colour.green()),
                          std::abs(qBlue(p) - colour.blue())});
            if (d < 80)
                points.emplace_back(x, y);
        }
    }
    found.pixels = static_cast<int>(points.size());
    for (const QPoint& p : points) {
        found.left = std::min(found.left, p.x());
        found.right = std::max(found.right, p.x());
        found.top = std::min(found.top, p.y());
        found.bottom = std::max(found.bottom, p.y());
    }
    const auto heightAt = [&](int x) {
        double sum = 0;
        int n = 0;
        for (const QPoint& p : points) {
            if (std::abs(p.x() - x) <= 10) {
                sum += p.y();
                ++n;
            }
        }
        return n > 0 ? sum / n : 0.0;
    };
    const int x1 = found.left + (found.right - found.left) / 4;
    const int x3 = found.left + 3 * (found.right - found.left) / 4;
    if (x3 > x1)
        found.slope = (heightAt(x3) - heightAt(x1)) / (x3 - x1);
    return found;
}

// The printed page shows the rising line: on the page's upper part (the picture is at most
// 0.618 of the page width high), over most of the picture's width, rising to the right.
inline void ExpectRisingLineOnPage(const std::filesystem::path& pdf, const QColor& colour) {
    ASSERT_TRUE(std::filesystem::exists(pdf)) << pdf;
    const QImage page = RenderFirstPage(pdf);
    if (const char* keep = std::getenv("VELLORAN_KEEP_PAGE"))
        page.save(QString::fromLocal8Bit(keep));
    ASSERT_FALSE(page.isNull());
    const TraceOnPage t = FindColour(page, colour);
    SCOPED_TRACE(::testing::Message()
                 << "page " << page.width() << "x" << page.height() << ", trace pixels " << t.pixels
                 << " in x " << t.left << ".." << t.right << ", y " << t.top << ".." << t.bottom
                 << ", slope " << t.slope);
    EXPECT_GT(t.pixels, page.width() / 2);
    EXPECT_LE(t.bottom, static_cast<int>(0.618 * page.width()) + 2);
    EXPECT_GT(t.right - t.left, page.width() / 2);
    // 80 of the chart's 100 dB over the grid's width: up to the right, steeply.
    EXPECT_LT(t.slope, -0.3);
    EXPECT_GT(t.slope, -1.5);
}

// "Printer Setup..." keeps the operator's choices for "Print Chart" and prints nothing itself:
// cancelled, the printer is as it was; accepted, no file is written until "Print Chart", whose
// page is A5 across, in the file chosen, with the active chart's rising line.
inline void ExpectPrinterSetupServesPrintChart(frame::FrameApp& app,
                                               const std::filesystem::path& dir) {
    const QColor colour = InsertRisingLine(app.View());
    QPrinter& printer = app.Printing().Printer();
    const std::filesystem::path pdf = dir / "set-up.pdf";

    const SetupWindow cancelled = SetUpA5AcrossFile(app.Frame(), pdf, false);
    ASSERT_TRUE(cancelled.printDialog);
    ASSERT_TRUE(cancelled.driven);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_NE(printer.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_NE(printer.outputFileName(), QString::fromStdString(pdf.string()));

    const SetupWindow accepted = SetUpA5AcrossFile(app.Frame(), pdf, true);
    ASSERT_TRUE(accepted.printDialog);
    ASSERT_TRUE(accepted.driven);
    EXPECT_EQ(accepted.title, QStringLiteral("Print Setup"));
    EXPECT_EQ(accepted.acceptText, QStringLiteral("OK"));
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    EXPECT_EQ(printer.pageLayout().pageSize().id(), QPageSize::A5);
    EXPECT_EQ(printer.outputFileName(), QString::fromStdString(pdf.string()));
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "the set-up printed";

    ASSERT_TRUE(PrintAsSetUp(app.Frame()));
    ASSERT_TRUE(std::filesystem::exists(pdf));
    // A5 across: 210 x 148 mm in points.
    const QSizeF page = PageSizeInPoints(pdf);
    EXPECT_NEAR(page.width(), 210 / 25.4 * 72, 1.0);
    EXPECT_NEAR(page.height(), 148 / 25.4 * 72, 1.0);
    ExpectRisingLineOnPage(pdf, colour);
}

} // namespace frametest

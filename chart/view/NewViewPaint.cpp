// The view's pictures: the three chart layers composed over one background on screen, and
// the active chart rendered whole for the printer, the clipboard and the report.

#include "chart/view/JpegEncoder.h"
#include "chart/view/NewView.h"
#include "chart/view/geometry/ViewGrid.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <algorithm>

void CNewView::CreateLayerImages(int cx, int cy) {
    if (cx < 1 || cy < 1)
        return;
    // A resize keeps the images while they are large enough and grows them by steps: making
    // and clearing four window-sized images at every step of a drag cost more than drawing.
    // Each chart rewrites its own part of every layer after a relayout, and only the client's
    // part of an image is composed and shown.
    if (!layers[0].isNull() && layers[0].width() >= cx && layers[0].height() >= cy)
        return;
    const QSize size = GrownImageSize(layers[0].size(), QSize(cx, cy));
    for (QImage& layer : layers) {
        layer = QImage(size, QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
    }
}

void CNewView::resizeEvent(QResizeEvent* event) {
    const int cx = event->size().width();
    const int cy = event->size().height();
    if (cx < 1 || cy < 1)
        return;
    CreateLayerImages(cx, cy);
    client = {0, 0, cx, cy};
    LayoutCharts();
    update();
}

namespace {
// The top left part of image as an image of its own over the same pixels, not a copy: drawn
// whole, it takes the painter's fast road that a source rectangle does not.
QImage TopLeftPart(const QImage& image, const QRect& part) {
    if (part.size() == image.size())
        return image;
    return QImage(image.constBits(), part.width(), part.height(), image.bytesPerLine(),
                  image.format());
}
} // namespace

QRect CNewView::ShownRect() const {
    return QRect(0, 0, std::min(client.Width(), layers[0].width()),
                 std::min(client.Height(), layers[0].height()));
}

QImage CNewView::GetComposedImage() const {
    const QRect shown = ShownRect();
    return shown.size() == layers[0].size() ? layers[0] : layers[0].copy(shown);
}

void CNewView::Compose() {
    if (layers[0].isNull())
        return;
    const QRect shown = ShownRect();
    // Before any layer is asked whether it is dirty: a refitted chart redraws them all.
    for (auto& c : charts)
        c->FitLayout();
    for (int layer = 1; layer <= 3; ++layer) {
        // A layer no chart redraws is left untouched: a painter's beginning alone counts as a
        // change of the image, after which a chart copies its whole backdrop again.
        if (!charts.empty() && std::none_of(charts.begin(), charts.end(), [layer](const auto& c) {
                return c->IsLayerDirty(layer);
            }))
            continue;
        QPainter p(&layers[layer]);
        if (charts.empty()) {
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.fillRect(shown, layer == 1 ? kNoChartColour : QColor(Qt::transparent));
            continue;
        }
        for (auto& c : charts)
            c->DrawLayer(layer, p);
    }
    QPainter p(&layers[0]);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.fillRect(shown, palette().color(QPalette::Button));
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    for (int layer = 1; layer <= 3; ++layer)
        p.drawImage(QPoint(0, 0), TopLeftPart(layers[layer], shown));
    if (!emptyCell.IsEmpty() && !emptyCell.IsHidden())
        p.fillRect(QRect(emptyCell.left, emptyCell.top, emptyCell.Width(), emptyCell.Height()),
                   kEmptyCellColour);
    DrawScrollButtons(p);
}

void CNewView::DrawScrollButtons(QPainter& p) {
    for (auto& c : charts) {
        for (CLabels* list :
             {static_cast<CLabels*>(&c->GetTraceNameLabels()), &c->GetReadoutLabels()}) {
            if (!list->AreButtonsVisible())
                continue;
            for (const PixelRect* b : {&list->GetUpButton(), &list->GetDownButton()}) {
                const QRect r(b->left, b->top, b->Width(), b->Height());
                p.fillRect(r, palette().color(QPalette::Button));
                p.setPen(palette().color(QPalette::ButtonText));
                p.drawRect(r.adjusted(0, 0, -1, -1));
                p.drawText(r, Qt::AlignCenter,
                           b == &list->GetUpButton() ? QStringLiteral("\u25B2")
                                                     : QStringLiteral("\u25BC"));
            }
        }
    }
}

void CNewView::paintEvent(QPaintEvent*) {
    if (layers[0].isNull())
        return;
    Compose();
    QPainter p(this);
    p.drawImage(QPoint(0, 0), TopLeftPart(layers[0], ShownRect()));
}

QImage CNewView::RenderActiveChart() {
    CNewPlot* c = GetActivePlotView();
    if (c == nullptr)
        return {};
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    c->DrawAll(p, {0, 0, kImageWidth, kImageHeight});
    return image;
}

void CNewView::GetPlotImage(int chart, std::vector<std::vector<std::uint8_t>>& images,
                            std::vector<int>& sizes) {
    images.clear();
    sizes.clear();
    CNewPlot* c = GetPlotView(chart);
    if (c == nullptr)
        return;
    QImage image(kImageWidth, kImageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        c->DrawForLimitReport(p, {0, 0, kImageWidth, kImageHeight});
    }
    std::vector<std::uint8_t> jpeg = EncodeJpeg(image);
    if (jpeg.empty())
        return;
    sizes.push_back(static_cast<int>(jpeg.size()));
    images.push_back(std::move(jpeg));
}

bool CNewView::PrintActiveChart(QPrinter& printer) {
    CNewPlot* c = GetActivePlotView();
    if (c == nullptr)
        return false;
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    const PixelRect target = PrintedImageRect(page.width(), page.height());
    if (target.IsEmpty())
        return false;
    QPainter p;
    if (!p.begin(&printer))
        return false;
    if (p.paintEngine() != nullptr && p.paintEngine()->type() == QPaintEngine::Picture) {
        // A preview records the page and shows it shrunk to the screen, where a picture keeps
        // only every few pixels of a one-pixel line however it is filtered. The chart is drawn
        // there in the printed picture's own coordinates instead, so that each line is drawn
        // at the preview's size, never thinner than a pixel, where the page prints it.
        p.scale(static_cast<double>(target.Width()) / kImageWidth,
                static_cast<double>(target.Height()) / kImageHeight);
        p.fillRect(QRect(0, 0, kImageWidth, kImageHeight), Qt::white);
        c->DrawAll(p, {0, 0, kImageWidth, kImageHeight});
        return p.end();
    }
    p.drawImage(QRect(0, 0, target.Width(), target.Height()), RenderActiveChart());
    return p.end();
}

void CNewView::CopyToClipboard() {
    const QImage image = RenderActiveChart();
    if (image.isNull())
        return;
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr) {
        Host().ShowMessage("Copy to clipboard", "Cannot open the Clipboard");
        return;
    }
    // Qt replaces the contents in one step, so emptying cannot fail on its own; a platform
    // that refused the image gives none back.
    clipboard->setImage(image);
    if (clipboard->image().isNull())
        Host().ShowMessage("Copy to clipboard", "Unable to set Clipboard data");
}

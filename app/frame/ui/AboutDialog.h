#pragma once
// The About window (dialog 100): the application's product picture and title with the suite's
// name and version over the painted bands, and "Close". Shown modally by About.

#include <QDialog>
#include <QPixmap>
#include <QString>
#include <functional>

class QLabel;
class QPainter;
class QPushButton;

namespace frame {

class AboutDialog : public QDialog {
public:
    static constexpr int kWidth = 676;
    static constexpr int kHeight = 420;
    static constexpr int kTopBand = 125;    // the top band's height
    static constexpr int kBottomBand = 353; // the bottom band's top edge
    static constexpr int kPictureSize = 96;

    // A product picture: draw paints on a transparent kPictureSize square, antialiased.
    static QPixmap PaintPicture(const std::function<void(QPainter&)>& draw);

    // appTitle: the second line; picture: the application's product picture.
    AboutDialog(const QString& appTitle, const QPixmap& picture, QWidget* parent = nullptr);

    QLabel* Picture() const { return picture_; }
    QLabel* Title() const { return title_; }
    QLabel* SecondLine() const { return second_; }
    QLabel* Version() const { return version_; }
    QPushButton* CloseButton() const { return close_; }

    // A point size as a pixel height at the screen's vertical resolution, rounded.
    static int PixelHeight(int points, double dpiY);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* picture_;
    QLabel* title_;
    QLabel* second_;
    QLabel* version_;
    QPushButton* close_;
};

} // namespace frame

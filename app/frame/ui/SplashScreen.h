#pragma once
// The start-up splash: 500 x 500 pixels with the main window's title, a tool window without a
// taskbar entry, closed by its timer after 1250 ms.

#include <QDialog>
#include <QString>

namespace frame {

class SplashScreen : public QDialog {
public:
    static constexpr int kSize = 500;
    static constexpr int kMilliseconds = 1250;

    explicit SplashScreen(QString title, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString title_;
};

} // namespace frame

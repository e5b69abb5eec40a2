#pragma once

#include <QDialog>

namespace hubrane {

// The splash (dialog 109): the splash picture, closing itself after about 1.25 s.
class SplashDlg : public QDialog {
public:
    explicit SplashDlg(QWidget* parent = nullptr);
};

} // namespace hubrane

#pragma once
// The modeless status and progress windows of the Qt operator.

#include "platform/operator/Operator.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QProgressBar;
class QPushButton;

namespace velloran::ui {

class QtOperator;

// The narrowest the status texts are laid out, in pixels; longer texts widen their window.
inline constexpr int kStatusTextWidth = 280;
inline constexpr int kProgressTextWidth = 300;

// The status window (dialog 173): a status text and a Cancel button that is normally hidden.
class QtStatusDialog : public QDialog {
public:
    explicit QtStatusDialog(QWidget* parent);
    QLabel* text = nullptr;
    QPushButton* cancel = nullptr;
    bool cancelPressed = false;

protected:
    void reject() override; // Escape counts as Cancel only while Cancel shows
    void closeEvent(QCloseEvent* event) override;
};

class QtStatusWindow : public op::StatusWindow {
public:
    QtStatusWindow(QtOperator& owner, int dialogId);
    ~QtStatusWindow() override;
    void SetTitle(std::string_view title) override;
    void SetText(std::string_view text) override;
    void Center() override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    void SetCancelVisible(bool visible) override;
    bool CancelPressed() const override;

    QDialog* Dialog() const { return dialog_; }

private:
    QtOperator& owner_;
    QPointer<QtStatusDialog> dialog_;
};

// The progress window (dialog 141 "Calculating material properties"): status text, OK,
// Abort and a progress bar.
class QtProgressDialog : public QDialog {
public:
    explicit QtProgressDialog(QWidget* parent);
    QLabel* text = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* abort = nullptr;
    QProgressBar* bar = nullptr;
    QString continueText;
    bool okPressed = false;
    bool abortPressed = false;
    int step = 1;

protected:
    void reject() override; // Escape acts as Abort
    void closeEvent(QCloseEvent* event) override;
};

class QtProgressWindow : public op::ProgressWindow {
public:
    QtProgressWindow(QtOperator& owner, int dialogId);
    ~QtProgressWindow() override;
    void SetTitle(std::string_view title) override;
    void SetText(std::string_view text) override;
    void SetContinueText(std::string_view text) override;
    void SetButtonCaptions(std::string_view ok, std::string_view abort) override;
    void StartProgress(int range, int step) override;
    void ResetProgress() override;
    void StepProgress() override;
    void Center() override;
    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    bool OkPressed() const override;
    bool AbortPressed() const override;

    QDialog* Dialog() const { return dialog_; }

private:
    QtOperator& owner_;
    QPointer<QtProgressDialog> dialog_;
};

// Centres a top-level window on its parent, or on the primary screen without one.
void CenterWindow(QWidget* window);

} // namespace velloran::ui

#pragma once
// The operator seam on Qt Widgets: message boxes with the classic button and icon styles,
// the "Verify Estimate" prompt, modeless status and progress windows, the message pump and
// the wait cursor. Install one at start-up: velloran::op::Install(&qtOperator).

#include "platform/operator/Operator.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <vector>

namespace velloran::ui {

class QtOperator : public QObject, public op::Operator {
public:
    // Message boxes and windows are owned by (and centred on) the window that parentOf()
    // gives; without one they have no owner.
    QtOperator();
    ~QtOperator() override;

    void SetMainWindow(QWidget* window) { mainWindow_ = window; }
    QWidget* MainWindow() const { return mainWindow_; }

    int MessageBox(std::string_view text, std::string_view caption, unsigned style) override;
    bool AskEstimate(op::EstimatePrompt& prompt) override;
    std::unique_ptr<op::StatusWindow> CreateStatusWindow(int dialogId) override;
    std::unique_ptr<op::ProgressWindow> CreateProgressWindow(int dialogId) override;
    bool PumpMessages() override;
    void Beep() override;
    void BeginWaitCursor() override;
    void EndWaitCursor() override;

    // Windows created by this operator that are still alive: input to them passes while
    // messages are pumped, input to every other window is dropped.
    void RegisterLive(QWidget* window);
    void UnregisterLive(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool AcceptsInput(QObject* receiver) const;

    QPointer<QWidget> mainWindow_;
    std::vector<QWidget*> live_;
    bool pumping_ = false;
    bool quitSeen_ = false;
    int waitDepth_ = 0;
};

// Parses a number the way the estimate prompt accepts it: the C locale's form, surrounding
// blanks allowed, nothing else. False for anything that is not a finite number.
bool ParseNumber(const QString& text, double& value);
// Formats a number with up to 15 significant digits in the C locale.
QString FormatNumber(double value);

} // namespace velloran::ui

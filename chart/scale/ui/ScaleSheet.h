#pragma once
// The "Scale" sheet of a chart: the "Horizontal Scale" and "Vertical Scale" pages edit the
// axis limits in prefixed units and the linear or logarithmic mode. A page that does not
// pass its check keeps the sheet on it; OK applies both pages to the chart as one scale.

#include "chart/scale/ui/ScalePageRules.h"

#include <QDialog>
#include <QWidget>
#include <functional>

class CPlotModel;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

// One page (CXscale for the x axis, CYscale for the y axis).
class CAxisScalePage : public QWidget {
public:
    CAxisScalePage(CPlotModel& chart, scaleui::Axis axis, QWidget* parent = nullptr);

    // The chart's current limits into the page (a page of a polar or Smith chart's
    // vertical axis loads nothing).
    void LoadFromActivePlot();
    // The edits and lists into the page's values; false and a message in the "Error" box
    // when the page may not be left.
    bool OnKillActive();
    const scaleui::AxisPage& Values() const { return values; }
    const std::string& BaseUnit() const { return unit; }

    QLineEdit* MaximumEdit() const { return maxEdit; }
    QLineEdit* MinimumEdit() const { return minEdit; }
    QComboBox* MaximumUnit() const { return maxUnit; }
    QComboBox* MinimumUnit() const { return minUnit; }
    QRadioButton* LinearButton() const { return linear; }
    QRadioButton* LogButton() const { return log; }
    QPushButton* ResetButton() const { return reset; }
    QPushButton* AutoScaleButton() const { return autoScale; }

    // The message box of a failed check; the platform's unless replaced (tests).
    using MessageSink = std::function<void(const std::string& text)>;
    void SetMessageSink(MessageSink sink) { showMessage = std::move(sink); }

private:
    void ShowValues();
    void ShowRange(double minimum, double maximum);
    bool ReadValues();

    CPlotModel& chart;
    scaleui::Axis axis;
    std::string unit;
    bool circular = false;
    scaleui::AxisPage values;
    MessageSink showMessage;
    QLineEdit* maxEdit;
    QComboBox* maxUnit;
    QLineEdit* minEdit;
    QComboBox* minUnit;
    QGroupBox* mode;
    QRadioButton* linear;
    QRadioButton* log;
    QPushButton* reset;
    QPushButton* autoScale;
};

class CScaleSheet : public QDialog {
public:
    // page: 0 horizontal, 1 vertical, the page to open on.
    CScaleSheet(CPlotModel& chart, int page, QWidget* parent = nullptr);

    CAxisScalePage* Horizontal() const { return horizontal; }
    CAxisScalePage* Vertical() const { return vertical; }
    QTabWidget* Pages() const { return tabs; }
    int ActivePage() const;

    void accept() override;

    // Opens the sheet on page; on OK applies it to the chart. page comes back as the page
    // that was active last. True after OK.
    static bool Run(CPlotModel& chart, int& page, QWidget* parent);

private:
    void Apply();

    CPlotModel& chart;
    QTabWidget* tabs;
    CAxisScalePage* horizontal;
    CAxisScalePage* vertical;
    int shownPage = 0;
};

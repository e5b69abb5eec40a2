#pragma once
// "Trace Settings": colour, line style and width of the sixteen default palette entries,
// edited on a working copy that the caller takes after OK.

#include "chart/scale/ui/TracePaletteEditor.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QSlider;

class CTracePropertyDlg : public QDialog {
public:
    explicit CTracePropertyDlg(QWidget* parent = nullptr);

    const CTraceAttributeArray& Attributes() const { return editor.Entries(); }

    // The colour chooser "Browse..." opens: the start colour in, true and the chosen colour
    // out on OK. The platform's colour dialog unless replaced (tests).
    using ColourChooser = std::function<bool(std::int32_t& colour, QWidget* parent)>;
    void SetColourChooser(ColourChooser chooser) { chooseColour = std::move(chooser); }

    QComboBox* TraceList() const { return traces; }
    QComboBox* StyleList() const { return styles; }
    QSlider* SizeSlider() const { return size; }
    QLabel* SizeLabel() const { return sizeText; }
    QPushButton* BrowseButton() const { return browse; }
    QLabel* Swatch() const { return swatch; }
    QWidget* Preview() const { return preview; }

private:
    void ShowEntry();
    void OnBrowse();

    scaleui::TracePaletteEditor editor;
    ColourChooser chooseColour;
    QComboBox* traces;
    QLabel* swatch;
    QPushButton* browse;
    QComboBox* styles;
    QSlider* size;
    QLabel* sizeText;
    QWidget* preview;
};

// The platform's colour dialog opened on a colour; true and the chosen colour on OK.
bool ChooseColour(std::int32_t& colour, QWidget* parent);

#pragma once
// The "Trace Information" page of a result slot: the slot's label shown in its own font and
// colour, with "Color" and "Font" to change them; in line mode the label's controls give way
// to a "Vudo Thickness" slider and the page shows the slot's pen over a grid. The colour,
// font and width are stored in the slot as they are chosen; the label when the page is
// applied.

#include <QWidget>
#include <functional>

class CMyTrace;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

class CMyTracePage : public QWidget {
public:
    // Choosers the page opens; each returns false when the operator cancels. The defaults
    // are the platform's colour and font dialogs.
    using ColourChooser = std::function<bool(QColor& colour, QWidget* parent)>;
    using FontChooser = std::function<bool(QFont& font, QWidget* parent)>;

    explicit CMyTracePage(CMyTrace& slot, QWidget* parent = nullptr);

    void SetColourChooser(ColourChooser chooser) { chooseColour = std::move(chooser); }
    void SetFontChooser(FontChooser chooser) { chooseFont = std::move(chooser); }
    // The page's OK: the label edit's text becomes the slot's label.
    void Apply();

    QLineEdit* LabelEdit() const { return labelEdit; }
    QPushButton* ColorButton() const { return colorButton; }
    QPushButton* FontButton() const { return fontButton; }
    QSlider* WidthSlider() const { return widthSlider; }

    // The slot's font record as a Qt font (pixel heights).
    static QFont FontOf(const CMyTrace& slot);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void OnColor();
    void OnFont();
    void ShowLabelStyle();

    CMyTrace& slot;
    ColourChooser chooseColour;
    FontChooser chooseFont;
    QPushButton* colorButton;
    QLineEdit* labelEdit;
    QLabel* labelCaption;
    QPushButton* fontButton;
    QGroupBox* previewGroup;
    QSlider* widthSlider;
    QLabel* widthCaption;
};
